#pragma once
// What distinguishes the nine service bindings: names, SOAP version, time-out and which
// console lines they keep. Everything else of the engine is shared.
#include <array>
#include <string_view>

namespace soap {

enum class SoapVersion { Soap11, Soap12 };

enum class LogPolicy {
    All,                   // the six exchange lines and the envelope failure line
    ListedResponseBodies,  // only "ResponseBody:", only for the operations listed
    None,
};

// The namespace URI that all nine services share; every SOAPAction is this URI followed
// directly by the operation's name.
inline constexpr std::string_view kServiceNamespaceURI = "http://www.pelx.example/pelxwebservice/";

constexpr std::string_view contentTypeFor(SoapVersion v) {
    return v == SoapVersion::Soap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8";
}
constexpr std::string_view answerMimeTypeFor(SoapVersion v) {
    return v == SoapVersion::Soap11 ? "text/xml" : "application/soap+xml";
}

struct NoListedOperations {
    static constexpr std::array<std::string_view, 0> loggedResponseBodies{};
};

}  // namespace soap

// One traits type per binding: the record prefix, the binding's class name (which also
// names its error domains), the SOAP version, the default time-out and the log policy.
#define SOAP_X_TRAITS(Name, Prefix, Version, Timeout, Policy)                        \
    struct Name##Traits : ::soap::NoListedOperations {                               \
        static constexpr std::string_view servicePrefix = Prefix;                    \
        static constexpr std::string_view bindingName = #Name;                       \
        static constexpr ::soap::SoapVersion version = ::soap::SoapVersion::Version; \
        static constexpr double defaultTimeout = Timeout;                            \
        static constexpr ::soap::LogPolicy logPolicy = ::soap::LogPolicy::Policy;    \
    };

SOAP_X_TRAITS(PELXMainServiceV2SoapBinding, "PELXMainServiceV2", Soap12, 10.0, All)
SOAP_X_TRAITS(PELXNewsServiceSoapBinding, "PELXNewsService", Soap11, 10.0, All)
SOAP_X_TRAITS(PELXJxpcServiceSoapBinding, "PELXJxpcService", Soap11, 40.0, All)
SOAP_X_TRAITS(JXPCSoapBinding, "JXPC", Soap12, 10.0, All)
SOAP_X_TRAITS(PELXMutualServiceSoapBinding, "PELXMutualService", Soap12, 10.0, All)
SOAP_X_TRAITS(XkbmSoapBinding, "Xkbm", Soap11, 10.0, All)
SOAP_X_TRAITS(PELXHksqServiceSoapBinding, "PELXHksqService", Soap11, 10.0, All)
SOAP_X_TRAITS(PELXBmServiceSoapBinding, "PELXBmService", Soap12, 30.0, None)

// The main service keeps only the answer body, and only in five operations.
struct PELXMainServiceSoapBindingTraits {
    static constexpr std::string_view servicePrefix = "PELXMainService";
    static constexpr std::string_view bindingName = "PELXMainServiceSoapBinding";
    static constexpr ::soap::SoapVersion version = ::soap::SoapVersion::Soap11;
    static constexpr double defaultTimeout = 30.0;
    static constexpr ::soap::LogPolicy logPolicy = ::soap::LogPolicy::ListedResponseBodies;
    static constexpr std::array<std::string_view, 5> loggedResponseBodies{
        "ververify_B", "saveFileOfPic", "downLoadFileOfPic", "savePelxSmsRecv", "getPelxSmsRecv"};
};
