// The daily upload of the click record: every stamp of the first row of "T_CLICK_ONE" as
// "key|stamp", keys in column order, sent to the main service in one text.
#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

constexpr const char* kClientType = "pelxstudent";
constexpr const char* kClickClientVersion = "2.0.0";

}  // namespace

bool PELXWebServiceHelper::submitClickRecord(DBRow* sent) {
    const auto rows = DBManager::sharedInstance()->selectFromTable(StoreSchema::kClickOne);
    std::string text;
    if (!rows.empty()) {
        const auto assembled = clickRecordText(rows.front());
        if (!assembled) return false;  // a NULL column: nothing is sent
        text = *assembled;
    }
    if (sent) *sent = rows.empty() ? DBRow{} : rows.front();

    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->str = text;
    request->mcid = facade_detail::integerText(mcid());
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kClickClientVersion;
    const auto result = PELX_RESULT(PELXMainService, insertFunctionrecords_B, PELXMainServiceUrl_M(), request);
    return result && result->boolValue();
}
