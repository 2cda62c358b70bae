#include "soap/main/PELXMainServiceV2.h"

#include "platform/foundation/Settings.h"
#include "soap/core/SoapNamespaceRegistry.h"

namespace {
const fnd::SettingKey kDefaultAddress{"soap.loginService.defaultAddress", "http://school.example/PELXWebService/PELXMainServiceV2.asmx",
                                      "Default address of the login service's bindings"};
}

void PELXMainServiceV2::initialize() { SoapNamespaceRegistry::registerServiceClass("PELXMainServiceV2"); }

std::unique_ptr<::PELXMainServiceV2SoapBinding> PELXMainServiceV2::PELXMainServiceV2SoapBinding() {
    initialize();
    return std::make_unique<::PELXMainServiceV2SoapBinding>(kDefaultAddress.text());
}
