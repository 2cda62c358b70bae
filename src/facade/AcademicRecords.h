#pragma once
// The records of the evaluation, registration and deferral services' answers, read by the
// facade from the school's JSON result documents: the courses to evaluate, the evaluation
// form and result, the selection stages, the course lists' pages, the deferral state and
// course pages.
#include "soap/evaluation/documents/EvaluationDocuments.h"
#include "soap/selection/documents/DeferralDocuments.h"
#include "soap/selection/documents/RegistrationDocuments.h"

// The evaluation form as an answer brings it, and whether the answer listed criteria
// ("pjzbs") and prompts ("pjjys") at all: a list that is missing or empty leaves the part
// of the form on the screen as it was, while a listed one replaces it even when none of
// its criteria can be shown.
struct ListedEvaluationForm {
    EvaluationForm form;
    bool criteriaListed = false;
    bool promptsListed = false;
};

// The refusal code of an answer that is a JSON object without its result header ("resHea"):
// the school said neither yes nor no, and gave no reason. Screens that tell it apart from a
// refusal with a reason test refusedWith(kNoResultHeader).
inline constexpr long kNoResultHeader = 1;
