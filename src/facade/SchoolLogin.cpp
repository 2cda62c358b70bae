/*
 * Logs an account in and fills the session from the answer. Each login builds its request, sends
 * it, and reduces the service's own result record to one Answer, so that finish() alone decides
 * the outcome. The session is written in stages: the account before the call, the answer's fields
 * before the verdict, and the service addresses, password and logged-in flag after acceptance. A
 * refused login therefore still leaves its account and answer fields behind.
 */
#include "facade/SchoolLogin.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "common/Global.h"
#include "facade/FormatText.h"
#include "facade/ServiceCall.h"
#include "platform/foundation/Settings.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"
#include "soap/main/PELXMainServiceV2.h"

namespace {

const fnd::SettingKey kSchoolHost{"school.host", "school.example",
                                  "host (and port) of the school's fixed login and main-service addresses"};

constexpr const char* kLoginServicePath = "/PELXWebService/PELXMainServiceV2.asmx";
constexpr const char* kMainServicePath = "/PelxWebService/PELXMainService.asmx";

// Paths after the school base URL, glued on exactly as written (no separator added).
constexpr const char* kBmServicePath = "Key/PELXBmService.asmx";
constexpr const char* kMainServiceKeyPath = "KEY/PELXNewsService.asmx";
constexpr const char* kMainServiceOrclPath = "ORCL/PELXMainService.asmx";
constexpr const char* kMutualServicePath = "Key/PELXMutualService.asmx";
constexpr const char* kNewsServicePath = "key/PELXNewsService.asmx";
constexpr const char* kEvaluationPath = "PELXJxpcWebServiceNew/PelxJxpcWebService.asmx";

// The integer value of a number from an answer; absent reads as 0.
std::int64_t integerOf(const std::optional<double>& n) {
    // Converting NaN or an infinity to an integer is undefined, so they read as 0 too. The cast
    // drops the fraction: 1.9 gives 1.
    if (!n || !std::isfinite(*n)) return 0;
    return static_cast<std::int64_t>(*n);
}

LoginOutcome refused(const char* message) {
    LoginOutcome outcome;
    outcome.result = LoginOutcome::Result::Refused;
    outcome.message = message;
    return outcome;
}

}  // namespace

// A refusal and a missing answer share the failure title and differ in the message. An accepted
// login has a notice just for an unverified mail address, even an empty one; completeProfile is
// not reported here, so the caller has to check it separately.
std::optional<std::pair<std::string, std::string>> LoginOutcome::notice() const {
    if (result != Result::Accepted) return std::pair<std::string, std::string>{SchoolLogin::kLoginFailedTitle, message};
    if (mailToVerify)
        return std::pair<std::string, std::string>{
            SchoolLogin::kNoticeTitle, facade_detail::fillFormat(SchoolLogin::kMailNotVerifiedFormat, {*mailToVerify})};
    return std::nullopt;
}

std::string SchoolLogin::loginServiceURL() { return "http://" + kSchoolHost.text() + kLoginServicePath; }
std::string SchoolLogin::mainServiceURL() { return "http://" + kSchoolHost.text() + kMainServicePath; }

std::string SchoolLogin::loginInfo(bool isWifi) {
    return Global::getDeviceVersion() + "|" + (isWifi ? kWifiYes : kWifiNo) + "|" + Global::getOSVersion() + "|";
}

void SchoolLogin::setDerivedURLs(const StudentSession::Text& base) {
    session_.update([&](StudentSession::Fields& s) {
        if (!base) {  // no base URL, no service addresses
            s.PELXBmServiceUrl = s.PELXMainServiceUrl_Key = s.PELXMainServiceUrl_ORCL = std::nullopt;
            s.PELXMutualServiceUrl = s.PELXNewsServiceUrl_Key = s.PELXEvaluationUrl = std::nullopt;
            return;
        }
        s.PELXBmServiceUrl = *base + kBmServicePath;
        s.PELXMainServiceUrl_Key = *base + kMainServiceKeyPath;
        s.PELXMainServiceUrl_ORCL = *base + kMainServiceOrclPath;
        s.PELXMutualServiceUrl = *base + kMutualServicePath;
        s.PELXNewsServiceUrl_Key = *base + kNewsServicePath;
        s.PELXEvaluationUrl = *base + kEvaluationPath;
    });
}

// Building a request also changes the session: the account is stored even if the call then fails.
// The network check has to come before loginInfo(), which would otherwise be given an outdated
// Wi-Fi state.
template <class Request>
std::shared_ptr<Request> SchoolLogin::request(const StudentSession::Text& account,
                                              const StudentSession::Text& password) {
    // Masked before the request is written to the console.
    if (password) StudentSession::maskInLog(*password);
    session_.setLoginname(account);
    auto request = std::make_shared<Request>();
    request->loginname = account;
    request->loginpass = password;
    request->tec = kClientKind;
    Global::checkNetWork();  // refreshes isWifi for the device text
    request->logininfo = loginInfo(session_.isWifi());
    request->strbak = "";
    return request;
}

template <class Record>
SchoolLogin::Answer SchoolLogin::answerOf(const std::shared_ptr<Record>& r) {
    // A response without its result record reads as a record with every field absent.
    if (!r) return {};
    Answer a;
    a.bname = r->bname;
    a.intr = r->intr;
    a.mail = r->mail;
    a.sid = r->sid;
    a.username = r->username;
    // The one place the ids are read: from here on they are integers.
    a.bid = StudentSession::idOf(r->bid);
    a.umcid = StudentSession::idOf(r->umcid);
    a.isinformation = r->isinformation;
    a.ismail = r->ismail;
    // Decided at compile time, so one template serves records with and without these two fields.
    // Where they are lacking they stay absent, and finish() copies them just for StudentV2.
    if constexpr (requires {
                      r->xmppip;
                      r->hksq;
                  }) {
        a.xmppip = r->xmppip;
        a.hksq = r->hksq;
    }
    return a;
}

LoginOutcome SchoolLogin::studentV2(const StudentSession::Text& account, const StudentSession::Text& password) {
    const auto part = PELX_CALL(PELXMainServiceV2, loginverifystudent_V2, loginServiceURL(),
                                request<PELXMainServiceV2_loginverifystudent_V2>(account, password));
    // No response part means no answer came. A part without its result record instead becomes an
    // Answer with no bid, which finish() refuses as a wrong password.
    return finish(part ? std::optional(answerOf(part->loginverifystudent_V2Result)) : std::nullopt, Kind::StudentV2,
                  password);
}

// The address comes from the session, not from mainServiceURL(). When the session has none,
// nothing is sent and the outcome is NoAnswer.
LoginOutcome SchoolLogin::student(const StudentSession::Text& account, const StudentSession::Text& password) {
    const auto part = PELX_CALL(PELXMainService, loginverifystudent_B, session_.PELXMainServiceUrl_M(),
                                request<PELXMainService_loginverifystudent_B>(account, password));
    return finish(part ? std::optional(answerOf(part->loginverifystudent_BResult)) : std::nullopt, Kind::Student,
                  password);
}

LoginOutcome SchoolLogin::staff(const StudentSession::Text& account, const StudentSession::Text& password,
                                const char* type) {
    // Built ahead of the call because request() does not fill in the type, which the staff login
    // needs as well.
    auto req = request<PELXMainService_loginverifyteacherfd_B>(account, password);
    req->type = type;
    const auto part = PELX_CALL(PELXMainService, loginverifyteacherfd_B, session_.PELXMainServiceUrl_M(), req);
    return finish(part ? std::optional(answerOf(part->loginverifyteacherfd_BResult)) : std::nullopt, Kind::Staff,
                  password);
}

LoginOutcome SchoolLogin::finish(const std::optional<Answer>& answer, Kind kind, const StudentSession::Text& password) {
    const bool staff = kind == Kind::Staff;
    if (!answer) {
        LoginOutcome outcome;
        outcome.message = staff ? kNoServerMessageStaff : kNoServerMessage;
        return outcome;
    }

    // Copied whatever the values: an absent one leaves its field unset.
    session_.update([&](StudentSession::Fields& s) {
        s.bname = answer->bname;
        s.mcid = answer->bid;
        s.umcid = answer->umcid;
        s.umas = answer->intr;
        s.mailAddress = answer->mail;
        // A staff login leaves xhsid and loginusername as they were in the session.
        if (!staff) {
            s.xhsid = answer->sid;
            s.loginusername = answer->username;
        }
        if (kind == Kind::StudentV2) {
            s.xmppip = answer->xmppip;
            s.hksq = answer->hksq;
        }
    });

    // Has to precede the next check: -3 is also below 1 and would be reported as a wrong password.
    // For staff it is reported that way.
    if (!staff && answer->bid == -3) return refused(kWrongClientMessage);
    // mcid was just set from the answer's bid. A missing id counts as 0, so 0, negative and absent
    // ids are refused and 1 is the lowest accepted.
    if (session_.mcid().value_or(0) < 1) return refused(staff ? kWrongPasswordMessageStaff : kWrongPasswordMessage);

    // Left until the login is accepted, so a refusal keeps the earlier derived addresses although
    // bname has already been replaced.
    setDerivedURLs(answer->bname);

    LoginOutcome outcome;
    outcome.result = LoginOutcome::Result::Accepted;
    // A missing isinformation reads as 0 and marks the profile incomplete.
    switch (integerOf(answer->isinformation)) {
    case 1:
        session_.setIsInfomation(1.0);
        // A missing ismail also counts as unverified.
        if (integerOf(answer->ismail) == 0) {
            StudentSession::Text address = session_.mailAddress();
            if (!address) {
                // The empty text goes into the session too, and mailToVerify is still set, so the
                // notice appears with no address in it.
                address = std::string();
                session_.setMailAddress(address);
            }
            outcome.mailToVerify = *address;
        }
        break;
    case 0: session_.setIsInfomation(0.0); break;
    default:  // any other state leaves the profile flag as it was
        break;
    }

    session_.setLoginpass(password);
    session_.setLogined(true);
    // Taken from the session flag, not the answer: with isinformation 2, a flag of 1.0 from before
    // means nothing to complete, while an unset flag reads as 0 and asks for the profile.
    outcome.completeProfile = static_cast<long long>(session_.isInfomation().value_or(0)) == 0;
    return outcome;
}
