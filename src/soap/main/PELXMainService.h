#pragma once
// The main service client: PELXMainServiceSoapBinding with one blocking call per
// operation (ververify_BUsingParameters ...), its operation classes, and the service
// class whose factory makes bindings on the default address.
#include <memory>
#include <string>

#include "soap/core/SoapBinding.h"
#include "soap/main/PELXMainServiceRecords.h"

SOAP_BINDING(PELXMainService)

class PELXMainService {
public:
    // A binding on the service's default address (the setting
    // "soap.mainService.defaultAddress"). The first use enters the service's prefix for
    // the shared namespace URI in the namespace registry.
    static std::unique_ptr<::PELXMainServiceSoapBinding> PELXMainServiceSoapBinding();
    static void initialize();
    // That address, read without using the class (no registry entry).
    static std::string defaultAddress();
};
