#pragma once
// The Xkbm record structs, made from its table.
#include "soap/core/SoapTable.h"
#include "soap/selection/XkbmTable.h"

SOAP_RECORDS(Xkbm)
