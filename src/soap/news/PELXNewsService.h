#pragma once
// The news and teaching service client: PELXNewsServiceSoapBinding with one blocking call
// per operation (GetTodayListUsingParameters ...) and its non-blocking twin, the operation
// classes, and the service class whose factory makes bindings on the default address.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/news/PELXNewsServiceRecords.h"

SOAP_BINDING(PELXNewsService)

class PELXNewsService {
public:
    // A binding on the service's default address (the setting
    // "soap.newsService.defaultAddress"). The first use enters the service's prefix for
    // the shared namespace URI in the namespace registry.
    static std::unique_ptr<::PELXNewsServiceSoapBinding> PELXNewsServiceSoapBinding();
    static void initialize();
};
