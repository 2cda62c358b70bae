#include "soap/main/PELXMainService.h"

#include "platform/foundation/Settings.h"
#include "soap/core/SoapNamespaceRegistry.h"

namespace {
const fnd::SettingKey kDefaultAddress{"soap.mainService.defaultAddress", "http://192.168.0.10/PELXWebService_B/PELXMainService.asmx",
                                      "Default address of the main service's bindings"};
}

void PELXMainService::initialize() { SoapNamespaceRegistry::registerServiceClass("PELXMainService"); }

std::string PELXMainService::defaultAddress() { return kDefaultAddress.text(); }

std::unique_ptr<::PELXMainServiceSoapBinding> PELXMainService::PELXMainServiceSoapBinding() {
    initialize();
    return std::make_unique<::PELXMainServiceSoapBinding>(defaultAddress());
}
