/*
 * Keeps one application object as the hub between the delegate, the windows and the main run loop.
 * Launching installs the delegate, builds its window if a storyboard is named, arms the
 * time-change watch and then runs the delegate's callbacks; running adds the loop on top.
 * Registration answers are queued on the run loop, so they reach the delegate after the asking
 * call has returned. Life-cycle changes go to the delegate first and then to notification
 * observers. Most of the state is plain fields that reset puts back to their starting values.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Display.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Storyboard.h"

namespace ui {

namespace {

// A computer cannot dial: where the phone would hand the number to its dialler, the number
// is shown with a button that copies it, so the student can call it from a phone.
class DialAlert : public AlertViewDelegate {
public:
    // Serves both as the button's title and as the test for which button was clicked, so the
    // handler does not depend on button order.
    static constexpr const char* kCopy = "复制号码";

    // The number travels as the alert's title, which lets one delegate without state serve any
    // number of alerts.
    static void show(const std::string& number) {
        auto alert = std::make_shared<AlertView>(number, "电脑不能拨号，可复制号码用手机拨打", &shared(), "取消",
                                                 std::vector<std::string>{kCopy});
        alert->show();
    }
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        if (alert.buttonTitleAtIndex(index) == kCopy) Pasteboard::generalPasteboard().setString(alert.title());
    }

private:
    static DialAlert& shared() {
        // The alert holds its delegate weakly, so the delegate has to outlive the call that shows
        // the alert.
        static DialAlert* one = new DialAlert();  // never destroyed, as the application
        return *one;
    }
};

// The number of a "tel:" or "telprompt:" address; nullopt for any other.
std::optional<std::string> dialledNumber(const std::string& url) {
    const auto colon = url.find(':');
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (colon == std::string::npos || (scheme != "tel" && scheme != "telprompt")) return std::nullopt;
    std::string number = url.substr(colon + 1);
    if (number.rfind("//", 0) == 0) number.erase(0, 2);
    return number;
}

}  // namespace

Application::Application() = default;

Application& Application::sharedApplication() {
    // Never destroyed: static destruction order must not reach windows or timers.
    static Application* app = new Application();
    return *app;
}

// The object itself stays the same, so references from sharedApplication() remain valid.
void Application::reset() {
    Application& a = sharedApplication();
    a.delegate_.reset();
    a.keyWindow_.reset();
    a.windows_.clear();
    a.badge_ = 0;
    a.badgeHistory_.clear();
    a.supportsSettings_ = true;
    a.push_ = PushScript{};
    a.registeredRemote_ = false;
    a.remoteTypes_ = 0;
    a.remoteRegistrations_ = 0;
    a.local_.clear();
    a.opened_.clear();
    a.statusBarHidden_ = false;
    a.statusBarStyle_ = StatusBarStyleKind::Default;
    a.networkIndicator_ = false;
    a.exitHandler_ = nullptr;
    a.state_ = ApplicationState::Active;
    // Both callbacks capture the application and would go on posting time changes; after this none
    // are posted until watchSignificantTimeChanges() runs again.
    a.midnight_.cancel();
    a.clockObserver_.reset();
    a.running_ = false;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& storyboard,
                         const fnd::Value& options) {
    delegate_ = std::move(delegate);
    if (!delegate_) return false;
    if (!storyboard.empty()) {
        auto root = Storyboard::storyboardWithName(storyboard)->instantiateInitialViewController();
        auto window = std::make_shared<Window>();
        // Only a weak entry: the delegate's setWindow below is what takes ownership of the window.
        windows_.emplace_back(window.get());
        window->setRootViewController(root);
        delegate_->setWindow(window);
    }
    // Armed before the delegate's own launch code runs. The state is Inactive during
    // didFinishLaunching and Active by the time of didBecomeActive, which is called even when the
    // delegate returned false.
    watchSignificantTimeChanges();
    state_ = ApplicationState::Inactive;
    bool ok = delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    state_ = ApplicationState::Active;
    delegate_->applicationDidBecomeActive(*this);
    return ok;
}

// Returns 1 without entering the loop when the launch fails or the delegate answers false,
// otherwise 0 once stop() ends the loop.
int Application::run(std::shared_ptr<ApplicationDelegate> delegate, const std::string& storyboard) {
    if (!launch(std::move(delegate), storyboard)) return 1;
    running_ = true;
    fnd::RunLoop::main().run();
    running_ = false;
    return 0;
}

void Application::stop() { fnd::RunLoop::main().stop(); }

// Null clears the key window and adds nothing to the list. A window already listed, such as the
// one made at launch, is not added twice.
void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
    // The key window is what a window's frames draw.
    if (keyWindow_.address() != w.get()) display::mark();
    keyWindow_.reset(w.get());
    if (w &&
        std::none_of(windows_.begin(), windows_.end(), [&](const Weak<Window>& x) { return x.address() == w.get(); }))
        windows_.emplace_back(w.get());
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    // Windows that have been destroyed are skipped here, though their weak entries stay in the
    // list.
    for (const auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::setApplicationIconBadgeNumber(int n) {
    badge_ = n;
    badgeHistory_.push_back(n);
}

void Application::registerUserNotificationSettings(unsigned types) {
    remoteTypes_ = types;
    fnd::RunLoop::current().perform([this, types] {
        // The delegate is read when the task runs, so one set after the request still gets the
        // answer.
        if (auto d = delegate_) d->applicationDidRegisterUserNotificationSettings(*this, types);
    });
}

void Application::registerForRemoteNotifications() {
    ++remoteRegistrations_;
    fnd::RunLoop::current().perform([this] { finishRemoteRegistration(); });
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    remoteTypes_ = types;
    registerForRemoteNotifications();
}

// The script is read here, not at the request, so its value on this run-loop turn decides the
// outcome.
void Application::finishRemoteRegistration() {
    auto d = delegate_;
    switch (push_.outcome) {
    case PushScript::Outcome::Token:
        registeredRemote_ = true;
        if (d) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, push_.token);
        break;
    case PushScript::Outcome::Failure:
        registeredRemote_ = false;
        if (d) d->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, push_.error);
        break;
    case PushScript::Outcome::Off:
        // Push switched off in the settings: no token and no error arrive.
        registeredRemote_ = false;
        break;
    }
}

bool Application::isRegisteredForRemoteNotifications() const { return registeredRemote_; }

// Types asked for count only after a token has arrived: badge and alert (1 + 4 = 5) read as 0
// until then.
unsigned Application::enabledRemoteNotificationTypes() const { return registeredRemote_ ? remoteTypes_ : 0; }

void Application::deliverRemoteNotification(const fnd::Value& userInfo) {
    if (auto d = delegate_) d->applicationDidReceiveRemoteNotification(*this, userInfo);
}

void Application::scheduleLocalNotification(const LocalNotification& n) { local_.push_back(n); }

void Application::cancelAllLocalNotifications() { local_.clear(); }

void Application::presentLocalNotificationNow(const LocalNotification& n) {
    if (auto d = delegate_) d->applicationDidReceiveLocalNotification(*this, n);
}

bool Application::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* allowed[] = {"http", "https", "itms-apps", "itms", "tel", "telprompt", "sms", "mailto"};
    return std::any_of(std::begin(allowed), std::end(allowed), [&](const char* s) { return scheme == s; });
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    opened_.push_back(url);
    // A dial address without a number is still recorded and reported as opened, but shows no
    // alert.
    if (const auto number = dialledNumber(url); number && !number->empty()) DialAlert::show(*number);
    return true;
}

void Application::setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation) { statusBarHidden_ = hidden; }

// With a handler installed this returns to the caller if the handler does; std::exit never
// returns.
void Application::exitProcess(int status) {
    if (exitHandler_) exitHandler_(status);
    else std::exit(status);
}

// False when no view is first responder, or when that view declines to resign.
bool Application::resignFirstResponderAnywhere() {
    auto fr = View::currentFirstResponder();
    return fr ? fr->resignFirstResponder() : false;
}

// A repeated call does nothing. willResignActive still sees the old state, while
// didEnterBackground already sees Background.
void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    fnd::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
}

// Works only from Background, which is still the state during willEnterForeground; it turns Active
// before the didBecomeActive calls.
void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    fnd::NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification);
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    fnd::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate(*this);
}

void Application::watchSignificantTimeChanges() {
    clockObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        fnd::kClockChangedNotification,
        [this](const fnd::Notification&) {
            postSignificantTimeChange();
            // The pending delay was computed from the old time, so it has to be worked out again.
            armMidnight();
        },
        fnd::Delivery::MainQueue);
    armMidnight();
}

void Application::armMidnight() {
    fnd::WallTime now = fnd::Clock::current().now();
    fnd::DateParts p = fnd::dateParts(now);
    // Stepping the calendar day instead of adding 24 hours stays right on days a clock shift makes
    // 23 or 25 hours long. On the 31st this gives day 32, which fromDateParts has to carry into
    // the next month.
    p.day += 1;
    p.hour = p.minute = p.second = 0;
    fnd::WallTime midnight = fnd::fromDateParts(p);
    double delay = std::chrono::duration<double>(midnight - now).count();
    // Keeps a midnight that is not ahead of now from re-arming with no wait. Normally the delay is
    // positive: at 23:59:30 it is 30 seconds.
    if (delay <= 0) delay = 1;
    midnight_ = fnd::RunLoop::main().performAfterDelay(delay, [this] {
        postSignificantTimeChange();
        // The timer fires once, so each midnight arms the next.
        armMidnight();
    });
}

void Application::postSignificantTimeChange() {
    if (auto d = delegate_) d->applicationSignificantTimeChange(*this);
    fnd::NotificationCenter::defaultCenter().post(kApplicationSignificantTimeChangeNotification);
}

}  // namespace ui
