#pragma once
// The PELXHksqService record structs, made from its table.
#include "soap/core/SoapTable.h"
#include "soap/selection/PELXHksqServiceTable.h"

SOAP_RECORDS(PELXHksqService)
