#pragma once
// The main service's record structs (PELXMainService_...), made from its table.
#include "soap/core/SoapTable.h"
#include "soap/main/PELXMainServiceTable.h"

SOAP_RECORDS(PELXMainService)
