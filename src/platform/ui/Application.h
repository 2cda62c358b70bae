#pragma once
// The application object: the delegate and its life-cycle calls, the key window, the
// badge, remote-notification registration (a scripted stand-in: a token, a failure, or
// push switched off), local notifications, URL opening (recorded), the status bar, the
// exit hook and the significant-time-change notification (at local midnight and when the
// clock or the zone changes). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Error.h"
#include "platform/ui/Window.h"

namespace ui {

class Application;

inline constexpr const char* kApplicationSignificantTimeChangeNotification =
    "UIApplicationSignificantTimeChangeNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// Notification types (badge 1, sound 2, alert 4).
enum NotificationType : unsigned {
    NotificationTypeNone = 0,
    NotificationTypeBadge = 1 << 0,
    NotificationTypeSound = 1 << 1,
    NotificationTypeAlert = 1 << 2,
};

enum class CalendarUnit { None, Era, Year, Month, Day, Hour, Minute, Week, Weekday };

struct LocalNotification {
    std::optional<fnd::WallTime> fireDate;
    std::string timeZone;  // "" = floating (device zone at fire time)
    CalendarUnit repeatInterval = CalendarUnit::None;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    fnd::Value userInfo;  // absent when none
};

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarAnimation { None, Fade, Slide };
enum class StatusBarStyleKind { Default, LightContent };

class ApplicationDelegate : public virtual Object {
public:
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::Value& /*options*/) { return true; }
    virtual void applicationDidRegisterUserNotificationSettings(Application&, unsigned /*types*/) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                             const std::vector<std::uint8_t>&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const Error&) {}
    virtual void applicationDidReceiveRemoteNotification(Application&, const fnd::Value&) {}
    virtual void applicationDidReceiveLocalNotification(Application&, const LocalNotification&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationSignificantTimeChange(Application&) {}
    // The delegate's window (the storyboard's window is put here at launch).
    virtual std::shared_ptr<Window> window() { return window_; }
    virtual void setWindow(std::shared_ptr<Window> w) { window_ = std::move(w); }

private:
    std::shared_ptr<Window> window_;
};

// How remote-notification registration ends (set by tests or the device layer).
struct PushScript {
    enum class Outcome { Token, Failure, Off };
    Outcome outcome = Outcome::Off;
    std::vector<std::uint8_t> token;
    Error error{"NSCocoaErrorDomain", 3010, "remote notifications are not supported"};
};

class Application : public virtual Object {
public:
    static Application& sharedApplication();
    // Forgets delegate, windows, badge, notifications, records and scripts (tests).
    static void reset();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

    // The launch: makes the delegate's window from the storyboard's initial scene when
    // a storyboard name is given, then calls didFinishLaunching with the options.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& storyboard = {},
                const fnd::Value& options = {});
    // The program's application loop: launch, then run the main run loop until stop().
    int run(std::shared_ptr<ApplicationDelegate> delegate, const std::string& storyboard);
    void stop();
    bool isRunning() const { return running_; }  // inside run()'s loop, launch done

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& w);
    std::vector<std::shared_ptr<Window>> windows() const;

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n);
    // Every value the badge was set to, in order.
    const std::vector<int>& badgeHistory() const { return badgeHistory_; }

    // Remote notifications. registerUserNotificationSettings answers the delegate on the
    // next run-loop turn; registerForRemoteNotifications (and the older typed form) then
    // ends as the script says: token → did-register, failure → did-fail, off → did-fail.
    bool supportsUserNotificationSettings() const { return supportsSettings_; }
    void setSupportsUserNotificationSettings(bool s) { supportsSettings_ = s; }
    void registerUserNotificationSettings(unsigned types);
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(unsigned types);
    bool isRegisteredForRemoteNotifications() const;
    unsigned enabledRemoteNotificationTypes() const;
    void setPushScript(PushScript s) { push_ = std::move(s); }
    const PushScript& pushScript() const { return push_; }
    int remoteRegistrationCount() const { return remoteRegistrations_; }
    // A push arrives (tests): the delegate's did-receive.
    void deliverRemoteNotification(const fnd::Value& userInfo);

    // Local notifications.
    void scheduleLocalNotification(const LocalNotification& n);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return local_; }
    void cancelAllLocalNotifications();
    void presentLocalNotificationNow(const LocalNotification& n);

    // Opening URLs: recorded; only the schemes the system uses open (http, https,
    // itms-apps, tel, telprompt, sms, mailto). Returns whether it opened. A number to dial
    // ("tel:", "telprompt:") is shown in an alert whose button copies it to the pasteboard.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation a);
    StatusBarStyleKind statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyleKind s) { statusBarStyle_ = s; }
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkIndicator_ = v; }

    // Ending the process: runs the exit handler (default: std::exit).
    void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }
    void exitProcess(int status);

    // Asks whichever view is first responder to resign (ends editing anywhere).
    bool resignFirstResponderAnywhere();

    // Life cycle, as the system would drive it (tests and the program's signal handling).
    ApplicationState applicationState() const { return state_; }
    void enterBackground();
    void enterForeground();
    void terminate();

    // Re-arms the midnight timer and the clock-change observer (after a clock is
    // installed). Called by launch; tests call it after installing a manual clock.
    void watchSignificantTimeChanges();

private:
    Application();
    void postSignificantTimeChange();
    void armMidnight();
    void finishRemoteRegistration();

    std::shared_ptr<ApplicationDelegate> delegate_;
    Weak<Window> keyWindow_;
    std::vector<Weak<Window>> windows_;
    int badge_ = 0;
    std::vector<int> badgeHistory_;
    bool supportsSettings_ = true;
    PushScript push_;
    bool registeredRemote_ = false;
    unsigned remoteTypes_ = 0;
    int remoteRegistrations_ = 0;
    std::vector<LocalNotification> local_;
    std::vector<std::string> opened_;
    bool statusBarHidden_ = false;
    StatusBarStyleKind statusBarStyle_ = StatusBarStyleKind::Default;
    bool networkIndicator_ = false;
    std::function<void(int)> exitHandler_;
    ApplicationState state_ = ApplicationState::Active;
    fnd::TimerToken midnight_;
    fnd::ObserverToken clockObserver_;
    bool running_ = false;

    friend class Window;
};

}  // namespace ui
