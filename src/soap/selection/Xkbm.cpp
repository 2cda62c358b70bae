/*
 * Instantiates the course-registration client's definitions from its table of eight text-answering
 * operations.
 */
#include "soap/selection/Xkbm.h"

SOAP_RECORD_DEFINITIONS(Xkbm)
SOAP_BINDING_DEFINITIONS(Xkbm)

SOAP_SERVICE_CLASS_DEFINITIONS(Xkbm, "soap.registrationService.defaultAddress",
                               "http://192.168.0.10/KEY/PelxXkbmService.asmx")
