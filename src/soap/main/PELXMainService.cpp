#include "soap/main/PELXMainService.h"

SOAP_SERVICE_CLASS_DEFINITIONS(PELXMainService, "soap.mainService.defaultAddress",
                               "http://192.168.0.10/PELXWebService_B/PELXMainService.asmx")
