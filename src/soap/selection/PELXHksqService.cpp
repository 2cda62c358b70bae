/*
 * Instantiates the exam-deferral client's definitions; its table lists four operations and no
 * shared records.
 */
#include "soap/selection/PELXHksqService.h"

SOAP_RECORD_DEFINITIONS(PELXHksqService)
SOAP_BINDING_DEFINITIONS(PELXHksqService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXHksqService, "soap.deferralService.defaultAddress",
                               "http://192.168.0.10/KEY/PelxhksqService.asmx")
