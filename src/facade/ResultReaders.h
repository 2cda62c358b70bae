#pragma once
// The facade's readers of the JSON result documents that the evaluation, registration and
// deferral services answer with (soap/evaluation/documents/ResultDocument.h): each makes
// the operation's record, or nullopt without a successful document. Only the facade (and
// its tests) read documents; the screens see the records.
#include <optional>

#include "facade/DeferralRecords.h"
#include "facade/EvaluationRecords.h"
#include "facade/RegistrationRecords.h"
#include "soap/evaluation/documents/ResultDocument.h"

// JxpcXskplb, JxpcPjzblb and JxpcXsck.
std::optional<JxpcCourseList> readJxpcCourseList(const ResultDocument& document);
std::optional<EvaluationForm> readEvaluationForm(const ResultDocument& document);
std::optional<EvaluationResult> readEvaluationResult(const ResultDocument& document);

// Xk_xfyq; Kxkc and Yxkc.
std::optional<SelectionOverview> readSelectionOverview(const ResultDocument& document);
std::optional<RegistrationPage> readRegistrationPage(const ResultDocument& document);

// Hksq_hdmcshzt; Hkdq_Kclb and Hkdq_DelDss.
std::optional<DeferralQuery> readDeferralQuery(const ResultDocument& document);
std::optional<DeferralPage> readDeferralPage(const ResultDocument& document);
