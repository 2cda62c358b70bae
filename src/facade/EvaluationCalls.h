#pragma once
// The teaching evaluation's calls (facade->evaluation()): the courses to evaluate, a course's
// form, the submission and the evaluation given. On bname + kEvaluationServicePath, made at
// each call; each answer is one JSON document, read into the records of
// facade/EvaluationRecords.h (one without "resHea" is refused with kNoResultHeader).
#include <string>

#include "facade/AcademicRecords.h"
#include "facade/FacadePart.h"
#include "facade/Reply.h"

class EvaluationCalls : public FacadePart {
public:
    explicit EvaluationCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    static constexpr const char* kEvaluationServicePath = "KEY/PELXJxpcService.asmx";

    Reply<JxpcCourseList> JxpcXskplbOfPagenow(int page);  // the page is not sent: the list is one page
    Reply<ListedEvaluationForm> JxpcPjzblbOfpj01idPj0502id(const Text& pj01id, const Text& pj0502id);
    // The school's "ErrorMsg" of a taken evaluation.
    Reply<std::string> JxpcSubmitOfpj09idStr_pj0601Str_pj03(const Text& pj09id, const Text& str_pj0601,
                                                            const Text& str_pj03);
    Reply<EvaluationResult> JxpcXsckOfpj09id(const Text& pj09id);
};
