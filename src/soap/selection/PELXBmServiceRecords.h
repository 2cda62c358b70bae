#pragma once
// The PELXBmService record structs, made from its table.
#include "soap/core/SoapTable.h"
#include "soap/selection/PELXBmServiceTable.h"

SOAP_RECORDS(PELXBmService)
