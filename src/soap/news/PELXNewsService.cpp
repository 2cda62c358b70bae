/*
 * Defines the news service's records, binding calls and service class, with its default address.
 */
#include "soap/news/PELXNewsService.h"

SOAP_RECORD_DEFINITIONS(PELXNewsService)
SOAP_BINDING_DEFINITIONS(PELXNewsService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXNewsService, "soap.newsService.defaultAddress",
                               "http://192.168.0.10/KEY/PELXNewsService.asmx")
