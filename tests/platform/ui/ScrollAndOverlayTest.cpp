// Scroll views (drags, paging, programmatic scrolls) and the progress overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

class ScrollLog : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    void scrollViewDidScroll(ScrollView& s) override {
        events.push_back("scroll " + std::to_string(int(s.contentOffset().x)) + "," +
                         std::to_string(int(s.contentOffset().y)) + (s.isDragging() ? " dragging" : ""));
    }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("beginDrag"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        events.push_back(d ? "endDrag decelerate" : "endDrag");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("endDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("endAnimation"); }
};

TEST(ScrollViewTest, PagedDragReportsEachMoveAndComesToRestOnAPage) {
    test::UiEnvironment env;
    auto log = std::make_shared<ScrollLog>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize(Size{960, 400});
    sv->setPagingEnabled(true);
    sv->setDelegate(log.get());
    test::drag(sv, Point{200, 0}, 2);
    EXPECT_EQ(log->events, (std::vector<std::string>{"beginDrag", "scroll 100,0 dragging", "scroll 200,0 dragging",
                                                     "endDrag decelerate", "scroll 320,0", "endDecelerating"}));
    EXPECT_FALSE(sv->isDragging());
    EXPECT_EQ(sv->contentOffset(), (Point{320, 0}));
}

TEST(ScrollViewTest, AnimatedScrollFromCodeEndsWithoutTheDecelerationCallback) {
    test::UiEnvironment env;
    auto log = std::make_shared<ScrollLog>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize(Size{960, 400});
    sv->setDelegate(log.get());
    sv->setContentOffsetAnimated(Point{640, 0}, true);
    sv->setContentOffsetAnimated(Point{640, 0}, true);  // no move: no callbacks
    test::runUntilIdle();
    EXPECT_EQ(log->events, (std::vector<std::string>{"scroll 640,0", "endAnimation"}));
    sv->scrollRectToVisible(Rect(0, 0, 10, 10), false);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
}

TEST(ScrollViewTest, PullPastTheTopBouncesBackToTheInsetTheDelegateSet) {
    test::UiEnvironment env;
    struct Header : ScrollViewDelegate {
        void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool) override {
            if (s.contentOffset().y <= -65) s.setContentInset(EdgeInsets{60, 0, 0, 0});
        }
    };
    auto header = std::make_shared<Header>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize(Size{320, 1000});
    sv->setDelegate(header.get());
    test::pullDown(sv, 80);
    EXPECT_EQ(sv->contentOffset().y, -60);
}

class HudWatcher : public ProgressHUDDelegate {
public:
    int hidden = 0;
    void hudWasHidden(ProgressHUD&) override { ++hidden; }
};

TEST(ProgressHUDTest, TheLastOverlayOfAViewIsHiddenAndDelayedHideRunsOnTheClock) {
    fnd::ScopedManualClock clock;
    test::UiEnvironment env;
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 480));
    env.window()->addSubview(screen);
    auto first = ProgressHUD::showHUDAddedTo(screen, true);
    auto second = ProgressHUD::showHUDAddedTo(screen, true);
    second->setLabelText("正在登录...");
    EXPECT_EQ(ProgressHUD::HUDForView(screen), second);
    EXPECT_EQ(second->frame(), screen->bounds());

    EXPECT_TRUE(ProgressHUD::hideHUDForView(screen, true));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(ProgressHUD::allHUDsForView(screen), std::vector<std::shared_ptr<ProgressHUD>>{first});
    EXPECT_TRUE(first->isShowing());

    auto watcher = std::make_shared<HudWatcher>();
    first->setDelegate(watcher.get());
    bool completed = false;
    first->setCompletionBlock([&] { completed = true; });
    first->hideAfterDelay(true, 1.0);
    test::advance(0.9);
    EXPECT_TRUE(first->isShowing());
    test::advance(0.1);
    EXPECT_FALSE(first->isShowing());
    EXPECT_EQ(watcher->hidden, 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(first->superview(), screen);  // not marked for removal
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(screen, false), 1);
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(screen, false), 0);
}

TEST(ProgressHUDTest, ShowCancelsAPendingDelayedHide) {
    fnd::ScopedManualClock clock;
    test::UiEnvironment env;
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto hud = ProgressHUD::showHUDAddedTo(screen, false);
    hud->hideAfterDelay(false, 1.0);
    hud->show(false);
    test::advance(2);
    EXPECT_TRUE(hud->isShowing());
}

}  // namespace
