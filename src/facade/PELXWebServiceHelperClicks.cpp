// The daily upload of the click record.
#include <cstdio>

#include "facade/PELXWebServiceHelper.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

constexpr const char* kClientType = "pelxstudent";
constexpr const char* kClickRecordVersion = "2.0.0";

std::string decimalInteger(const std::optional<double>& n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", n ? static_cast<int>(*n) : 0);
    return buf;
}

}  // namespace

bool PELXWebServiceHelper::submitClickRecord(DBRow* sent) {
    PELXMainService::initialize();
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(mainServiceURL()));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->mcid = decimalInteger(mcid());
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kClickRecordVersion;

    const DBRows rows = DBManager::sharedInstance()->selectFromTable(StoreSchema::kClickOne);
    std::string text;
    if (!rows.empty()) {
        const auto t = clickRecordText(rows.front());
        if (!t) return false;
        text = *t;
        if (sent) *sent = rows.front();
    } else if (sent) {
        sent->clear();
    }
    request->str = text;

    const auto response = binding.insertFunctionrecords_BUsingParameters(request);
    const auto part = response ? response->firstBodyPart<PELXMainService_insertFunctionrecords_BResponse>() : nullptr;
    return part && part->insertFunctionrecords_BResult && part->insertFunctionrecords_BResult->boolValue();
}
