#pragma once
// The second teaching-evaluation service's record structs (JXPC_...), made from its table.
#include "soap/core/SoapTable.h"
#include "soap/evaluation/JXPCTable.h"

SOAP_RECORDS(JXPC)
