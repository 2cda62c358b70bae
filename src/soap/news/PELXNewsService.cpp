#include "soap/news/PELXNewsService.h"

#include "platform/foundation/Settings.h"
#include "soap/core/SoapNamespaceRegistry.h"

namespace {
const fnd::SettingKey kDefaultAddress{"soap.newsService.defaultAddress", "http://192.168.0.10/KEY/PELXNewsService.asmx",
                                      "Default address of the news service's bindings"};
}

void PELXNewsService::initialize() { SoapNamespaceRegistry::registerServiceClass("PELXNewsService"); }

std::unique_ptr<::PELXNewsServiceSoapBinding> PELXNewsService::PELXNewsServiceSoapBinding() {
    initialize();
    return std::make_unique<::PELXNewsServiceSoapBinding>(kDefaultAddress.text());
}
