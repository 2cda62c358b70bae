// The application object: launch, push registration, local notifications, URLs, the
// significant-time change, and the storyboard registry.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// The storyboard registry is keyed by this name: scenes registered under it are the ones that
// launch and storyboardWithName find, so the calls below must all pass the same string.
constexpr const char* kBoard = "MainStoryboard";

// Records what the application tells it, in order, and also drives the push chain: the launch
// callback asks for notification settings, the settings callback asks for remote registration, and
// that ends in either a token or a failure. Dropping one request breaks the chain, and the later
// events never come.
class Delegate : public ApplicationDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::uint8_t> token;
    bool rootLoadedAtLaunch = false;
    bool applicationDidFinishLaunchingWithOptions(Application& app, const fnd::Value&) override {
        events.push_back("launch");
        // Sampled before makeKeyAndVisible, because showing the window loads the root view and the
        // flag would then be true whatever launch had done. The window and its root controller
        // must already exist here, as neither pointer is checked.
        rootLoadedAtLaunch = window()->rootViewController()->isViewLoaded();
        window()->makeKeyAndVisible();
        // The three flags combine to 7, which the settings callback gets back and logs as
        // "settings 7".
        app.registerUserNotificationSettings(NotificationTypeBadge | NotificationTypeSound | NotificationTypeAlert);
        return true;
    }
    void applicationDidRegisterUserNotificationSettings(Application& app, unsigned types) override {
        events.push_back("settings " + std::to_string(types));
        // Remote registration waits for the settings answer, which is why "token" can only follow
        // "settings 7" in the log.
        app.registerForRemoteNotifications();
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                     const std::vector<std::uint8_t>& t) override {
        events.push_back("token");
        token = t;
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const Error&) override {
        events.push_back("failed");
    }
    void applicationDidEnterBackground(Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { events.push_back("foreground"); }
};

// The scene's factory only constructs this object, so awoke turns true only if the storyboard
// itself calls awakeFromNib after making it.
class Login : public ViewController {
public:
    bool awoke = false;
    void awakeFromNib() override { awoke = true; }
};

TEST(ApplicationTest, LaunchMakesTheStoryboardWindowAndPushEndsAsScripted) {
    test::UiEnvironment env;
    Storyboard::registerScene(kBoard, "login", [] { return std::make_shared<Login>(); });
    Storyboard::setInitialScene(kBoard, "login");
    auto& app = Application::sharedApplication();
    // Set before launch, since launch starts the chain that ends in remote registration and takes
    // its outcome from this script.
    app.setPushScript(PushScript{PushScript::Outcome::Token, {0xab, 0x01}, {}});
    auto delegate = std::make_shared<Delegate>();
    EXPECT_TRUE(app.launch(delegate, kBoard));
    EXPECT_FALSE(delegate->rootLoadedAtLaunch);  // it loads when the window shows
    auto login = std::dynamic_pointer_cast<Login>(delegate->window()->rootViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->awoke);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->storyboard()->name(), "MainStoryboard");
    // Launch has already returned; pending work is run first so that the settings and token
    // callbacks have arrived before the log is compared.
    test::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launch", "settings 7", "token"}));
    EXPECT_EQ(delegate->token, (std::vector<std::uint8_t>{0xab, 0x01}));
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());

    // Push switched off: no token, not registered; a failure reaches the delegate.
    app.setPushScript(PushScript{});
    app.registerForRemoteNotifications();
    test::runUntilIdle();
    EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 0u);
    app.setPushScript(PushScript{PushScript::Outcome::Failure, {}, {}});
    app.registerForRemoteNotificationTypes(7);
    test::runUntilIdle();
    // Only the newest event is compared, so the launch, settings and token entries from above may
    // stay in the log.
    EXPECT_EQ(delegate->events.back(), "failed");

    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(delegate->events.back(), "foreground");
    // An unknown identifier yields null, while the board itself must still be registered because
    // its pointer is used unchecked. The reset therefore has to come after this line.
    EXPECT_EQ(Storyboard::storyboardWithName(kBoard)->instantiateViewControllerWithIdentifier("nope"), nullptr);
    Storyboard::resetRegistry();
}

TEST(ApplicationTest, LocalNotificationsBadgeAndURLs) {
    test::UiEnvironment env;
    auto& app = Application::sharedApplication();
    LocalNotification n;
    n.alertBody = "hello";
    n.repeatInterval = CalendarUnit::Day;
    n.soundName = kLocalNotificationDefaultSoundName;
    app.scheduleLocalNotification(n);
    ASSERT_EQ(app.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(app.scheduledLocalNotifications()[0].repeatInterval, CalendarUnit::Day);
    app.cancelAllLocalNotifications();
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());

    app.setApplicationIconBadgeNumber(1);
    app.setApplicationIconBadgeNumber(0);
    // Each set is kept in the history, the return to 0 included, so clearing the badge can be told
    // apart from never having set it.
    EXPECT_EQ(app.badgeHistory(), (std::vector<int>{1, 0}));

    EXPECT_TRUE(app.openURL("telprompt://01012345678"));
    EXPECT_TRUE(app.openURL("https://store.example/us/app/id1"));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    EXPECT_FALSE(app.openURL("javascript:alert(1)"));
    // Only the two accepted URLs are recorded; the file and script schemes are refused and leave
    // no entry.
    EXPECT_EQ(app.openedURLs().size(), 2u);

    // Starts at -1 so that an exit status of 0 shows the handler really ran.
    int exitStatus = -1;
    app.setExitHandler([&](int s) { exitStatus = s; });
    app.exitProcess(0);
    EXPECT_EQ(exitStatus, 0);
}

TEST(ApplicationTest, SignificantTimeChangeAtLocalMidnightAndOnClockChanges) {
    // 2026-03-02 08:00 in Shanghai; midnight is 16 hours away.
    fnd::ScopedManualClock clock;
    // Created after the manual clock, so the environment starts on manual time and, being
    // destroyed in reverse order, is gone before the clock is.
    test::UiEnvironment env;
    auto& app = Application::sharedApplication();
    app.watchSignificantTimeChanges();
    int changes = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(kApplicationSignificantTimeChangeNotification,
                                                                      [&](const fnd::Notification&) { ++changes; });
    // 57,599 seconds after 08:00 it is 23:59:59, one second short of midnight, so nothing may fire
    // yet.
    test::advance(16 * 3600 - 1);
    EXPECT_EQ(changes, 0);
    test::advance(1);
    EXPECT_EQ(changes, 1);
    // A second midnight without another call to watch shows that the watcher arms itself again
    // after it fires.
    test::advance(24 * 3600);
    EXPECT_EQ(changes, 2);
    clock->setTimeZone("Europe/Berlin");
    test::runUntilIdle();
    EXPECT_EQ(changes, 3);
    // Re-armed for Berlin's midnight (it is 2026-03-03 17:00 there now).
    test::advance(7 * 3600 - 1);
    EXPECT_EQ(changes, 3);
    test::advance(1);
    // Only an alarm moved to Berlin's midnight can fire here: after these 7 hours Shanghai's next
    // midnight is still 17 hours away.
    EXPECT_EQ(changes, 4);
}

}  // namespace
