#pragma once
// School notifications read back from "T_SCHOOL_NOTIFY": the screens that list them and the
// detail screens rebuild the record from a row of the store.
#include <cstdint>
#include <string>

#include "store/records/SchoolNotifyXMPP.h"
#include "platform/foundation/Value.h"

// A NULL or missing text column gives the empty text, a NULL or missing number column 0;
// a number held as text reads as its leading integer.
SchoolNotifyXMPP schoolNotifyFromRow(const fnd::ValueMap& row);
