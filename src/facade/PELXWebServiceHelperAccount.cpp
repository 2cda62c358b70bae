// The main service's version checks and the daily click-record upload.
#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

constexpr const char* kClientType = "pelxstudent";
constexpr double kVersionNumber = 8;
constexpr const char* kClickRecordVersion = "2.0.0";

}  // namespace

std::optional<std::vector<std::string>> PELXWebServiceHelper::versionUpdateNew() {
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kVersionNumber;
    request->mcid = umcid();
    return facade_detail::listOf(PELX_RESULT(PELXMainService, ververify_B, PELXMainServiceUrl_M(), request),
                                 &PELXMainService_ArrayOfString::string);
}

PELXWebServiceHelper::Texts PELXWebServiceHelper::versionUpdate() {
    auto request = std::make_shared<PELXMainService_ververifynew_B>();
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kVersionNumber;
    return facade_detail::listOf(PELX_RESULT(PELXMainService, ververifynew_B, PELXMainServiceUrl_M(), request),
                                 &PELXMainService_ArrayOfString::string);
}

std::optional<std::string> PELXWebServiceHelper::clickRecordText(const DBRow& row) {
    for (const auto& [column, value] : row)
        if (value.isNull()) return std::nullopt;
    std::string text;
    for (const char* key : StoreSchema::kClickKeys) {
        const auto it = row.find(key);
        if (it == row.end()) continue;
        const std::string* stamps = it->second.text();
        if (!stamps || stamps->empty()) continue;
        std::size_t from = 0;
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
    if (!text.empty()) text.pop_back();
    return text;
}

bool PELXWebServiceHelper::submitClickRecord(DBRow* sent) {
    const DBRows rows = DBManager::sharedInstance()->selectFromTable(StoreSchema::kClickOne);
    std::string text;
    if (!rows.empty()) {
        const auto t = clickRecordText(rows.front());
        if (!t) return false;  // a NULL column: nothing is sent
        text = *t;
    }
    if (sent) *sent = rows.empty() ? DBRow{} : rows.front();

    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->str = text;
    request->mcid = facade_detail::integerText(mcid());
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kClickRecordVersion;
    const auto result = PELX_RESULT(PELXMainService, insertFunctionrecords_B, PELXMainServiceUrl_M(), request);
    return result && result->boolValue();
}
