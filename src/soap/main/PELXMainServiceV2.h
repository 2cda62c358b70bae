#pragma once
// The version-2 login service client: PELXMainServiceV2SoapBinding with one blocking call
// per operation (loginverifystudent_V2UsingParameters ...), its operation classes, and the
// service class whose factories make bindings on the default address.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/main/PELXMainServiceV2Records.h"

SOAP_BINDING(PELXMainServiceV2)

class PELXMainServiceV2 {
public:
    // A binding on the service's default address (the setting
    // "soap.loginService.defaultAddress"). The first use enters the service's prefix for
    // the shared namespace URI in the namespace registry.
    static std::unique_ptr<::PELXMainServiceV2SoapBinding> PELXMainServiceV2SoapBinding();
    static void initialize();
};
