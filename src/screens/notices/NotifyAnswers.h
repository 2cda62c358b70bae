#pragma once
// What the notification screens share about answers: reading the option and count texts
// ("1|非常满意#2|一般", "1|3#2|0"), the id the school knows a notification by, and fetching
// everyone's counts off the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScreenKit.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "store/SessionStore.h"
#include "store/records/SchoolNotifyXMPP.h"

namespace notifyanswers {

inline constexpr const char* kNoticeTitle = "提示";
inline constexpr const char* kNothingChosen = "至少要选择一项";
inline constexpr const char* kSubmitFailed = "提交失败，请稍后重试!";
inline constexpr const char* kReceiptAnswer = " ";
// A refused or unanswered answer.
inline const screenkit::FailureTexts kAnswerFailed{kNoticeTitle, kSubmitFailed, kSubmitFailed};

// The texts of "n|text#n|text": each item's text after its first "|", up to a second one.
// An item without "|" keeps its place with an empty text, so positions still match.
std::vector<std::string> answerItems(const std::string& text);
// Whether a vote's option text lists its options: not empty, with both "#" and "|" (a vote
// with one option written without "#" shows none).
bool listsOptions(const std::string& answerinfo);
// The counts of "n|count#n|count" in item order; an item without a count counts 0.
std::vector<double> answerCounts(const std::string& text);

// The notification's id as the school's answer operations take it (0 without one).
std::int64_t notifyId(const SchoolNotifyXMPP& notify);

// Asks the school for a notification's counts off the main thread; `apply(screen, counts,
// session)` runs on the main thread while the screen lives, with the counts text, or nothing
// when no answer came, and the token of the session that asked.
template <class Screen, class Apply>
void fetchCounts(Screen& screen, std::shared_ptr<PELXWebServiceHelper> facade, const SchoolNotifyXMPP& notify,
                 Apply apply) {
    const std::int64_t id = notifyId(notify);
    const SessionToken session = facade->sessionToken();
    screenkit::loadInBackground(
        screen, [facade = std::move(facade), id] { return facade->main().getPelxSmsRecv(id).asOptional(); },
        [apply = std::move(apply), session](Screen& s, std::optional<std::string> counts) mutable {
            apply(s, std::move(counts), session);
        });
}
// The school took the student's answer: the survey or vote is closed for him and read. The
// choice mode stays as it came, so the title still says one choice or several.
void markAnswered(SchoolNotifyXMPP& notify);

// Takes the counts the school gave into the record and, while the session that asked lasts,
// the store; without an answer the record keeps the counts it had (those stored last), so a
// failed request shows them.
void takeCounts(const SessionStore& store, SchoolNotifyXMPP& notify, const std::optional<std::string>& counts);

}  // namespace notifyanswers
