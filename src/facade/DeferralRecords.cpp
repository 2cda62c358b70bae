/*
 * Copies the school's answers into the deferral's records and sorts a state's code into what its
 * rows allow. Both readers give nothing unless the document reports success, and otherwise keep
 * rows in document order.
 */
#include "facade/DeferralRecords.h"
#include "facade/ResultReaders.h"

using resultdoc::leaf;
using resultdoc::leafText;

namespace {
constexpr const char* kApplyCode = "0";
constexpr const char* kOnRecordCode = "3";
}  // namespace

// The whole text must match, so "0" gives Apply and "3" gives SendOnOrDelete, while "00" or "1"
// ends as DisplayOnly.
DeferralAction DeferralState::action() const {
    if (dm == kApplyCode) return DeferralAction::Apply;
    if (dm == kOnRecordCode) return DeferralAction::SendOnOrDelete;
    return DeferralAction::DisplayOnly;
}

std::optional<DeferralQuery> readDeferralQuery(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    DeferralQuery query;
    // The emptiness test must come before front(), which has no element to give on an empty list.
    if (const fnd::ValueList* terms = document.payload("xnxqs").list(); terms && !terms->empty())
        query.term = resultdoc::textOf(terms->front());
    for (const fnd::Value* activity : document.payloadRows("hkhd"))
        query.activities.push_back({leafText(*activity, "hdmc"), leaf(*activity, "cjid")});
    // Filled by position: the name comes first, then the code.
    for (const fnd::Value* state : document.payloadRows("hkzt"))
        query.states.push_back({leaf(*state, "dmmc"), leafText(*state, "dm")});
    return query;
}

std::optional<DeferralPage> readDeferralPage(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    DeferralPage page;
    for (const fnd::Value* row : document.payloadRows("hkkc"))
        page.rows.push_back({leafText(*row, "kcmc"), leafText(*row, "ksfs"), leafText(*row, "cjbs"), leaf(*row, "hkyy"),
                             leaf(*row, "ksqid"), leaf(*row, "xnxq")});
    return page;
}
