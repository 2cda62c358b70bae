// Answer bytes as a server could send them: shown as the console shows them (masked), parsed,
// Body children decoded into the login record (nested record) and the version-check list
// (list record), faults read, and the records written back into an envelope.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapBinding.h"
#include "soap/core/SoapEnvelope.h"
#include "soap/core/SoapFaultRecord.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/main/PELXMainServiceRecords.h"
#include "soap/main/PELXMainServiceV2Records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        SoapNamespaceRegistry::registerServiceClass("PELXMainServiceV2");
        return true;
    }();
    (void)registered;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)soap::consoleBody(bytes);
    auto login = soap::parseAnswer(bytes, "loginverifystudent_V2Response", [](const xmlNode* n) {
        return std::shared_ptr<SoapRecord>(PELXMainServiceV2_loginverifystudent_V2Response::deserializeNode(n));
    });
    auto version = soap::parseAnswer(bytes, "ververify_BResponse", [](const xmlNode* n) {
        return std::shared_ptr<SoapRecord>(PELXMainService_ververify_BResponse::deserializeNode(n));
    });
    for (const auto* answer : {&login, &version}) {
        if (!answer->bodyParts) continue;
        for (const auto& part : *answer->bodyParts) {
            if (auto fault = std::dynamic_pointer_cast<SoapFaultRecord>(part)) {
                (void)fault->simpleFaultString();
                continue;
            }
            soap::ElementList body{{"again", part.get()}};
            (void)soap::serializeEnvelope(soap::SoapVersion::Soap12, "PELXMainServiceV2", {}, body, false);
        }
    }
    return 0;
}
