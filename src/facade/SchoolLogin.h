#pragma once
// The login: one call with the account and password, against the version-2 login service
// (or the main service's older logins), that fills the session and says what came of it.
// It shows nothing: the caller tells the student, with LoginOutcome::notice().
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "facade/StudentSession.h"

struct LoginCredentials {
    std::string account;
    std::string password;
};

struct LoginOutcome {
    enum class Result { Accepted, Refused, NoAnswer };
    Result result = Result::NoAnswer;
    // Refused: the school's reason; no answer: that the server was not reached; both as
    // the student is told.
    std::string message;
    // Accepted: what the school asks next. The profile is to be completed first...
    bool completeProfile = false;
    // ...and the mail address is to be verified (empty when the school knows none).
    std::optional<std::string> mailToVerify;

    bool accepted() const { return result == Result::Accepted; }
    // The alert for the student (title, message), if the outcome has one.
    std::optional<std::pair<std::string, std::string>> notice() const;
};

class SchoolLogin {
public:
    static constexpr const char* kClientKind = "iphone";
    static constexpr const char* kInstructorType = "101";
    static constexpr const char* kTeacherType = "100";
    static constexpr const char* kWifiYes = "ture";  // as the school's server has always read it
    static constexpr const char* kWifiNo = "false";
    static constexpr const char* kLoginFailedTitle = "登录失败";
    static constexpr const char* kNoServerMessage = "无法连接服务器。";
    static constexpr const char* kWrongClientMessage = "身份验证失败。教师请使用教师版登录，学生请使用学生版登录。";
    static constexpr const char* kWrongPasswordMessage = "账号或密码错误";
    static constexpr const char* kNoServerMessageStaff = "无法连接服务器！";
    static constexpr const char* kWrongPasswordMessageStaff = "用户名或密码不正确！";
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kMailNotVerifiedFormat = "您的邮箱未验证，请到您的邮箱%@验证";

    explicit SchoolLogin(StudentSession& session) : session_(session) {}

    // The fixed addresses on the school's server (setting "school.host").
    static std::string loginServiceURL();
    static std::string mainServiceURL();

    // The version-2 login. The session takes the account at once, and the answer's fields
    // whatever it says; the password only once the school accepted it.
    LoginOutcome studentV2(const StudentSession::Text& account, const StudentSession::Text& password);
    // The main service's older logins (nothing in the client calls them).
    LoginOutcome student(const StudentSession::Text& account, const StudentSession::Text& password);
    LoginOutcome staff(const StudentSession::Text& account, const StudentSession::Text& password, const char* type);

    // The device-information text sent with a login ("model|ture|version|").
    static std::string loginInfo(bool isWifi);

private:
    // The fields of a login answer that the session takes, whichever service answered.
    struct Answer {
        StudentSession::Text bname, intr, mail, sid, username, xmppip, hksq;
        StudentSession::Id bid, umcid;  // a number that is no id reads as none
        StudentSession::Number isinformation, ismail;
    };
    enum class Kind { StudentV2, Student, Staff };
    template <class Record>
    static Answer answerOf(const std::shared_ptr<Record>& record);
    // A login request with the account, the client kind and the device text.
    template <class Request>
    std::shared_ptr<Request> request(const StudentSession::Text& account, const StudentSession::Text& password);
    // Checks an answer (nullopt: none came) and fills the session.
    LoginOutcome finish(const std::optional<Answer>& answer, Kind kind, const StudentSession::Text& password);
    void setDerivedURLs(const StudentSession::Text& base);

    StudentSession& session_;
};
