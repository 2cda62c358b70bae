/*
 * Defines the version-2 login service's records, binding calls and service class, with its default
 * address.
 */
#include "soap/main/PELXMainServiceV2.h"

SOAP_RECORD_DEFINITIONS(PELXMainServiceV2)
SOAP_BINDING_DEFINITIONS(PELXMainServiceV2)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXMainServiceV2, "soap.loginService.defaultAddress",
                               "http://school.example/PELXWebService/PELXMainServiceV2.asmx")
