#pragma once
// The PELXMutualService record structs, made from its table.
#include "soap/core/SoapTable.h"
#include "soap/selection/PELXMutualServiceTable.h"

SOAP_RECORDS(PELXMutualService)
