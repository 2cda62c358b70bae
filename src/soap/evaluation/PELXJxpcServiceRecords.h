#pragma once
// The first teaching-evaluation service's record structs (PELXJxpcService_...), made from
// its table.
#include "soap/core/SoapTable.h"
#include "soap/evaluation/PELXJxpcServiceTable.h"

SOAP_RECORDS(PELXJxpcService)
