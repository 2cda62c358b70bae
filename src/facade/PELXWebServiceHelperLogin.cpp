// Handing the push token to the main service (nothing in the client calls it).
#include <memory>

#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"

Reply<void> PELXWebServiceHelper::Unreached::sendDeviceToken(const std::string& token) {
    using Response = PELXMainService_modifyApns_iphoneid_BResponse;
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(""));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_modifyApns_iphoneid_B>();
    const Id id = mcid();
    request->mcid = id ? std::to_string(*id) : std::string("(null)");
    request->iphoneid = token;
    const auto response = binding.modifyApns_iphoneid_BUsingParameters(request);
    // The last answer part of the operation's kind.
    std::shared_ptr<Response> last;
    if (response && response->bodyParts)
        for (const auto& part : *response->bodyParts)
            if (auto r = std::dynamic_pointer_cast<Response>(part)) last = r;
    if (!last) return Reply<void>::failureOf(facade_detail::partOf<Response>(response));  // why none came
    return facade_detail::accepted(facade_detail::resultOf(Reply<std::shared_ptr<Response>>(last),
                                                           &Response::modifyApns_iphoneid_BResult));
}
