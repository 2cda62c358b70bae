// Handing the push token to the main service (nothing in the client calls it).
#include <memory>

#include "facade/PELXWebServiceHelper.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"

std::optional<XsdBoolean> PELXWebServiceHelper::sendDeviceToken(const std::string& token) {
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(""));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_modifyApns_iphoneid_B>();
    const Id id = mcid();
    request->mcid = id ? std::to_string(*id) : std::string("(null)");
    request->iphoneid = token;
    const auto response = binding.modifyApns_iphoneid_BUsingParameters(request);
    if (!response || !response->bodyParts) return std::nullopt;
    // The last answer part of the operation's kind.
    std::shared_ptr<PELXMainService_modifyApns_iphoneid_BResponse> last;
    for (const auto& part : *response->bodyParts)
        if (auto r = std::dynamic_pointer_cast<PELXMainService_modifyApns_iphoneid_BResponse>(part)) last = r;
    return last ? last->modifyApns_iphoneid_BResult : std::nullopt;
}
