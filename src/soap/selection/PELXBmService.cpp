/*
 * Instantiates the project-registration client's definitions, whose records and operations come
 * from its table.
 */
#include "soap/selection/PELXBmService.h"

SOAP_RECORD_DEFINITIONS(PELXBmService)
SOAP_BINDING_DEFINITIONS(PELXBmService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXBmService, "soap.projectService.defaultAddress",
                               "http://192.168.0.10/pelxwebservice/pelxbmservice.asmx")
