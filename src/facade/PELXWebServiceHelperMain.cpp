// The main service's wrappers: account and profile, feedback, the avatar, the answers to
// school notifications, and the older calls that no screen makes.
#include <cmath>
#include <cstdint>

#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "platform/foundation/Base64.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"

using facade_detail::integerText;
using facade_detail::listOf;
using facade_detail::removeRows;

namespace {

constexpr double kSchoolReplyTarget = -101;
constexpr const char* kNoQQ = " ";  // the server wants a blank, not an empty element
constexpr double kProfileComplete = 1;
constexpr const char* kHeadImageExtension = ".jpg";

bool boolOf(const std::optional<XsdBoolean>& b) { return b && b->boolValue(); }

// The claimed-class lists drop items without a code or a name.
std::optional<PELXWebServiceHelper::ObjList> completeObjects(const std::shared_ptr<PELXMainService_ArrayOfObj>& holder) {
    auto items = listOf(holder, &PELXMainService_ArrayOfObj::Obj);
    if (items) removeRows(*items, [](const auto& o) { return !o.obj_dm || !o.obj_mc; });
    return items;
}

}  // namespace

#define MAIN_RESULT(op, url, request) PELX_RESULT(PELXMainService, op, url, request)

// ---------------------------------------------------------------- wrappers the screens call

bool PELXWebServiceHelper::uploadHeadImageWithBinDataAndFileName(const Text& binData, const Text& fileName) {
    auto request = std::make_shared<PELXMainService_saveFileOfPic>();
    request->binData = binData;
    request->fileName = fileName;
    request->mcid = umcid();
    // The server's own false is a refused upload, not a success.
    return boolOf(MAIN_RESULT(saveFileOfPic, PELXMainServiceUrl_ORCL(), request));
}

std::shared_ptr<PELXMainService_pelxSmsRecv> PELXWebServiceHelper::savePelxSmsRecvVlause(Id id,
                                                                                         const Text& value) {
    auto request = std::make_shared<PELXMainService_savePelxSmsRecv>();
    request->id_ = id;
    request->mcid = umcid();
    request->value = value;
    return MAIN_RESULT(savePelxSmsRecv, PELXMainServiceUrl_ORCL(), request);
}

std::shared_ptr<PELXMainService_pelxSmsRecv> PELXWebServiceHelper::getPelxSmsRecv(Id id) {
    auto request = std::make_shared<PELXMainService_getPelxSmsRecv>();
    request->id_ = id;
    return MAIN_RESULT(getPelxSmsRecv, PELXMainServiceUrl_ORCL(), request);
}

bool PELXWebServiceHelper::addOpinion(const Text& text) {
    auto request = std::make_shared<PELXMainService_AddOpinion_B>();
    request->mcid = integerText(mcid());
    request->opinioncontent = text;
    return boolOf(MAIN_RESULT(AddOpinion_B, PELXMainServiceUrl_M(), request));
}

int PELXWebServiceHelper::modifyPassworkdNewPassword(const Text& oldPassword, const Text& newPassword) {
    auto request = std::make_shared<PELXMainService_pelxverifymod_B>();
    const auto account = loginname();
    request->tgname = account;
    request->tgpass = oldPassword;
    request->tgnamenew = account;
    request->tgpassnew = newPassword;
    request->mcid = mcid();
    const auto part = PELX_CALL(PELXMainService, pelxverifymod_B, PELXMainServiceUrl_M(), request);
    // No answer is a time-out for the screen; -1 stays the server's word for a wrong password.
    if (!part) return kPasswordNoAnswer;
    const auto& record = part->pelxverifymod_BResult;
    if (!record || !record->bid || !std::isfinite(*record->bid)) return 0;
    return static_cast<int>(*record->bid);
}

PELXWebServiceHelper::Text PELXWebServiceHelper::submitSelInfoPhoneQQ(const Text& mail, const Text& phone,
                                                                      const Text& qq) {
    auto request = std::make_shared<PELXMainService_InformationInsert_B>();
    request->mid = mcid();
    request->mphone = phone;
    request->mail = mail;
    request->qq = qq && !qq->empty() ? *qq : std::string(kNoQQ);
    request->informationbak1 = request->informationbak2 = request->informationbak3 = request->informationbak4 =
        std::string();
    request->isinformation = kProfileComplete;
    return MAIN_RESULT(InformationInsert_B, PELXMainServiceUrl_M(), request);
}

std::string PELXWebServiceHelper::modifyMailNewMailPassWord(const Text& oldMail, const Text& newMail,
                                                            const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationMailUpdate_B>();
    request->mid = mcid();
    request->oldmail = oldMail;
    request->newmail = newMail;
    request->pass = password;
    const auto part = PELX_CALL(PELXMainService, InformationMailUpdate_B, PELXMainServiceUrl_M(), request);
    if (!part) return kNetworkTroubleMessage;
    return part->InformationMailUpdate_BResult.value_or("");
}

bool PELXWebServiceHelper::modifyPhoneNumPassword(const Text& newPhone, const Text& password) {
    auto request = std::make_shared<PELXMainService_InformationPhoneUpdate_B>();
    request->mid = mcid();
    request->oldmphone = std::string();
    request->newmphone = newPhone;
    request->pass = password;
    return boolOf(MAIN_RESULT(InformationPhoneUpdate_B, PELXMainServiceUrl_M(), request));
}

// ---------------------------------------------------------------- wrappers nothing calls

std::optional<fnd::Bytes> PELXWebServiceHelper::downLoadFileOfPic() {
    auto request = std::make_shared<PELXMainService_downLoadFileOfPic>();
    request->mcid = umcid();
    return MAIN_RESULT(downLoadFileOfPic, PELXMainServiceUrl_ORCL(), request);
}

bool PELXWebServiceHelper::replyMessagePhonenoDestaddrTime(const Text& content, const Text& phone,
                                                           const Text& destaddr, const Text& time) {
    auto request = std::make_shared<PELXMainService_contentinsert_school>();
    request->content = content;
    request->mcid = umcid();
    request->tomcid = kSchoolReplyTarget;
    request->sendtime = time;
    request->phoneno = phone;
    request->destaddr = destaddr;
    request->msgcontent = content;
    return boolOf(MAIN_RESULT(contentinsert_school, PELXMainServiceUrl_ORCL(), request));
}

std::optional<PELXWebServiceHelper::ObjList> PELXWebServiceHelper::getAllClaimedClass() {
    auto request = std::make_shared<PELXMainService_GetAllData>();
    request->mcid = integerText(umcid());
    return completeObjects(MAIN_RESULT(GetAllData, PELXMainServiceUrl_Key(), request));
}

bool PELXWebServiceHelper::deleteClaimedClassSchoolIP(const Text& classId, const Text& schoolIp) {
    auto request = std::make_shared<PELXMainService_Delete>();
    request->mcid = integerText(umcid());
    request->classid = classId;
    request->uip = schoolIp;
    return boolOf(MAIN_RESULT(Delete, PELXMainServiceUrl_Key(), request));
}

std::optional<PELXWebServiceHelper::ObjList> PELXWebServiceHelper::getAcedemyClassesPage(const Text& collegeCode,
                                                                                          long page) {
    auto request = std::make_shared<PELXMainService_GetBjByXy>();
    request->xydm = collegeCode;
    request->page = static_cast<double>(page);
    return completeObjects(MAIN_RESULT(GetBjByXy, PELXMainServiceUrl_Key(), request));
}

bool PELXWebServiceHelper::submitClaimedClass(const Text& text) {
    auto request = std::make_shared<PELXMainService_Insert>();
    request->obj_str = text;
    return boolOf(MAIN_RESULT(Insert, PELXMainServiceUrl_Key(), request));
}

std::optional<PELXWebServiceHelper::ObjList> PELXWebServiceHelper::getClaimedClass() {
    auto request = std::make_shared<PELXMainService_GetHas>();
    request->mcid = integerText(umcid());
    return completeObjects(MAIN_RESULT(GetHas, PELXMainServiceUrl_Key(), request));
}

PELXWebServiceHelper::Text PELXWebServiceHelper::getClassInfo(const Text& classCode) {
    auto request = std::make_shared<PELXMainService_GetStudyState>();
    request->bjdm = classCode;
    return MAIN_RESULT(GetStudyState, PELXMainServiceUrl_Key(), request);
}

std::optional<PELXWebServiceHelper::ProgList> PELXWebServiceHelper::searchStudentsContentPage(const Text& type,
                                                                                               const Text& content,
                                                                                               long page) {
    auto request = std::make_shared<PELXMainService_SearchStudentByPage>();
    request->mcid = umcid();
    request->type = type;
    request->xh_or_xm = content;
    request->page = static_cast<double>(page);
    auto students = listOf(MAIN_RESULT(SearchStudentByPage, PELXMainServiceUrl_Key(), request),
                           &PELXMainService_ArrayOfProg::Prog);
    if (students) removeRows(*students, [](const auto& p) { return !p.lname || !p.lid || !p.ch; });
    return students;
}

bool PELXWebServiceHelper::modifyIntr(const Text& text) {
    auto request = std::make_shared<PELXMainService_ModifyIntrByMcid_B>();
    request->mcid = integerText(mcid());
    request->intr = text;
    return boolOf(MAIN_RESULT(ModifyIntrByMcid_B, PELXMainServiceUrl_M(), request));
}

// ---------------------------------------------------------------- the avatar upload

std::string PELXWebServiceHelper::headImageKey() const {
    const auto user = umcid();
    return facade_detail::fillFormat(kHeadImageKeyFormat, {bname().value_or(""), user ? std::to_string(*user) : ""});
}

bool PELXWebServiceHelper::uploadHeadImageJpeg(const std::string& jpeg) {
    const auto user = umcid();
    const std::string fileName = (user ? std::to_string(*user) : std::string()) + kHeadImageExtension;
    return uploadHeadImageWithBinDataAndFileName(fnd::base64Encode(jpeg), fileName);
}
