/*
 * Keeps the one facade that the whole client shares, and connects it with the chat, the alert
 * presenter and the login. The facade is made on first use or replaced by alloc; the chat's and
 * the network check's callbacks look up the current one each time they run, so they follow a
 * replacement. The chat link and the presenter live beside the facade, under a lock of their own,
 * and so outlast it. Logins are handed to SchoolLogin, which works on this facade's session. At
 * the end, documentOf turns a JSON answer into a document or the reason there is none.
 */
#include "facade/PELXWebServiceHelper.h"

#include <mutex>
#include <utility>

#include "common/Global.h"
#include "facade/AcademicRecords.h"
#include "facade/AlertPresenter.h"
#include "facade/ChatSessionLink.h"
#include "facade/CourseSelectionCalls.h"
#include "facade/DeferralCalls.h"
#include "facade/EvaluationCalls.h"
#include "facade/MainCalls.h"
#include "facade/NewsCalls.h"
#include "facade/ProjectCalls.h"
#include "facade/RegistrationCalls.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "soap/main/PELXMainService.h"

namespace {

// The shared instance; the recursive lock also serialises creation.
struct Shared {
    // Has to be recursive: getSingletonInstance holds it while it calls alloc, which locks it
    // again on the same thread.
    std::recursive_mutex mutex;
    std::shared_ptr<PELXWebServiceHelper> instance;
    // Guards link and presenter only, so reading either does not wait for a facade being made.
    std::mutex linkMutex;
    std::weak_ptr<ChatSessionLink> link;
    std::shared_ptr<AlertPresenter> presenter;
};
Shared& shared() {
    // Built on the first call, which the language makes safe between threads.
    static Shared s;
    return s;
}

// Hands out a copy, so the presenter is called after the lock is released and stays alive for the
// call even if it is replaced meanwhile.
std::shared_ptr<AlertPresenter> presenter() {
    auto& s = shared();
    std::lock_guard lock(s.linkMutex);
    return s.presenter;
}

// What the chat asks of the session, of whichever facade is current when it asks.
class CurrentFacadeHolder final : public ChatSessionHolder {
public:
    // Keeps no pointer to a facade. A callback that comes before there is one creates it.
    void askToReconnect() override { PELXWebServiceHelper::getSingletonInstance()->showXMPPOfflineAlert(); }
    void chatIsBack() override { PELXWebServiceHelper::getSingletonInstance()->hideXMPPOfflineAlerts(); }
    void schoolNoticeArrived() override { PELXWebServiceHelper::getSingletonInstance()->setNewSchoolMsg(1); }
};

}  // namespace

// --- creation ---------------------------------------------------------------------------

std::shared_ptr<PELXWebServiceHelper> PELXWebServiceHelper::getSingletonInstance() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    // alloc stores the new facade in s.instance itself, so its result is not needed here.
    if (!s.instance) alloc();
    return s.instance;
}

std::shared_ptr<PELXWebServiceHelper> PELXWebServiceHelper::alloc() {
    // The constructor is private, which rules out make_shared. The facade must be owned by a
    // shared_ptr all the same, or weak_from_this in showXMPPOfflineAlert would yield nothing.
    std::shared_ptr<PELXWebServiceHelper> made(new PELXWebServiceHelper());
    auto& s = shared();
    {
        std::lock_guard lock(s.mutex);
        // An earlier facade lives on only while somebody else still holds it.
        s.instance = made;
    }
    // The network check reports the route to whichever facade is current.
    Global::setWifiSink([](bool isWifi) { getSingletonInstance()->setIsWifi(isWifi); });
    return made;
}

// session_ is declared before the parts, so it exists when they are made and is destroyed after
// them.
PELXWebServiceHelper::PELXWebServiceHelper()
    : main_(std::make_unique<MainCalls>(*this)),
      news_(std::make_unique<NewsCalls>(*this)),
      evaluation_(std::make_unique<EvaluationCalls>(*this)),
      registration_(std::make_unique<RegistrationCalls>(*this)),
      deferral_(std::make_unique<DeferralCalls>(*this)),
      projects_(std::make_unique<ProjectCalls>(*this)),
      courseSelection_(std::make_unique<CourseSelectionCalls>(*this)) {
    session_.setPELXMainServiceUrl_M(SchoolLogin::mainServiceURL());
}

// Defined here because the header only names the parts, and a unique_ptr can delete its object
// only where the type is complete.
PELXWebServiceHelper::~PELXWebServiceHelper() = default;

void PELXWebServiceHelper::setChatSessionLink(std::weak_ptr<ChatSessionLink> link) {
    // Done before the lock is taken, so the chat's own code does not run under linkMutex. A link
    // that has already expired is stored but gets no holder.
    if (auto chat = link.lock()) chat->setSessionHolder(std::make_shared<CurrentFacadeHolder>());
    auto& s = shared();
    std::lock_guard lock(s.linkMutex);
    s.link = std::move(link);
}

// Null once the chat session is gone or before one was set, so callers have to test it.
std::shared_ptr<ChatSessionLink> PELXWebServiceHelper::chatSessionLink() {
    auto& s = shared();
    std::lock_guard lock(s.linkMutex);
    return s.link.lock();
}

void PELXWebServiceHelper::setAlertPresenter(std::shared_ptr<AlertPresenter> presenter) {
    auto& s = shared();
    std::lock_guard lock(s.linkMutex);
    s.presenter = std::move(presenter);
}

// The parts read the session through the facade.
// clang-format off: the formatter takes the trailing return type for an arrow.
#define PELX_PART_FIELD(name, Name, Type) \
    auto FacadePart::name() const->Type { return facade_.name(); }
// Defines one reader per session field, so a field added to PELX_SESSION_FIELDS is readable by the
// parts at once. No setter is defined for them here.
PELX_SESSION_FIELDS(PELX_PART_FIELD)
#undef PELX_PART_FIELD
// clang-format on

// --- the login --------------------------------------------------------------------------

LoginOutcome PELXWebServiceHelper::login(const LoginCredentials& credentials) {
    return SchoolLogin(session_).studentV2(credentials.account, credentials.password);
}

// Uses the account and password the session holds at this moment and loads nothing itself, so
// loadUserData has to come first after a start.
LoginOutcome PELXWebServiceHelper::loginAgain() {
    return SchoolLogin(session_).studentV2(session_.loginname(), session_.loginpass());
}

// The result refers to this facade and must not outlive it.
PELXWebServiceHelper::Unreached PELXWebServiceHelper::unreached() { return Unreached(*this); }

LoginOutcome PELXWebServiceHelper::Unreached::loginStudent(const LoginCredentials& credentials) {
    return SchoolLogin(facade_.session_).student(credentials.account, credentials.password);
}

LoginOutcome PELXWebServiceHelper::Unreached::loginInstructor(const LoginCredentials& credentials) {
    return SchoolLogin(facade_.session_).staff(credentials.account, credentials.password, SchoolLogin::kInstructorType);
}

LoginOutcome PELXWebServiceHelper::Unreached::loginTeacher(const LoginCredentials& credentials) {
    return SchoolLogin(facade_.session_).staff(credentials.account, credentials.password, SchoolLogin::kTeacherType);
}

// --- what the student is shown ----------------------------------------------------------

void PELXWebServiceHelper::showXMPPOfflineAlert() {
    auto p = presenter();
    if (!p) return;
    // The question may stay up for long. A weak pointer lets the facade go meanwhile, and a late
    // answer then does nothing; the answer goes to the facade that asked, not to the current one.
    std::weak_ptr<PELXWebServiceHelper> weak = weak_from_this();
    p->askToReconnect([weak] {
        if (auto self = weak.lock()) self->reconnect();
    });
}

void PELXWebServiceHelper::hideXMPPOfflineAlerts() {
    if (auto p = presenter()) p->withdrawReconnectQuestions();
}

void PELXWebServiceHelper::reconnect() {
    auto link = chatSessionLink();
    if (!link) return;
    // Without a user id there is nobody to connect as, so the stream is only taken down.
    if (umcid()) link->reconnect();
    else link->teardownStream();
}

// --- small helpers ----------------------------------------------------------------------

std::string PELXWebServiceHelper::Unreached::today() const {
    return fnd::DateFormatter("YYYY-MM-dd").format(fnd::Clock::current().now());
}

std::string PELXWebServiceHelper::Unreached::getServerAddress() const {
    const std::string address = PELXMainService::defaultAddress();
    std::size_t from = 0;
    for (int slash = 0; slash < 2 && from != std::string::npos; ++slash) {
        from = address.find('/', from);
        if (from != std::string::npos) ++from;
    }
    if (from == std::string::npos) return {};
    std::string host = address.substr(from, address.find('/', from) - from);
    return host.substr(0, host.find(':'));
}

// The checks run from the text inwards: an empty text is Unreadable; one that is no JSON, no map,
// or an empty map such as "{}" is NotADocument; a map that ofObject rejects is a refusal with
// kNoResultHeader; and a document that reports failure is a refusal with its own message, or ""
// when it has none.
Reply<ResultDocument> facade_detail::documentOf(const Reply<std::string>& text) {
    return text.then([](const std::string& json) -> Reply<ResultDocument> {
        if (json.empty()) return NoAnswer::Unreadable;
        auto top = fnd::parseJson(json);
        if (!top || !top->isMap() || top->size() == 0) return NoAnswer::NotADocument;
        auto document = ResultDocument::ofObject(std::move(*top));
        if (!document) return Refusal{"", kNoResultHeader};
        if (!document->succeeded()) return Refusal{document->errorMsg().value_or("")};
        return std::move(*document);
    });
}
