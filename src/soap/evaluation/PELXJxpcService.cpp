/*
 * Expands the shared definition macros for PELXJxpcService and supplies its address key and
 * default.
 */
#include "soap/evaluation/PELXJxpcService.h"

SOAP_RECORD_DEFINITIONS(PELXJxpcService)
SOAP_BINDING_DEFINITIONS(PELXJxpcService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXJxpcService, "soap.evaluationService.defaultAddress",
                               "http://192.168.0.10/KEY/PELXJxpcService.asmx")
