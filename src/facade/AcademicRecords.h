#pragma once
// The records of the evaluation, registration and deferral services' answers, which the
// facade reads from the school's JSON result documents (facade/ResultReaders.h): the
// courses to evaluate, the evaluation form and result, the selection stages, the course
// lists' pages, the deferral state and course pages.
#include "facade/DeferralRecords.h"
#include "facade/EvaluationRecords.h"
#include "facade/RegistrationRecords.h"

// The refusal code of an answer that is a JSON object without its result header ("resHea"):
// the school said neither yes nor no, and gave no reason. Screens that tell it apart from a
// refusal with a reason test refusedWith(kNoResultHeader).
inline constexpr long kNoResultHeader = 1;
