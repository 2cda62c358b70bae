#pragma once
// The login service's record structs (PELXMainServiceV2_...), made from its table.
#include "soap/core/SoapTable.h"
#include "soap/main/PELXMainServiceV2Table.h"

SOAP_RECORDS(PELXMainServiceV2)
