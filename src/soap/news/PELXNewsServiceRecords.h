#pragma once
// The news service's record structs (PELXNewsService_...), made from its table.
#include "soap/core/SoapTable.h"
#include "soap/news/PELXNewsServiceTable.h"

SOAP_RECORDS(PELXNewsService)
