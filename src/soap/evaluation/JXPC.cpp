/*
 * Expands the shared definition macros for JXPC and supplies its address key and default.
 */
#include "soap/evaluation/JXPC.h"

SOAP_RECORD_DEFINITIONS(JXPC)
SOAP_BINDING_DEFINITIONS(JXPC)

SOAP_SERVICE_CLASS_DEFINITIONS(JXPC, "soap.secondEvaluationService.defaultAddress",
                               "http://192.168.0.10/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx")
