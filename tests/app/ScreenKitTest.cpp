#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/ScreenKit.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "support/ui/UiDriver.h"

namespace {

TEST(ScreenKit, LeadingIntegerIsThePlatformsReadingForEveryKindOfText) {
    struct Case {
        std::optional<std::string> text;
        std::int64_t value;
    };
    const Case cases[] = {
        {std::nullopt, 0},          {"", 0},          {"12|3", 12},
        {"  -7x", -7},              {"\n12", 12},     {"\t\r 40", 40},
        {"abc", 0},                 {"+5", 5},        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screenkit::leadingInteger(c.text), c.value) << c.text.value_or("(none)");
        if (c.text) {
            EXPECT_EQ(screenkit::leadingInteger(*c.text), c.value) << *c.text;
        }
    }
}

TEST(ScreenKit, TheFlagsAreOffWithoutAnApplicationDelegateAndFollowIt) {
    ui::test::UiEnvironment env;
    EXPECT_FALSE(screenkit::online());
    EXPECT_FALSE(screenkit::chatConnected());
    auto app = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(app);
    app->setIsNetConnected(true);
    EXPECT_TRUE(screenkit::online());
    EXPECT_FALSE(screenkit::chatConnected());  // no chat session
    app->setIsNetConnected(false);
    EXPECT_FALSE(screenkit::online());
    ui::Application::sharedApplication().setDelegate(nullptr);
}

TEST(ScreenKit, ABackgroundLoadIsAppliedWhileTheScreenLivesAndDroppedAfter) {
    ui::test::UiEnvironment env;
    for (const bool screenStays : {true, false}) {
        auto screen = std::make_shared<ui::ViewController>();
        std::promise<void> release;
        auto released = release.get_future().share();
        std::atomic<bool> ranOffMain{false};
        int applied = 0;
        // The apply's captures go once the main thread has dealt with the result.
        auto sentinel = std::make_shared<int>(0);
        std::weak_ptr<int> watch = sentinel;
        screenkit::loadInBackground(
            *screen,
            [released, &ranOffMain] {
                ranOffMain = !fnd::RunLoop::isMainThread();
                released.wait();
                return 7;
            },
            [&applied, sentinel = std::move(sentinel)](ui::ViewController&, int value) { applied = value; });
        if (!screenStays) screen.reset();
        release.set_value();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watch.expired(); }, 5.0)) << screenStays;
        EXPECT_TRUE(ranOffMain);
        EXPECT_EQ(applied, screenStays ? 7 : 0);
    }
}

// A screen pushed on a stack, which a tap on back may pop while a call waits.
struct StackFixture {
    StackFixture() {
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        env.show(nav);
        auto pushed = std::make_shared<ui::ViewController>();
        screen = pushed;
        nav->pushViewControllerAnimated(pushed, false);
        ui::test::runUntilIdle();
    }
    ui::test::UiEnvironment env;
    std::shared_ptr<ui::NavigationController> nav;
    std::weak_ptr<ui::ViewController> screen;
};

TEST(ScreenKit, TheBlockingCallKeepsAPoppedScreenUntilItsTurnHasEnded) {
    StackFixture f;
    auto& screen = *f.screen.lock();
    bool overlaid = false;
    const int answer = screenkit::underOverlay(screen, "加载中...", [&] {
        overlaid = ui::ProgressHUD::HUDForView(screen.view()) != nullptr && !screen.view()->isUserInteractionEnabled();
        // The wait turns the run loop, where the student goes back.
        f.nav->popViewControllerAnimated(false);
        ui::test::runUntilIdle();
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(overlaid);
    // The caller may still use the screen after the call.
    ASSERT_FALSE(f.screen.expired());
    EXPECT_TRUE(screen.view()->isUserInteractionEnabled());
    ui::test::runUntilIdle();
    EXPECT_TRUE(f.screen.expired());
}

TEST(ScreenKit, AControlSendsOnceAndOnlyARefusalLetsItSendAgain) {
    ui::test::UiEnvironment env;
    for (const bool accepted : {true, false}) {
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 20});
        bool disabledWhileSending = false;
        const bool sent = screenkit::sendOnce(*button, [&] {
            disabledWhileSending = !button->isEnabled();
            return accepted;
        });
        EXPECT_EQ(sent, accepted);
        EXPECT_TRUE(disabledWhileSending);
        EXPECT_EQ(button->isEnabled(), !accepted) << accepted;
    }
}

TEST(ScreenKit, APullOfflineEitherSaysSoAndClosesOrLoadsFromTheStore) {
    fnd::ScopedManualClock clock;
    for (const auto offline : {screenkit::PullToRefresh::Offline::Banner, screenkit::PullToRefresh::Offline::Load}) {
        ui::test::UiEnvironment env;
        auto screen = std::make_shared<ui::ViewController>();
        env.show(screen);
        auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 400});
        screen->view()->addSubview(table);
        int loads = 0;
        screenkit::PullToRefresh pull(*screen, [&] { ++loads; }, screenkit::PullToRefresh::Trigger::OnRelease, offline);
        pull.attachTo(table);
        pull.zebRefreshTableHeaderDidTriggerRefresh(*pull.header());
        EXPECT_TRUE(pull.isRefreshing());
        ui::test::advance(screenkit::PullToRefresh::kLoadDelay);
        const bool loadsAnyway = offline == screenkit::PullToRefresh::Offline::Load;
        EXPECT_EQ(loads, loadsAnyway ? 1 : 0);
        ui::test::advance(screenkit::PullToRefresh::kOfflineEnd);
        // A load ends the refresh itself; offline without one the header closes by itself.
        EXPECT_EQ(pull.isRefreshing(), loadsAnyway);
        EXPECT_EQ(loads, loadsAnyway ? 1 : 0);
    }
}

}  // namespace
