// The login: the version-2 login service fills the session and the service addresses.
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/Global.h"
#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"
#include "soap/main/PELXMainServiceV2.h"

namespace {

// Paths after the school base URL, glued on exactly as written (no separator added).
constexpr const char* kBmServicePath = "Key/PELXBmService.asmx";
constexpr const char* kMainServiceKeyPath = "KEY/PELXNewsService.asmx";
constexpr const char* kMainServiceOrclPath = "ORCL/PELXMainService.asmx";
constexpr const char* kMutualServicePath = "Key/PELXMutualService.asmx";
constexpr const char* kNewsServicePath = "key/PELXNewsService.asmx";
constexpr const char* kEvaluationPath = "PELXJxpcWebServiceNew/PelxJxpcWebService.asmx";

// The integer value of a number from an answer; absent reads as 0.
std::int64_t integerOf(const std::optional<double>& n) {
    if (!n || !std::isfinite(*n)) return 0;
    return static_cast<std::int64_t>(*n);
}

}  // namespace

std::string PELXWebServiceHelper::loginInfo() const {
    return Global::getDeviceVersion() + "|" + (isWifi() ? kWifiYes : kWifiNo) + "|" + Global::getOSVersion() + "|";
}

void PELXWebServiceHelper::setDerivedURLs(const Text& base) {
    std::lock_guard lock(mutex_);
    if (!base) {  // no base URL, no service addresses
        s_.PELXBmServiceUrl = s_.PELXMainServiceUrl_Key = s_.PELXMainServiceUrl_ORCL = std::nullopt;
        s_.PELXMutualServiceUrl = s_.PELXNewsServiceUrl_Key = s_.PELXEvaluationUrl = std::nullopt;
        return;
    }
    s_.PELXBmServiceUrl = *base + kBmServicePath;
    s_.PELXMainServiceUrl_Key = *base + kMainServiceKeyPath;
    s_.PELXMainServiceUrl_ORCL = *base + kMainServiceOrclPath;
    s_.PELXMutualServiceUrl = *base + kMutualServicePath;
    s_.PELXNewsServiceUrl_Key = *base + kNewsServicePath;
    s_.PELXEvaluationUrl = *base + kEvaluationPath;
}

template <class Request>
std::shared_ptr<Request> PELXWebServiceHelper::loginRequest() {
    auto request = std::make_shared<Request>();
    request->loginname = loginname();
    request->loginpass = loginpass();
    request->tec = kClientKind;
    Global::checkNetWork();  // refreshes isWifi for the device text
    request->logininfo = loginInfo();
    request->strbak = "";
    return request;
}

bool PELXWebServiceHelper::loginStudentV() {
    setIsServerFailed(false);
    const auto part = PELX_CALL(PELXMainServiceV2, loginverifystudent_V2, loginServiceURL(),
                                loginRequest<PELXMainServiceV2_loginverifystudent_V2>());
    return finishLogin(part ? std::optional(answerOf(part->loginverifystudent_V2Result)) : std::nullopt,
                       LoginKind::StudentV2);
}

template <class Record>
PELXWebServiceHelper::LoginAnswer PELXWebServiceHelper::answerOf(const std::shared_ptr<Record>& r) {
    // A response without its result record reads as a record with every field absent.
    if (!r) return {};
    LoginAnswer a;
    a.bname = r->bname;
    a.intr = r->intr;
    a.mail = r->mail;
    a.sid = r->sid;
    a.username = r->username;
    a.bid = r->bid;
    a.umcid = r->umcid;
    a.isinformation = r->isinformation;
    a.ismail = r->ismail;
    if constexpr (requires { r->xmppip; r->hksq; }) {
        a.xmppip = r->xmppip;
        a.hksq = r->hksq;
    }
    return a;
}

bool PELXWebServiceHelper::loginStudent() {
    setIsServerFailed(false);
    const auto part = PELX_CALL(PELXMainService, loginverifystudent_B, PELXMainServiceUrl_M(),
                                loginRequest<PELXMainService_loginverifystudent_B>());
    return finishLogin(part ? std::optional(answerOf(part->loginverifystudent_BResult)) : std::nullopt,
                       LoginKind::Student);
}

bool PELXWebServiceHelper::loginInstructor() { return loginStaff(kInstructorType); }
bool PELXWebServiceHelper::loginTeacher() { return loginStaff(kTeacherType); }

bool PELXWebServiceHelper::loginStaff(const char* type) {
    setIsServerFailed(false);
    auto request = loginRequest<PELXMainService_loginverifyteacherfd_B>();
    request->type = type;
    const auto part = PELX_CALL(PELXMainService, loginverifyteacherfd_B, PELXMainServiceUrl_M(), request);
    return finishLogin(part ? std::optional(answerOf(part->loginverifyteacherfd_BResult)) : std::nullopt,
                       LoginKind::Staff);
}

std::optional<XsdBoolean> PELXWebServiceHelper::sendDeviceToken(const std::string& token) {
    PELXMainServiceSoapBinding binding(PELXMainServiceUrl_M().value_or(""));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_modifyApns_iphoneid_B>();
    const Number id = mcid();
    request->mcid = id ? soap::numberText(*id) : std::string("(null)");
    request->iphoneid = token;
    const auto response = binding.modifyApns_iphoneid_BUsingParameters(request);
    if (!response || !response->bodyParts) return std::nullopt;
    // The last answer part of the operation's kind.
    std::shared_ptr<PELXMainService_modifyApns_iphoneid_BResponse> last;
    for (const auto& part : *response->bodyParts)
        if (auto r = std::dynamic_pointer_cast<PELXMainService_modifyApns_iphoneid_BResponse>(part)) last = r;
    return last ? last->modifyApns_iphoneid_BResult : std::nullopt;
}

bool PELXWebServiceHelper::finishLogin(const std::optional<LoginAnswer>& answer, LoginKind kind) {
    const bool staff = kind == LoginKind::Staff;
    if (!answer) {
        setIsServerFailed(true);
        showResultShowMessage(kLoginFailedTitle, staff ? kNoServerMessageStaff : kNoServerMessage);
        return false;
    }

    // Copied whatever the values: an absent one leaves its field unset.
    {
        std::lock_guard lock(mutex_);
        s_.bname = answer->bname;
        s_.mcid = answer->bid;
        s_.umcid = answer->umcid;
        s_.umas = answer->intr;
        s_.mailAddress = answer->mail;
        if (!staff) {
            s_.xhsid = answer->sid;
            s_.loginusername = answer->username;
        }
        if (kind == LoginKind::StudentV2) {
            s_.xmppip = answer->xmppip;
            s_.hksq = answer->hksq;
        }
    }

    if (!staff && integerOf(answer->bid) == -3) {
        showResultShowMessage(kLoginFailedTitle, kWrongClientMessage);
        return false;
    }
    if (integerOf(mcid()) < 1) {
        showResultShowMessage(kLoginFailedTitle, staff ? kWrongPasswordMessageStaff : kWrongPasswordMessage);
        return false;
    }

    setDerivedURLs(answer->bname);

    switch (integerOf(answer->isinformation)) {
        case 1:
            setIsInfomation(1.0);
            if (integerOf(answer->ismail) == 0) {
                Text address = mailAddress();
                if (!address) {
                    address = std::string();
                    setMailAddress(address);
                }
                showResultShowMessage(kNoticeTitle, facade_detail::fillFormat(kMailNotVerifiedFormat, {*address}));
            }
            break;
        case 0:
            setIsInfomation(0.0);
            break;
        default:
            break;
    }

    setLogined(true);
    return true;
}
