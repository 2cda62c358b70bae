// The main service's version check, and the text of the click-record upload.
#include "facade/PELXWebServiceHelper.h"
#include "soap/main/PELXMainService.h"
#include "store/StoreSchema.h"

namespace {

constexpr const char* kClientType = "pelxstudent";
constexpr double kVersionNumber = 8;

}  // namespace

std::optional<std::vector<std::string>> PELXWebServiceHelper::versionUpdateNew() {
    PELXMainService::initialize();
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(mainServiceURL()));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = kClientType;
    request->tec = kClientKind;
    request->ver = kVersionNumber;
    request->mcid = umcid();
    const auto response = binding.ververify_BUsingParameters(request);
    const auto part = response ? response->firstBodyPart<PELXMainService_ververify_BResponse>() : nullptr;
    if (!part || !part->ververify_BResult) return std::nullopt;
    return part->ververify_BResult->string;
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
