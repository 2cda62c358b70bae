#pragma once
// School notifications read back from "T_SCHOOL_NOTIFY": the screens that list them and the
// detail screens rebuild the record from a row of the store.
#include "store/records/SchoolNotifyXMPP.h"

// What a stored row is read into: every text empty, so that a NULL or missing text column
// gives the empty text, and a NULL or missing number column 0. A number held as text reads
// as its leading integer.
const SchoolNotifyXMPP& storedSchoolNotifyStart();
