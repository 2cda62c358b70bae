/*
 * Runs the app delegate against a simulated application and checks what a launch and the events
 * after it leave behind. The fixture registers a probe as the first scene and hands the delegate
 * to launch(), so a test can compare the state when the first view loaded with the state after
 * launch() returned. Push scripts, route changes and background moves are then fed in, and badges,
 * alerts, notifications and the recorded chat calls are read back. The application object, user
 * defaults and terminate handler outlive a single delegate, so tests that loop over cases reset
 * the application and build a new delegate each time.
 */
#include <exception>
#include <filesystem>

#include "app/AccountLogout.h"
#include "app/KTFUncaughtExceptionHandler.h"
#include "common/Global.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "support/app/ShellTestSupport.h"

using shelltest::ShellTest;

namespace {

// The first scene: notes, when its view loads, how far the launch had come.
struct LaunchProbe : ui::ViewController {
    // Copies the values instead of keeping references to their sources, because later launch steps
    // go on to change the same counters; the tests read these copies after launch() has returned.
    void viewDidLoad() override {
        auto app = AppDelegate::sharedAppDelegate();
        // Stays false if the delegate or its reachability object is not there yet, so a true value
        // proves that both existed and that the flag was already set.
        netFlagSet = app && app->reachability() && app->isNetConnected();
        mapStarts = mapkit::MapManager::startCount();
        registrations = ui::Application::sharedApplication().remoteRegistrationCount();
        badges = ui::Application::sharedApplication().badgeHistory().size();
        loaded = true;
    }
    bool loaded = false, netFlagSet = false;
    // The starting values differ from the 0 and 1 the launch test expects, so a probe whose view
    // never loaded cannot pass for a correct count.
    int mapStarts = -1, registrations = -1;
    std::size_t badges = 99;
};

// Serves as a marker: the launch test installs it and later checks that the current handler has a
// different address.
void noTerminate() {}

class AppDelegateTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Starts the test without a delegate; launch() is what hands app over.
        ui::Application::sharedApplication().setDelegate(nullptr);
        probe = std::make_shared<LaunchProbe>();
        // The factory holds its own shared pointer to the probe and returns that same object, so
        // the probe the launch shows is the one the test inspects.
        ui::Storyboard::registerScene(scenes::kStoryboard, "probe", [p = probe] { return p; });
        ui::Storyboard::setInitialScene(scenes::kStoryboard, "probe");
        // The source reads osVersion when it is asked, not now, so a test may assign another
        // version at any point before its launch.
        Global::setSystemVersionSource([this] { return osVersion; });
        // The terminate handler belongs to the whole process and a launch replaces it, so it is
        // kept here for TearDown to put back.
        savedTerminate = std::get_terminate();
    }
    void TearDown() override {
        std::set_terminate(savedTerminate);
        ShellTest::TearDown();
    }

    // Launches whatever app points to at that moment, so a test that wants a fresh delegate
    // assigns app first. The default options stand for a plain start with no push behind it.
    bool launch(const fnd::Value& options = {}) {
        return ui::Application::sharedApplication().launch(app, scenes::kStoryboard, options);
    }
    // Push was registered in an earlier run (the system remembers it).
    static void registeredBefore() {
        // The script has to be in place before the registration that it answers, and the queue is
        // run until idle so the registration is complete before the launch under test begins. The
        // script stays set afterwards, so the caller must replace it.
        auto& a = ui::Application::sharedApplication();
        a.setPushScript({ui::PushScript::Outcome::Token, {0xAB}, {}});
        a.registerForRemoteNotificationTypes(AppDelegate::kAllNotificationTypes);
        ui::test::runUntilIdle();
    }

    std::shared_ptr<LaunchProbe> probe;
    std::terminate_handler savedTerminate = nullptr;
    std::string osVersion = "8.1.2";
};

}  // namespace

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndConnectsNoChat) {
    auto& application = ui::Application::sharedApplication();
    // The first byte, 0x0f, checks that the hex text keeps its leading zero: the three bytes must
    // become "0fa07c", not "fa07c".
    application.setPushScript({ui::PushScript::Outcome::Token, {0x0f, 0xa0, 0x7c}, {}});
    std::set_terminate(noTerminate);
    route->setStatus(net::NetworkStatus::ReachableViaWWAN);
    // Cleared beforehand, so that the true value seen by the probe can only come from the launch
    // reading the reachable route.
    app->setIsNetConnected(false);

    ASSERT_TRUE(launch());

    // The first screen loaded once the window was shown: the map facility had started and
    // the network flag was set, but push registration and the badge came after.
    ASSERT_TRUE(probe->loaded);
    EXPECT_EQ(probe->mapStarts, 1);
    EXPECT_TRUE(probe->netFlagSet);
    EXPECT_EQ(probe->registrations, 0);
    EXPECT_EQ(probe->badges, 0u);
    EXPECT_TRUE(app->mapManager().isStarted());
    EXPECT_EQ(application.keyWindow(), app->window());
    EXPECT_FALSE(application.isStatusBarHidden());
    // An ordinary start sets the badge just once, to zero. The push test below relies on this as
    // its baseline.
    EXPECT_EQ(application.badgeHistory(), std::vector<int>{0});
    EXPECT_NE(std::get_terminate(), &noTerminate);  // the crash report is installed
    EXPECT_TRUE(alerts().empty());

    // Bar looks for every later instance.
    EXPECT_EQ(ui::Toolbar::appearance().backgroundImages.at({ui::BarPosition::Any, ui::BarMetrics::Default})->name,
              "toolbar_bg.png");
    EXPECT_TRUE(ui::SearchBar::appearance().backgroundImage);
    EXPECT_EQ(ui::SegmentedControl::appearance().titleTextAttributes.at(ui::ControlStateSelected).font->name,
              "HelveticaNeue-Bold");

    // The registration completes on later turns: the token reaches the facade as hex text.
    ui::test::runUntilIdle();
    EXPECT_EQ(application.remoteRegistrationCount(), 1);
    EXPECT_EQ(facade->deviceToken(), "0fa07c");
    // Only the presence of the key is checked. It is this entry that lets a later launch tell that
    // a token once arrived, as the push warning test shows.
    EXPECT_EQ(fnd::UserDefaults::standard().object(AppDelegate::kFirstNotiResignKey).text() ? "set" : "unset",
              std::string("set"));
    EXPECT_TRUE(chat->calls.empty());
}

TEST_F(AppDelegateTest, LaunchRemovesTheTemporaryFilesOfInterruptedWrites) {
    const std::string stale[] = {
        fnd::Paths::inDocuments("data.plist.tmp-Ab12Cd"),
        fnd::Paths::inDocuments("Library/secrets.plist.Zx81Qw"),  // as earlier versions named them
        fnd::Paths::preferences() + "/defaults.plist.tmp-000111",
        // A picture of the image cache, named before its rename.
        net::ImageCache::shared().pathForKey("http://school.example/head/1.png") + ".tmp-Qw12Er",
    };
    // Has the same name as one of the stale files but without the extra suffix, so it shows that
    // the cleanup goes by the suffix and spares the finished file.
    const std::string kept = fnd::Paths::inDocuments("Library/secrets.plist");
    // The cache folder may not exist yet, and the stale picture is to be written into it.
    std::filesystem::create_directories(net::ImageCache::shared().folder());
    for (const std::string& path : stale) ASSERT_TRUE(fnd::writeFileAtomically(path, "pw123456", 0600)) << path;
    ASSERT_TRUE(fnd::writeFileAtomically(kept, "whole", 0600));
    ASSERT_TRUE(launch());
    for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The launch leaves this file alone, so the test removes it itself.
    std::filesystem::remove(kept);
}

TEST_F(AppDelegateTest, PushOffWarningOnlyAfterATokenWasOnceReceived) {
    struct Case {
        const char* name;
        std::string os;
        // resignedBefore says whether the stored token key exists, registered whether the system
        // has push switched on. The warning needs the first to be true and the second false, on
        // both system versions.
        bool resignedBefore, registered;
        bool warned;
    };
    const Case cases[] = {
        {"first launch, push off", "8.1.2", false, false, false},
        {"token once, push now off", "8.1.2", true, false, true},
        {"token once, push on", "8.1.2", true, true, false},
        {"older system, push off", "7.1", true, false, true},
        {"older system, push on", "7.1", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case a new application object, so registrations and badges of the previous
        // case do not count. References to the old object must not be used after this, which is
        // why the object is fetched again below.
        ui::Application::reset();
        ui::AlertView::clearShownAlerts();
        osVersion = c.os;
        app = std::make_shared<AppDelegate>();
        if (c.resignedBefore)
            fnd::UserDefaults::standard().set(AppDelegate::kFirstNotiResignKey,
                                              fnd::Value(std::string("FirstNotiResign")));
        else fnd::UserDefaults::standard().remove(AppDelegate::kFirstNotiResignKey);
        // Must come before the next line: registeredBefore() installs a token script of its own,
        // which the empty script then replaces for the launch.
        if (c.registered) registeredBefore();
        ui::Application::sharedApplication().setPushScript({});

        ASSERT_TRUE(launch());
        if (c.warned) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0]->title(), "提醒");
            EXPECT_EQ(alerts()[0]->message(),
                      "您的推送未打开,会收不到学校的通知消息,如果需要,请前往'设置->通知中心'打开推送!");
            EXPECT_EQ(alerts()[0]->buttonTitleAtIndex(0), "确定");
            // Without a delegate the alert only informs; pressing its button triggers no further
            // step.
            EXPECT_FALSE(alerts()[0]->hasDelegate());
        } else {
            EXPECT_TRUE(alerts().empty());
        }
    }
}

TEST_F(AppDelegateTest, FailedPushRegistrationIsAskedAgainOnlyOnce) {
    for (const char* os : {"8.0", "6.1"}) {
        SCOPED_TRACE(os);
        ui::Application::reset();
        osVersion = os;
        app = std::make_shared<AppDelegate>();
        // The script fails the repeated request as well as the first, so a delegate that asked
        // again after each failure would go beyond two.
        ui::Application::sharedApplication().setPushScript({ui::PushScript::Outcome::Failure, {}, {}});
        ASSERT_TRUE(launch());
        ui::test::runUntilIdle();
        // Two is the first request plus one repeat.
        EXPECT_EQ(ui::Application::sharedApplication().remoteRegistrationCount(), 2);
        EXPECT_TRUE(alerts().empty());
    }
}

TEST_F(AppDelegateTest, AStartFromAPushAndAnArrivingPushLeaveTheBadgeAtZero) {
    // The presence of the key marks a start from a push; its payload is an empty map, so the badge
    // change does not depend on the content.
    fnd::ValueMap options{{ui::kApplicationLaunchOptionsRemoteNotificationKey, fnd::Value(fnd::ValueMap{})}};
    ASSERT_TRUE(launch(fnd::Value(options)));
    auto& application = ui::Application::sharedApplication();
    // The first 0 is the one an ordinary launch sets; the push adds the pair 1, 0. The
    // notification delivered below adds the same pair again, which makes five entries.
    EXPECT_EQ(application.badgeHistory(), (std::vector<int>{0, 1, 0}));
    application.deliverRemoteNotification(fnd::Value(fnd::ValueMap{}));
    EXPECT_EQ(application.badgeHistory(), (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, AMapFacilityThatCannotStartIsLoggedAndTheLaunchGoesOn) {
    // Set before the launch, because the facility is started during it.
    mapkit::MapManager::setStartSucceeds(false);
    std::vector<std::string> lines;
    fnd::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(launch());
    // The sink refers to the local vector, so it has to be removed before that vector goes out of
    // scope.
    fnd::Log::setSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "manager start failed!"), lines.end());
    EXPECT_TRUE(probe->loaded);
    EXPECT_EQ(ui::Application::sharedApplication().badgeHistory(), std::vector<int>{0});
}

TEST_F(AppDelegateTest, EveryRouteChangeSetsTheFlagAndAnnouncesIt) {
    ASSERT_TRUE(launch());
    int announced = 0;
    // Registered after the launch, so announcements made during the launch are not counted and the
    // numbers below start from zero.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("XMPPStateChange",
                                                                      [&](const fnd::Notification&) { ++announced; });
    route->setStatus(net::NetworkStatus::NotReachable);
    // A route change reaches the delegate on a later turn, so the queue must run before the flag
    // and the count are read. The direct call further down needs no such turn.
    ui::test::runUntilIdle();
    EXPECT_FALSE(app->isNetConnected());
    EXPECT_EQ(announced, 1);
    route->setStatus(net::NetworkStatus::ReachableViaWWAN);
    ui::test::runUntilIdle();
    EXPECT_TRUE(app->isNetConnected());
    // Follows the kind of route and not just whether one exists: true on WWAN here, false once the
    // route is WiFi, although the network is reachable in both cases.
    EXPECT_TRUE(net::NetworkReachability::IsEnable3G());
    EXPECT_EQ(announced, 2);
    // A look that finds the same state still announces.
    app->updateInterfaceWithReachability(app->reachability());
    EXPECT_EQ(announced, 3);
    route->setStatus(net::NetworkStatus::ReachableViaWiFi);
    ui::test::runUntilIdle();
    EXPECT_FALSE(net::NetworkReachability::IsEnable3G());
}

// The network coming back is the chat's cue to try at once; a route that changes while
// the network stays reachable, or goes, is not.
TEST_F(AppDelegateTest, TheNetworkComingBackIsToldToTheChat) {
    ASSERT_TRUE(launch());
    // The launch may already have told the chat about the network, so the test counts from this
    // value and not from zero.
    const int atLaunch = chat->networkBack;
    route->setStatus(net::NetworkStatus::NotReachable);
    ui::test::runUntilIdle();
    EXPECT_EQ(chat->networkBack, atLaunch);
    route->setStatus(net::NetworkStatus::ReachableViaWWAN);
    ui::test::runUntilIdle();
    EXPECT_EQ(chat->networkBack, atLaunch + 1);
    route->setStatus(net::NetworkStatus::ReachableViaWiFi);
    ui::test::runUntilIdle();
    app->updateInterfaceWithReachability(app->reachability());
    // Neither the move from WWAN to WiFi nor the repeated look at an unchanged state adds to the
    // count; only the step from unreachable to reachable did.
    EXPECT_EQ(chat->networkBack, atLaunch + 1);
    // The cue is counted apart from the recorded calls, so an empty list shows that the delegate
    // itself asked for no connect or teardown.
    EXPECT_TRUE(chat->calls.empty());
}

TEST_F(AppDelegateTest, BackgroundTearsTheStreamDownAndForegroundConnectsOnlyWithAUser) {
    ASSERT_TRUE(launch());
    auto& application = ui::Application::sharedApplication();
    application.enterBackground();
    application.enterForeground();
    EXPECT_EQ(chat->calls, std::vector<std::string>{"teardownStreamQuickly"});  // nobody logged in
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);

    logIn();
    application.enterBackground();
    application.enterForeground();
    // The list still holds the teardown of the first round, so the second round accounts for the
    // last two entries: one teardown and, now that a user exists, one connect.
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"teardownStreamQuickly", "teardownStreamQuickly", "connect"}));
    const auto& badges = application.badgeHistory();
    // Guards the end() - 2 below, which needs at least two entries.
    ASSERT_GE(badges.size(), 2u);
    EXPECT_EQ(std::vector<int>(badges.end() - 2, badges.end()), (std::vector<int>{1, 0}));
}

// Each connect hands the chat the student as the session holds them; the logout hands it
// nobody, after the session that student's work carries has ended.
TEST_F(AppDelegateTest, ConnectHandsTheChatTheStudentAndTheLogoutNobody) {
    logIn();
    facade->setXmppip(std::string("10.0.0.5"));
    ASSERT_TRUE(app->connect());
    ASSERT_EQ(chat->users.size(), 1u);
    ASSERT_TRUE(chat->users[0]);
    // A copy, since the logout appends to the same vector and a reference into it could be left
    // dangling. The copy also keeps the session handle, whose state is checked again afterwards.
    const ChatUser handed = *chat->users[0];
    EXPECT_EQ(handed.umcid, 345);
    EXPECT_EQ(handed.name, "张三");
    EXPECT_EQ(handed.chatHost, "10.0.0.5");
    EXPECT_EQ(handed.schoolBase, server.url("/"));
    EXPECT_TRUE(handed.session.current());

    AccountLogout::run({});
    ASSERT_EQ(chat->users.size(), 2u);
    EXPECT_FALSE(chat->users[1]);
    // The handle copied before the logout now reports that it is no longer current, so work still
    // carrying it can notice that its student has left.
    EXPECT_FALSE(handed.session.current());
}

TEST_F(AppDelegateTest, WithoutAChatSessionNothingCanBeStarted) {
    app->setChatSession(nullptr);
    // With no session to use, connect() reports failure through its return value, and the
    // connection state reads as not connected.
    EXPECT_FALSE(app->connect());
    app->teardownStream();  // safe
    EXPECT_FALSE(app->isXmppConnected());
}

TEST(AppDelegateConvertTime, DigitsOfTheTimeAsANumber) {
    // The separators drop out and the digits 2026 03 02 08 05 09 run together. A number of 14
    // digits lies below 2^53, so a double holds it exactly and equality is a sound check. An empty
    // or absent time gives 0.
    EXPECT_EQ(AppDelegate::convertTime(std::string("2026-03-02 08:05:09")), 20260302080509.0);
    EXPECT_EQ(AppDelegate::convertTime(std::string()), 0.0);
    EXPECT_EQ(AppDelegate::convertTime(std::nullopt), 0.0);
}
