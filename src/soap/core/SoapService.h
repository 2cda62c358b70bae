#pragma once
// The service class of a table: class methods only. Its two factories make a binding, or
// its twin, on the service's default address (a setting), and its first use enters the
// service's prefix for the shared namespace URI in the registry, whichever factory is first.
//
//   SOAP_SERVICE_CLASS(S)                       in S.h, after SOAP_BINDING(S) and SOAP_TWIN(S, ...)
//   SOAP_SERVICE_CLASS_DEFINITIONS(S, key, url) in S.cpp: the setting's key and default
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Settings.h"
#include "soap/core/SoapNamespaceRegistry.h"

namespace soap {

template <class Binding>
std::unique_ptr<Binding> bindingOnDefaultAddress(std::string_view servicePrefix, const std::string& address) {
    SoapNamespaceRegistry::registerServiceClass(servicePrefix);
    return std::make_unique<Binding>(address);
}

}  // namespace soap

#define SOAP_SERVICE_CLASS(S)                                          \
    class S {                                                          \
    public:                                                            \
        static std::unique_ptr<::S##SoapBinding> S##SoapBinding();     \
        static std::unique_ptr<::S##Soap12Binding> S##Soap12Binding(); \
        static void initialize();                                      \
        /* The default address, read without using the class. */       \
        static std::string defaultAddress();                           \
    };

#define SOAP_SERVICE_CLASS_DEFINITIONS(S, settingKey, address)                                               \
    namespace {                                                                                              \
    const fnd::SettingKey k##S##DefaultAddress{settingKey, address, "Default address of " #S "'s bindings"}; \
    }                                                                                                        \
    std::string S::defaultAddress() { return k##S##DefaultAddress.text(); }                                  \
    void S::initialize() { SoapNamespaceRegistry::registerServiceClass(#S); }                                \
    std::unique_ptr<::S##SoapBinding> S::S##SoapBinding() {                                                  \
        return soap::bindingOnDefaultAddress<::S##SoapBinding>(#S, defaultAddress());                        \
    }                                                                                                        \
    std::unique_ptr<::S##Soap12Binding> S::S##Soap12Binding() {                                              \
        return soap::bindingOnDefaultAddress<::S##Soap12Binding>(#S, defaultAddress());                      \
    }
