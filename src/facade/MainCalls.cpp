// The main service's calls: the account and profile, the feedback, the avatar, the answers
// to school notifications, the version checks and the daily click-record upload; with them
// the service's calls that no screen makes (facade/UnreachedCalls.h).
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facade/FormatText.h"
#include "facade/MainCalls.h"
#include "facade/SchoolLogin.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "platform/foundation/Base64.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

using facade_detail::accepted;
using facade_detail::acceptedAs;
using facade_detail::fillFormat;
using facade_detail::integerText;
using facade_detail::listOf;
using facade_detail::removeRows;

namespace {

constexpr const char* kClientType = "pelxstudent";
// The version checks send this number, while the click-record upload sends the text below; the two
// are separate values and changing one leaves the other as it was.
constexpr double kVersionNumber = 8;
constexpr const char* kClickRecordVersion = "2.0.0";
constexpr const char* kForcedFlag = "True";

// Contents under these keys are split at the Chinese full stop; splitContent() picks the separator
// by key.
constexpr const char* kContentKeysByFullStop[] = {"schooltraininfo", "masterexaminfo", "goabroadinfo"};
constexpr const char* kStudyStateKey = "studystate";
constexpr const char* kFullStop = "。";
constexpr const char* kComma = "，";
constexpr const char* kStarBar = "|*";
constexpr const char* kBar = "|";
constexpr const char* kCityLine = "所在城市: %@";
constexpr const char* kTodayLine = "今日天气: %@ 气温: %@ 风力: %@";
constexpr const char* kTomorrowLine = "明日天气: %@ 气温: %@ 风力: %@";
constexpr const char* kDayAfterLine = "后天天气: %@ 气温: %@ 风力: %@";
// The highest index reformatWeather() reads is 19, so this is the smallest list it can use.
// Reading a further item means raising it.
constexpr std::size_t kWeatherItems = 20;

constexpr double kSchoolReplyTarget = -101;
constexpr const char* kNoQQ = " ";  // the server wants a blank, not an empty element
constexpr double kProfileComplete = 1;
constexpr const char* kHeadImageKeyFormat = "%@head/%@.jpg";
constexpr const char* kHeadImageExtension = ".jpg";
constexpr const char* kSchoolYes = "true";  // the profile's and the mail change's success

// The claimed-class lists drop items without a code or a name.
Reply<PELXWebServiceHelper::Unreached::ObjList> completeObjects(
    const Reply<std::shared_ptr<PELXMainService_ArrayOfObj>>& holder) {
    return listOf(holder, &PELXMainService_ArrayOfObj::Obj).then([](auto items) {
        removeRows(items, [](const auto& o) { return !o.obj_dm || !o.obj_mc; });
        return items;
    });
}

}  // namespace

// Fixes the service, so that a call names only the operation, the address and the request. It is
// undefined again at the end of the file.
#define MAIN_REPLY(op, url, request) PELX_REPLY(PELXMainService, op, url, request)

// ---------------------------------------------------------------- the calls the screens make

std::string MainCalls::headImageKey() const {
    // With bname "x/" and user 42 the key is "x/head/42.jpg"; without a user it is "x/head/.jpg".
    // The values are passed as views of temporaries, which live until the return expression ends,
    // and fillFormat() has copied them by then.
    const auto user = umcid();
    return fillFormat(kHeadImageKeyFormat, {bname().value_or(""), user ? std::to_string(*user) : ""});
}

Reply<void> MainCalls::uploadHeadImageWithBinDataAndFileName(const Text& binData, const Text& fileName) {
    auto request = std::make_shared<PELXMainService_saveFileOfPic>();
    request->binData = binData;
    request->fileName = fileName;
    request->mcid = umcid();
    // The server's own false is a refused upload, not a success.
    return accepted(MAIN_REPLY(saveFileOfPic, PELXMainServiceUrl_ORCL(), request));
}

// The picture travels as Base64 text under the name "42.jpg" for user 42. Without a user the name
// is the bare extension, and the upload is still attempted.
Reply<void> MainCalls::uploadHeadImageJpeg(const std::string& jpeg) {
    const auto user = umcid();
    const std::string fileName = (user ? std::to_string(*user) : std::string()) + kHeadImageExtension;
    return uploadHeadImageWithBinDataAndFileName(fnd::base64Encode(jpeg), fileName);
}

Reply<void> MainCalls::savePelxSmsRecvVlause(Id id, const Text& value) {
    auto request = std::make_shared<PELXMainService_savePelxSmsRecv>();
    request->id_ = id;
    request->mcid = umcid();
    request->value = value;
    // The answer's record says only that the school took it (a receipt's has no counts).
    return MAIN_REPLY(savePelxSmsRecv, PELXMainServiceUrl_ORCL(), request).then([](const auto&) { return Done{}; });
}

Reply<std::string> MainCalls::getPelxSmsRecv(Id id) {
    auto request = std::make_shared<PELXMainService_getPelxSmsRecv>();
    request->id_ = id;
    return MAIN_REPLY(getPelxSmsRecv, PELXMainServiceUrl_ORCL(), request)
        .then([](const auto& tally) -> Reply<std::string> {
            // A record without the count is reported as unreadable rather than as an empty text,
            // so a caller can tell it from a count the school gave.
            if (!tally->Subcount) return NoAnswer::Unreadable;
            return *tally->Subcount;
        });
}

Reply<void> MainCalls::addOpinion(const Text& text) {
    auto request = std::make_shared<PELXMainService_AddOpinion_B>();
    // This operation takes the id as text, and integerText() writes an unset one as "0", so the
    // field is filled in either case.
    request->mcid = integerText(mcid());
    request->opinioncontent = text;
    return accepted(MAIN_REPLY(AddOpinion_B, PELXMainServiceUrl_M(), request));
}

Reply<void> MainCalls::modifyPassworkdNewPassword(const Text& oldPassword, const Text& newPassword) {
    auto request = std::make_shared<PELXMainService_pelxverifymod_B>();
    // The account is read once and sent as both the old and the new name, so that only the
    // password changes.
    const auto account = loginname();
    request->tgname = account;
    request->tgpass = oldPassword;
    request->tgnamenew = account;
    request->tgpassnew = newPassword;
    request->mcid = mcid();
    // bid 1 or more: changed; below 1: the school's code (kWrongOldPassword, kServerUpgrading).
    return MAIN_REPLY(pelxverifymod_B, PELXMainServiceUrl_M(), request).then([](const auto& record) -> Reply<void> {
        // The finite test has to come before the comparison: NaN is not >= 1 and would otherwise
        // be passed on as a refusal code.
        if (!record->bid || !std::isfinite(*record->bid)) return NoAnswer::Unreadable;
        if (*record->bid >= 1) return {};
        return Refusal{{}, facade_detail::codeOf(*record->bid)};
    });
}

Reply<void> MainCalls::submitSelInfoPhoneQQ(const Text& mail, const Text& phone, const Text& qq) {
    auto request = std::make_shared<PELXMainService_InformationInsert_B>();
    request->mid = mcid();
    request->mphone = phone;
    request->mail = mail;
    // Both a missing and an empty number become the blank; any other text goes out unchanged.
    request->qq = qq && !qq->empty() ? *qq : std::string(kNoQQ);
    // The four spare fields are set to empty texts, which is not the same as leaving them unset.
    request->informationbak1 = request->informationbak2 = request->informationbak3 = request->informationbak4 =
        std::string();
    request->isinformation = kProfileComplete;
    return acceptedAs(MAIN_REPLY(InformationInsert_B, PELXMainServiceUrl_M(), request), kSchoolYes);
}

Reply<void> MainCalls::modifyMailNewMailPassWord(const Text& oldMail, const Text& newMail, const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationMailUpdate_B>();
    request->mid = mcid();
    request->oldmail = oldMail;
    request->newmail = newMail;
    request->pass = password;
    return acceptedAs(MAIN_REPLY(InformationMailUpdate_B, PELXMainServiceUrl_M(), request), kSchoolYes);
}

Reply<void> MainCalls::modifyPhoneNumPassword(const Text& newPhone, const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationPhoneUpdate_B>();
    request->mid = mcid();
    // The old number is not asked of the caller; an empty text is sent in its place, and the
    // password goes along with the new number.
    request->oldmphone = std::string();
    request->newmphone = newPhone;
    request->pass = password;
    return accepted(MAIN_REPLY(InformationPhoneUpdate_B, PELXMainServiceUrl_M(), request));
}

Reply<std::optional<NewVersion>> MainCalls::versionUpdateNew() {
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = kClientType;
    request->tec = SchoolLogin::kClientKind;
    request->ver = kVersionNumber;
    request->mcid = umcid();
    // The version, the message and the forced flag, then one item or none the client does
    // not read; any other length offers nothing.
    return listOf(MAIN_REPLY(ververify_B, PELXMainServiceUrl_M(), request), &PELXMainService_ArrayOfString::string)
        .then([](const std::vector<std::string>& items) -> std::optional<NewVersion> {
            // Either length guarantees the three items read below. The flag must match "True"
            // exactly, so "true" counts as not forced.
            if (items.size() != 4 && items.size() != 5) return std::nullopt;
            return NewVersion{items[0], items[1], items[2] == kForcedFlag};
        });
}

// Flattens one stored row into key and stamp pairs. A column "k" holding "t1|t2" gives
// "k|t1|k|t2": the key is repeated before each stamp. The order is that of kClickKeys, not of the
// row, and keys whose column is absent or empty add nothing.
std::optional<std::string> MainCalls::clickRecordText(const DBRow& row) {
    // Every column is tested, also those outside kClickKeys, so a single NULL anywhere gives no
    // text at all. That differs from an empty text, which means a row without stamps.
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
            // Cuts the stamps at each bar; the piece after the last bar is written too before the
            // loop ends, even when it is empty, so "t1|" gives "k|t1|k|".
            const std::size_t bar = stamps->find('|', from);
            text += key;
            text += '|';
            text += stamps->substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            text += '|';
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
    }
    // Each pair was closed with a bar, so one is left over at the end.
    if (!text.empty()) text.pop_back();
    return text;
}

// Sends the first row of the click table only. An empty table is no failure: the request still
// goes out, with an empty text.
Reply<void> MainCalls::submitClickRecord(DBRow* sent) {
    const DBRows rows = DBManager::sharedInstance()->selectFromTable(StoreSchema::kClickOne);
    std::string text;
    if (!rows.empty()) {
        const auto t = clickRecordText(rows.front());
        if (!t) return NoAnswer::NotReached;  // a NULL column: nothing is sent
        text = *t;
    }
    // Filled in before the request is made, so the caller has the row whatever the reply turns out
    // to be. An empty row means the table had none. On the NULL return above, the caller's row is
    // left untouched.
    if (sent) *sent = rows.empty() ? DBRow{} : rows.front();

    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->str = text;
    request->mcid = integerText(mcid());
    request->type = kClientType;
    request->tec = SchoolLogin::kClientKind;
    request->ver = kClickRecordVersion;
    return accepted(MAIN_REPLY(insertFunctionrecords_B, PELXMainServiceUrl_M(), request));
}

// ---------------------------------------------------------------- the calls nothing makes

Reply<fnd::Bytes> PELXWebServiceHelper::Unreached::downLoadFileOfPic() {
    auto request = std::make_shared<PELXMainService_downLoadFileOfPic>();
    request->mcid = umcid();
    return MAIN_REPLY(downLoadFileOfPic, PELXMainServiceUrl_ORCL(), request);
}

Reply<void> PELXWebServiceHelper::Unreached::replyMessagePhonenoDestaddrTime(const Text& content, const Text& phone,
                                                                             const Text& destaddr, const Text& time) {
    auto request = std::make_shared<PELXMainService_contentinsert_school>();
    request->content = content;
    request->mcid = umcid();
    request->tomcid = kSchoolReplyTarget;
    request->sendtime = time;
    request->phoneno = phone;
    request->destaddr = destaddr;
    // The same content fills two fields of the request, here and above.
    request->msgcontent = content;
    return accepted(MAIN_REPLY(contentinsert_school, PELXMainServiceUrl_ORCL(), request));
}

Reply<PELXWebServiceHelper::Unreached::ObjList> PELXWebServiceHelper::Unreached::getAllClaimedClass() {
    auto request = std::make_shared<PELXMainService_GetAllData>();
    // Sent as text, so an unset id arrives as "0"; other requests here carry the id in their own
    // type and pass on an unset one as unset.
    request->mcid = integerText(umcid());
    return completeObjects(MAIN_REPLY(GetAllData, PELXMainServiceUrl_Key(), request));
}

Reply<void> PELXWebServiceHelper::Unreached::deleteClaimedClassSchoolIP(const Text& classId, const Text& schoolIp) {
    auto request = std::make_shared<PELXMainService_Delete>();
    request->mcid = integerText(umcid());
    request->classid = classId;
    request->uip = schoolIp;
    return accepted(MAIN_REPLY(Delete, PELXMainServiceUrl_Key(), request));
}

Reply<PELXWebServiceHelper::Unreached::ObjList> PELXWebServiceHelper::Unreached::getAcedemyClassesPage(
    const Text& collegeCode, long page) {
    auto request = std::make_shared<PELXMainService_GetBjByXy>();
    request->xydm = collegeCode;
    // The request's page field is a floating-point number, hence the cast from the caller's whole
    // number.
    request->page = static_cast<double>(page);
    return completeObjects(MAIN_REPLY(GetBjByXy, PELXMainServiceUrl_Key(), request));
}

Reply<void> PELXWebServiceHelper::Unreached::submitClaimedClass(const Text& text) {
    auto request = std::make_shared<PELXMainService_Insert>();
    request->obj_str = text;
    return accepted(MAIN_REPLY(Insert, PELXMainServiceUrl_Key(), request));
}

Reply<PELXWebServiceHelper::Unreached::ObjList> PELXWebServiceHelper::Unreached::getClaimedClass() {
    auto request = std::make_shared<PELXMainService_GetHas>();
    request->mcid = integerText(umcid());
    return completeObjects(MAIN_REPLY(GetHas, PELXMainServiceUrl_Key(), request));
}

Reply<std::string> PELXWebServiceHelper::Unreached::getClassInfo(const Text& classCode) {
    auto request = std::make_shared<PELXMainService_GetStudyState>();
    request->bjdm = classCode;
    return MAIN_REPLY(GetStudyState, PELXMainServiceUrl_Key(), request);
}

Reply<PELXWebServiceHelper::Unreached::ProgList> PELXWebServiceHelper::Unreached::searchStudentsContentPage(
    const Text& type, const Text& content, long page) {
    auto request = std::make_shared<PELXMainService_SearchStudentByPage>();
    request->mcid = umcid();
    request->type = type;
    request->xh_or_xm = content;
    request->page = static_cast<double>(page);
    return listOf(MAIN_REPLY(SearchStudentByPage, PELXMainServiceUrl_Key(), request),
                  &PELXMainService_ArrayOfProg::Prog)
        .then([](auto students) {
            // A student is kept only with all three fields present. This is stricter than
            // removeEmptyStudent(), which asks for lid alone.
            removeRows(students, [](const auto& p) { return !p.lname || !p.lid || !p.ch; });
            return students;
        });
}

Reply<void> PELXWebServiceHelper::Unreached::modifyIntr(const Text& text) {
    auto request = std::make_shared<PELXMainService_ModifyIntrByMcid_B>();
    request->mcid = integerText(mcid());
    request->intr = text;
    return accepted(MAIN_REPLY(ModifyIntrByMcid_B, PELXMainServiceUrl_M(), request));
}

// Unlike versionUpdateNew() this sends no id and hands back the items as they came, without
// checking their number or reading a flag from them.
Reply<std::vector<std::string>> PELXWebServiceHelper::Unreached::versionUpdate() {
    auto request = std::make_shared<PELXMainService_ververifynew_B>();
    request->type = kClientType;
    request->tec = SchoolLogin::kClientKind;
    request->ver = kVersionNumber;
    return listOf(MAIN_REPLY(ververifynew_B, PELXMainServiceUrl_M(), request), &PELXMainService_ArrayOfString::string);
}

// Builds its own binding instead of using MAIN_REPLY, because it switches on the XML log and picks
// the answer part itself. A missing service address becomes an empty one.
Reply<void> PELXWebServiceHelper::Unreached::sendDeviceToken(const std::string& token) {
    using Response = PELXMainService_modifyApns_iphoneid_BResponse;
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(""));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_modifyApns_iphoneid_B>();
    const Id id = mcid();
    // An unset id is written as the word "(null)" here, not as the "0" that integerText() would
    // give.
    request->mcid = id ? std::to_string(*id) : std::string("(null)");
    request->iphoneid = token;
    const auto response = binding.modifyApns_iphoneid_BUsingParameters(request);
    // The last answer part of the operation's kind.
    std::shared_ptr<Response> last;
    if (response && response->bodyParts)
        for (const auto& part : *response->bodyParts)
            if (auto r = std::dynamic_pointer_cast<Response>(part)) last = r;
    if (!last) return Reply<void>::failureOf(facade_detail::partOf<Response>(response));  // why none came
    // The part is wrapped in a reply again so that the result is unpacked and judged by the same
    // helpers as in the other calls.
    return accepted(
        facade_detail::resultOf(Reply<std::shared_ptr<Response>>(last), &Response::modifyApns_iphoneid_BResult));
}

Reply<PELXWebServiceHelper::Unreached::MainGroupList> PELXWebServiceHelper::Unreached::viewDepartmentPhone() {
    auto request = std::make_shared<PELXMainService_getDeptPhone_S>();
    request->mcid = umcid();
    return listOf(MAIN_REPLY(getDeptPhone_S, PELXMainServiceUrl_ORCL(), request),
                  &PELXMainService_ArrayOfGroupName::GroupName)
        .then([this](MainGroupList groups) {
            // Groups without a bid are dropped before the list is handed on, so callers do not
            // have to call removeEmptyPhoneGroup() themselves.
            removeEmptyPhoneGroup(groups);
            return groups;
        });
}

// Picks the separator by key first: the full stop for the three listed keys, the Chinese comma for
// the study state. For any other key the text itself decides.
std::vector<std::string> PELXWebServiceHelper::Unreached::splitContent(const std::string& key,
                                                                       const std::string& text) {
    for (const char* fullStopKey : kContentKeysByFullStop)
        if (key == fullStopKey) return fnd::split(text, kFullStop);
    if (key == kStudyStateKey) return fnd::split(text, kComma);
    // The two-character mark is looked for first because it contains the bar: "a|*b" split at "|"
    // would give "a" and "*b".
    return fnd::split(text, text.find(kStarBar) != std::string::npos ? kStarBar : kBar);
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContentMcid(const Text& key, Id) {
    auto request = std::make_shared<PELXMainService_viewContent>();
    request->mcid = umcid();  // the server knows the student by the user id, whatever was passed
    request->key = key;
    // The lambda refers to the caller's key instead of copying it, so it has to run while that
    // text is still alive. A missing key is treated as an empty one and falls to the separators
    // found in the text.
    return MAIN_REPLY(viewContent, PELXMainServiceUrl_Key(), request).then([&key](const std::string& text) {
        return splitContent(key.value_or(""), text);
    });
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContent(const Text& key) {
    // The id passed here has no effect, since viewContentMcid() reads umcid() itself.
    return viewContentMcid(key, umcid());
}

// Builds the city line, item 10 as it stands and three day lines, then one line per piece of item
// 11. A list that is too short gives no lines at all instead of a partial report.
std::vector<std::string> PELXWebServiceHelper::Unreached::reformatWeather(const std::vector<std::string>& items) {
    if (items.size() < kWeatherItems) return {};
    // In each day's group the temperature comes before the weather, so the indexes are swapped to
    // suit the formats: today is 6, 5, 7. The groups start at 5, 12 and 17, an uneven step, so
    // they cannot be computed in a loop with one stride.
    std::vector<std::string> lines{
        fillFormat(kCityLine, {items[1]}),
        items[10],
        fillFormat(kTodayLine, {items[6], items[5], items[7]}),
        fillFormat(kTomorrowLine, {items[13], items[12], items[14]}),
        fillFormat(kDayAfterLine, {items[18], items[17], items[19]}),
    };
    // Item 11 may hold several lines; they follow the five fixed ones, so "a\nb" makes seven in
    // all.
    for (auto& piece : fnd::split(items[11], "\n")) lines.push_back(std::move(piece));
    return lines;
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewWeather(const Text& city) {
    auto request = std::make_shared<PELXMainService_viewWeather>();
    request->city = city;
    return listOf(MAIN_REPLY(viewWeather, PELXMainServiceUrl_M(), request), &PELXMainService_ArrayOfString::string)
        .then(&reformatWeather);
}

// Here the caller's id is what is sent, unlike in viewContentMcid(). The text is split at "|*" in
// every case, whereas splitContent() would use the Chinese comma for this same key.
Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::getStudyViewContent(
    std::optional<double> id) {
    auto request = std::make_shared<PELXMainService_viewContent>();
    request->mcid = id;
    request->key = kStudyStateKey;
    return MAIN_REPLY(viewContent, PELXMainServiceUrl_Key(), request).then([](const std::string& text) {
        return fnd::split(text, kStarBar);
    });
}

// Works on the caller's list in place; a row stays as long as it has a lid, whatever else it
// lacks.
void PELXWebServiceHelper::Unreached::removeEmptyStudent(ProgList& rows) {
    removeRows(rows, [](const auto& row) { return !row.lid; });
}

void PELXWebServiceHelper::Unreached::removeEmptyPhoneGroup(MainGroupList& rows) {
    removeRows(rows, [](const auto& row) { return !row.bid; });
}

#undef MAIN_REPLY
