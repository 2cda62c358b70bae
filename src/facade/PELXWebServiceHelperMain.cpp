// The main service's wrappers: account and profile, feedback, the avatar, the answers to
// school notifications, and the older calls that no screen makes.
#include <cmath>
#include <cstdint>

#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "platform/foundation/Base64.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"

using facade_detail::accepted;
using facade_detail::acceptedAs;
using facade_detail::integerText;
using facade_detail::listOf;
using facade_detail::removeRows;

namespace {

// Wraps the main service's operations for account, profile, feedback, avatar, school notifications
// and claimed classes. A wrapper fills a request, sends it through MAIN_REPLY to one of three
// service addresses, and reduces the answer to success, a value or a list without incomplete rows.
// The address and the id go together here: requests to PELXMainServiceUrl_M carry mcid(), while
// those to the ORCL and Key addresses carry umcid() where they name the user. The avatar takes one
// step more, as uploadHeadImageJpeg encodes and names the picture before handing it to the general
// upload.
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
        // One missing part is enough to drop an item, so callers may read both the code and the
        // name without testing them.
        removeRows(items, [](const auto& o) { return !o.obj_dm || !o.obj_mc; });
        return items;
    });
}

}  // namespace

#define MAIN_PART(op, url, request) PELX_PART(PELXMainService, op, url, request)
#define MAIN_REPLY(op, url, request) PELX_REPLY(PELXMainService, op, url, request)

// ---------------------------------------------------------------- wrappers the screens call

Reply<void> PELXWebServiceHelper::uploadHeadImageWithBinDataAndFileName(const Text& binData, const Text& fileName) {
    // binData goes out as it is given, so the caller must already have encoded it, as
    // uploadHeadImageJpeg does with Base64.
    auto request = std::make_shared<PELXMainService_saveFileOfPic>();
    request->binData = binData;
    request->fileName = fileName;
    request->mcid = umcid();
    // The server's own false is a refused upload, not a success.
    return accepted(MAIN_REPLY(saveFileOfPic, PELXMainServiceUrl_ORCL(), request));
}

Reply<void> PELXWebServiceHelper::savePelxSmsRecvVlause(Id id, const Text& value) {
    auto request = std::make_shared<PELXMainService_savePelxSmsRecv>();
    request->id_ = id;
    request->mcid = umcid();
    request->value = value;
    // The answer's record says only that the school took it (a receipt's has no counts).
    return MAIN_REPLY(savePelxSmsRecv, PELXMainServiceUrl_ORCL(), request).then([](const auto&) { return Done{}; });
}

Reply<std::string> PELXWebServiceHelper::getPelxSmsRecv(Id id) {
    auto request = std::make_shared<PELXMainService_getPelxSmsRecv>();
    request->id_ = id;
    // The return type is spelled out because the two returns differ in type, a NoAnswer and a
    // text, and a lambda could not deduce a common one.
    return MAIN_REPLY(getPelxSmsRecv, PELXMainServiceUrl_ORCL(), request).then([](const auto& tally) -> Reply<std::string> {
        // An answer without the count is unreadable, not an empty text, so the caller can tell it
        // from a real count.
        if (!tally->Subcount) return NoAnswer::Unreadable;
        return *tally->Subcount;
    });
}

Reply<void> PELXWebServiceHelper::addOpinion(const Text& text) {
    auto request = std::make_shared<PELXMainService_AddOpinion_B>();
    request->mcid = integerText(mcid());
    request->opinioncontent = text;
    return accepted(MAIN_REPLY(AddOpinion_B, PELXMainServiceUrl_M(), request));
}

Reply<void> PELXWebServiceHelper::modifyPassworkdNewPassword(const Text& oldPassword, const Text& newPassword) {
    auto request = std::make_shared<PELXMainService_pelxverifymod_B>();
    // The account is read once and sent as both the old and the new name, so the operation changes
    // the password and leaves the name alone.
    const auto account = loginname();
    request->tgname = account;
    request->tgpass = oldPassword;
    request->tgnamenew = account;
    request->tgpassnew = newPassword;
    request->mcid = mcid();
    // bid 1 or more: changed; below 1: the school's code (kWrongOldPassword, kServerUpgrading).
    return MAIN_REPLY(pelxverifymod_B, PELXMainServiceUrl_M(), request).then([](const auto& record) -> Reply<void> {
        // Tested before the comparison: an infinite bid would pass as success, and a NaN would
        // fail the test below and be taken for a school code.
        if (!record->bid || !std::isfinite(*record->bid)) return NoAnswer::Unreadable;
        // A bid of 1 or 7 means the password was changed; 0 or -2 goes on to the refusal, which
        // has no text, just the code, so the caller has to choose the message.
        if (*record->bid >= 1) return {};
        return Refusal{{}, facade_detail::codeOf(*record->bid)};
    });
}

Reply<void> PELXWebServiceHelper::submitSelInfoPhoneQQ(const Text& mail, const Text& phone, const Text& qq) {
    auto request = std::make_shared<PELXMainService_InformationInsert_B>();
    request->mid = mcid();
    request->mphone = phone;
    request->mail = mail;
    // Both a missing and an empty QQ become the single blank.
    request->qq = qq && !qq->empty() ? *qq : std::string(kNoQQ);
    // The four spare fields are set to empty texts instead of being left unset.
    request->informationbak1 = request->informationbak2 = request->informationbak3 = request->informationbak4 =
        std::string();
    // Sent as 1 on each save, whether or not the mail and the phone were given, so a caller that
    // wants them filled must check beforehand.
    request->isinformation = kProfileComplete;
    return acceptedAs(MAIN_REPLY(InformationInsert_B, PELXMainServiceUrl_M(), request), kSchoolYes);
}

Reply<void> PELXWebServiceHelper::modifyMailNewMailPassWord(const Text& oldMail, const Text& newMail,
                                                            const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationMailUpdate_B>();
    request->mid = mcid();
    request->oldmail = oldMail;
    request->newmail = newMail;
    request->pass = password;
    return acceptedAs(MAIN_REPLY(InformationMailUpdate_B, PELXMainServiceUrl_M(), request), kSchoolYes);
}

Reply<void> PELXWebServiceHelper::modifyPhoneNumPassword(const Text& newPhone, const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationPhoneUpdate_B>();
    request->mid = mcid();
    // The old number goes out as an empty text, so the password is the one thing from the caller
    // that backs the change. The mail change does pass the old address.
    request->oldmphone = std::string();
    request->newmphone = newPhone;
    request->pass = password;
    return accepted(MAIN_REPLY(InformationPhoneUpdate_B, PELXMainServiceUrl_M(), request));
}

// ---------------------------------------------------------------- wrappers nothing calls

Reply<fnd::Bytes> PELXWebServiceHelper::Unreached::downLoadFileOfPic() {
    auto request = std::make_shared<PELXMainService_downLoadFileOfPic>();
    request->mcid = umcid();
    return MAIN_REPLY(downLoadFileOfPic, PELXMainServiceUrl_ORCL(), request);
}

Reply<void> PELXWebServiceHelper::Unreached::replyMessagePhonenoDestaddrTime(const Text& content, const Text& phone,
                                                                             const Text& destaddr, const Text& time) {
    auto request = std::make_shared<PELXMainService_contentinsert_school>();
    // The same text is sent twice, here and as msgcontent below. The receiver is the fixed
    // kSchoolReplyTarget, not a parameter.
    request->content = content;
    request->mcid = umcid();
    request->tomcid = kSchoolReplyTarget;
    request->sendtime = time;
    request->phoneno = phone;
    request->destaddr = destaddr;
    request->msgcontent = content;
    return accepted(MAIN_REPLY(contentinsert_school, PELXMainServiceUrl_ORCL(), request));
}

Reply<PELXWebServiceHelper::Unreached::ObjList> PELXWebServiceHelper::Unreached::getAllClaimedClass() {
    auto request = std::make_shared<PELXMainService_GetAllData>();
    // This operation takes the user id as text, while others, such as the student search, take it
    // as a number.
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
    // The field is a floating-point number, hence the cast. The page is not checked here, so zero
    // or a negative one is sent as it stands.
    request->page = static_cast<double>(page);
    return completeObjects(MAIN_REPLY(GetBjByXy, PELXMainServiceUrl_Key(), request));
}

Reply<void> PELXWebServiceHelper::Unreached::submitClaimedClass(const Text& text) {
    auto request = std::make_shared<PELXMainService_Insert>();
    // The text is passed on unchanged and no user id is added, so the caller must put in
    // everything the server needs.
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
    return listOf(MAIN_REPLY(SearchStudentByPage, PELXMainServiceUrl_Key(), request), &PELXMainService_ArrayOfProg::Prog)
        .then([](auto students) {
            // A student needs a name, an lid and a ch to stay. Rows dropped here make a page
            // shorter than the server sent it, so a short page does not prove that it was the
            // last.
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

// ---------------------------------------------------------------- the avatar upload

std::string PELXWebServiceHelper::headImageKey() const {
    const auto user = umcid();
    // With the name "ab" and user 12 the key is "abhead/12.jpg". A missing name or user leaves its
    // place empty, as in "abhead/.jpg", and is not reported.
    return facade_detail::fillFormat(kHeadImageKeyFormat, {bname().value_or(""), user ? std::to_string(*user) : ""});
}

Reply<void> PELXWebServiceHelper::uploadHeadImageJpeg(const std::string& jpeg) {
    const auto user = umcid();
    // User 12 gives "12.jpg", the same last part as in headImageKey, so the two must change
    // together. Without a user the name is just ".jpg" and the upload is still tried.
    const std::string fileName = (user ? std::to_string(*user) : std::string()) + kHeadImageExtension;
    return uploadHeadImageWithBinDataAndFileName(fnd::base64Encode(jpeg), fileName);
}

#undef MAIN_PART
#undef MAIN_REPLY
