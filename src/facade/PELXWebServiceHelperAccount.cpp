// The main service's version checks and the daily click-record upload.
#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

// Asks the main service whether a newer client exists and sends it the stored click record. A
// version answer is a plain list of texts read by position, so its length is checked before an
// item is touched. For the upload, submitClickRecord reads the first stored row, clickRecordText
// flattens it to one text, and the server's answer is reduced to accepted or not.
constexpr const char* kClientType = "pelxstudent";
constexpr double kVersionNumber = 8;
constexpr const char* kClickRecordVersion = "2.0.0";
constexpr const char* kForcedFlag = "True";

}  // namespace

Reply<std::optional<NewVersion>> PELXWebServiceHelper::versionUpdateNew() {
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kVersionNumber;
    request->mcid = umcid();
    // The version, the message and the forced flag, then one item or none the client does
    // not read; any other length offers nothing.
    return facade_detail::listOf(PELX_REPLY(PELXMainService, ververify_B, PELXMainServiceUrl_M(), request),
                                 &PELXMainService_ArrayOfString::string)
        .then([](const std::vector<std::string>& items) -> std::optional<NewVersion> {
            // For example, {"9", "notes", "True", "x"} offers version 9 as forced, while three
            // items offer nothing. The flag must match exactly: "true" in lower case is not
            // forced.
            if (items.size() != 4 && items.size() != 5) return std::nullopt;
            return NewVersion{items[0], items[1], items[2] == kForcedFlag};
        });
}

Reply<std::vector<std::string>> PELXWebServiceHelper::Unreached::versionUpdate() {
    auto request = std::make_shared<PELXMainService_ververifynew_B>();
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kVersionNumber;
    return facade_detail::listOf(PELX_REPLY(PELXMainService, ververifynew_B, PELXMainServiceUrl_M(), request),
                                 &PELXMainService_ArrayOfString::string);
}

std::optional<std::string> PELXWebServiceHelper::clickRecordText(const DBRow& row) {
    // One NULL rejects the whole row, even in a column that kClickKeys does not list. An empty
    // text is different: it is merely skipped below.
    for (const auto& [column, value] : row)
        if (value.isNull()) return std::nullopt;
    std::string text;
    for (const char* key : StoreSchema::kClickKeys) {
        const auto it = row.find(key);
        if (it == row.end()) continue;
        const std::string* stamps = it->second.text();
        if (!stamps || stamps->empty()) continue;
        std::size_t from = 0;
        // Each stamp gets its key again: column "a" holding "1|2" adds "a|1|a|2|". The round that
        // finds no further bar takes the rest and ends the loop.
        while (true) {
            const std::size_t bar = stamps->find('|', from);
            text += key;
            text += '|';
            text += stamps->substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            text += '|';
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
    }
    // Drops the closing bar of the last pair; pop_back on an empty string is undefined, hence the
    // test.
    if (!text.empty()) text.pop_back();
    return text;
}

Reply<void> PELXWebServiceHelper::submitClickRecord(DBRow* sent) {
    const DBRows rows = DBManager::sharedInstance()->selectFromTable(StoreSchema::kClickOne);
    std::string text;
    if (!rows.empty()) {
        const auto t = clickRecordText(rows.front());
        if (!t) return NoAnswer::NotReached;  // a NULL column: nothing is sent
        text = *t;
    }
    // Filled before the call, so the caller has the row even when the upload fails and must go by
    // the reply. With no stored row it gets an empty one, and an empty text is still sent.
    if (sent) *sent = rows.empty() ? DBRow{} : rows.front();

    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->str = text;
    request->mcid = facade_detail::integerText(mcid());
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kClickRecordVersion;
    return facade_detail::accepted(
        PELX_REPLY(PELXMainService, insertFunctionrecords_B, PELXMainServiceUrl_M(), request));
}
