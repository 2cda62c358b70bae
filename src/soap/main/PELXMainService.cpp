/*
 * Defines the main service's records, binding calls and service class, with its default address.
 */
#include "soap/main/PELXMainService.h"

SOAP_RECORD_DEFINITIONS(PELXMainService)
SOAP_BINDING_DEFINITIONS(PELXMainService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXMainService, "soap.mainService.defaultAddress",
                               "http://192.168.0.10/PELXWebService_B/PELXMainService.asmx")
