#pragma once
// The owner of the student's session: the session's fields (StudentSession, kept in
// "data.plist" across launches), the login (SchoolLogin), the chat link, the alert
// presenter, and one part per service of the school holding that service's blocking calls
// (facade->news().getMark(), facade->registration().Xk_xfyq(), ...). The facade makes its
// parts and holds them to its end; they read the session through it.
//
// Its one alert (the chat's reconnect question) goes through the presenter that the app
// installs; the facade itself shows nothing, and a screen shows its own with the kit
// (screenkit::tell, screenkit::showAlert).
//
// This header names the parts only: a caller includes the header of each part it calls
// (facade/NewsCalls.h, ...), which brings the records that part answers with. It includes
// no record header, and nothing here or there includes a SOAP engine or libxml2 header.
// How a call answers (a Reply<T>) and how one is written: src/facade/README.md.
#include <memory>
#include <optional>
#include <string>

#include "facade/SchoolLogin.h"
#include "facade/StudentSession.h"

class AlertPresenter;
class ChatSessionLink;
class CourseSelectionCalls;
class DeferralCalls;
class EvaluationCalls;
class MainCalls;
class NewsCalls;
class ProjectCalls;
class RegistrationCalls;

class PELXWebServiceHelper : public std::enable_shared_from_this<PELXWebServiceHelper> {
public:
    using Text = StudentSession::Text;
    using Number = StudentSession::Number;
    using Id = StudentSession::Id;
    using Session = StudentSession::Fields;

    static constexpr const char* kSessionFileName = StudentSession::kSessionFileName;
    static constexpr const char* kPasswordSecretName = StudentSession::kPasswordSecretName;
    static constexpr const char* kAutologinYes = StudentSession::kAutologinYes;

    // The shared facade, created on first use.
    static std::shared_ptr<PELXWebServiceHelper> getSingletonInstance();
    // Creates a facade and makes it the shared one, replacing any earlier.
    static std::shared_ptr<PELXWebServiceHelper> alloc();

    // The chat session that reconnect and logout drive (held weakly; set by its owner).
    static void setChatSessionLink(std::weak_ptr<ChatSessionLink> link);
    static std::shared_ptr<ChatSessionLink> chatSessionLink();
    // Who shows the facade's alert (the app's presenter; without one nothing is asked).
    static void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

    ~PELXWebServiceHelper();

    // The session's fields: mcid() / setMcid(...), one pair per field.
#define PELX_SESSION_FORWARDERS(name, Name, Type) \
    Type name() const { return session_.name(); } \
    void set##Name(Type value) { session_.set##Name(std::move(value)); }
    PELX_SESSION_FIELDS(PELX_SESSION_FORWARDERS)
#undef PELX_SESSION_FORWARDERS

    Session session() const { return session_.fields(); }

    // The session file.
    std::string dataFilePath() const { return session_.dataFilePath(); }
    void saveUserData() { session_.save(); }
    bool loadUserData() { return session_.load(); }

    // The login of the version-2 login service, with the account and password the student
    // typed; see SchoolLogin.
    LoginOutcome login(const LoginCredentials& credentials);
    // The same with the saved session's account and password (the automatic login).
    LoginOutcome loginAgain();

    // Asks, through the app's presenter, whether to reconnect the chat session.
    void showXMPPOfflineAlert();
    // The chat is back by itself: the questions still up go away.
    void hideXMPPOfflineAlerts();
    // Closes the chat stream and, with a user id, connects it again.
    void reconnect();
    // Forgets the saved session: the file goes (on the disk when it returns: the next start
    // shows the form), logined false, autologin "NO". The session ends: the tokens taken
    // before are refused from now on.
    void Logout() { session_.forget(); }
    // A token of the session, taken on the main thread by work started for its student
    // (a background load, a receipt, a chat batch). The store's writes of that work take it
    // and refuse it, inside their transaction, once the session has ended (a logout, or
    // another user id), so nothing lands after a logout emptied the store.
    SessionToken sessionToken() const { return session_.token(); }
    // What the app hands the chat at a login and at each connect (see StudentSession).
    std::optional<ChatUser> chatUser() { return session_.chatUser(); }

    // ---- The parts, one per service of the school: each holds that service's calls and reads
    // the session through this facade, which makes them and holds them to its end.
    MainCalls& main() { return *main_; }
    NewsCalls& news() { return *news_; }
    EvaluationCalls& evaluation() { return *evaluation_; }
    RegistrationCalls& registration() { return *registration_; }
    DeferralCalls& deferral() { return *deferral_; }
    ProjectCalls& projects() { return *projects_; }
    CourseSelectionCalls& courseSelection() { return *courseSelection_; }

    // ---- The calls that nothing in the client makes: facade->unreached().getClassInfo(...)
    // with facade/UnreachedCalls.h.
    class Unreached;
    Unreached unreached();

private:
    PELXWebServiceHelper();

    StudentSession session_;
    std::unique_ptr<MainCalls> main_;
    std::unique_ptr<NewsCalls> news_;
    std::unique_ptr<EvaluationCalls> evaluation_;
    std::unique_ptr<RegistrationCalls> registration_;
    std::unique_ptr<DeferralCalls> deferral_;
    std::unique_ptr<ProjectCalls> projects_;
    std::unique_ptr<CourseSelectionCalls> courseSelection_;
};
