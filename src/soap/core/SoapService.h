#pragma once
// The service class of a table: class methods only. Its factory makes a binding on the
// service's default address (a setting), and its first use enters the service's prefix for
// the shared namespace URI in the registry.
//
//   SOAP_SERVICE_CLASS(S)                       in S.h, after SOAP_BINDING(S)
//   SOAP_SERVICE_CLASS_DEFINITIONS(S, key, url) in S.cpp: the setting's key and default
#include <memory>
#include <string_view>

#include "platform/foundation/Settings.h"
#include "soap/core/SoapNamespaceRegistry.h"

namespace soap {

template <class Binding>
std::unique_ptr<Binding> bindingOnDefaultAddress(std::string_view servicePrefix, const fnd::SettingKey& address) {
    SoapNamespaceRegistry::registerServiceClass(servicePrefix);
    return std::make_unique<Binding>(address.text());
}

}  // namespace soap

#define SOAP_SERVICE_CLASS(S)                                      \
    class S {                                                      \
    public:                                                        \
        static std::unique_ptr<::S##SoapBinding> S##SoapBinding(); \
        static void initialize();                                  \
        static const fnd::SettingKey& defaultAddress();            \
    };

#define SOAP_SERVICE_CLASS_DEFINITIONS(S, settingKey, address)                                         \
    const fnd::SettingKey& S::defaultAddress() {                                                        \
        static const fnd::SettingKey key{settingKey, address, "Default address of " #S "'s bindings"}; \
        return key;                                                                                     \
    }                                                                                                   \
    namespace {                                                                                         \
    [[maybe_unused]] const fnd::SettingKey& S##AddressRegistered = S::defaultAddress();                 \
    }                                                                                                   \
    void S::initialize() { SoapNamespaceRegistry::registerServiceClass(#S); }                           \
    std::unique_ptr<::S##SoapBinding> S::S##SoapBinding() {                                             \
        return soap::bindingOnDefaultAddress<::S##SoapBinding>(#S, defaultAddress());                  \
    }
