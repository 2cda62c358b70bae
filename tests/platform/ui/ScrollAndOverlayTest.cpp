// Scroll views (drags, paging, programmatic scrolls) and the progress overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Display.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Drives scroll views and progress overlays with test helpers and compares the callbacks, offsets
// and overlay state that result. The log turns callbacks into short strings, so comparing one
// vector checks both which callbacks came and in what order. It cuts offsets to whole points, so
// exact positions are read from the view instead. Tests of motion after a finger lifts, and of a
// delayed hide, hold a manual clock, and time passes for them through test::advance.
class ScrollLog : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    void scrollViewDidScroll(ScrollView& s) override {
        // The dragging mark is read from the view during the callback, which tells moves under the
        // finger from those made after it lifts.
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
    // Two steps of 100 points give the two dragging events. Released at 200 with pages 320 wide,
    // the content is nearer to page 1 (320) than to page 0, and the settling move is logged once
    // without the dragging mark.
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
    // The rectangle lies left of the visible span from 640 to 960, so the view has to go back to
    // 0. Without animation the offset can be read at once, with no run to idle.
    sv->scrollRectToVisible(Rect(0, 0, 10, 10), false);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
}

TEST(ScrollViewTest, PullPastTheTopBouncesBackToTheInsetTheDelegateSet) {
    test::UiEnvironment env;
    struct Header : ScrollViewDelegate {
        void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool) override {
            // The inset is set inside the callback for the lifted finger, so the view has to work
            // out its resting place after that callback returns, not before.
            if (s.contentOffset().y <= -65) s.setContentInset(EdgeInsets{60, 0, 0, 0});
        }
    };
    auto header = std::make_shared<Header>();
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize(Size{320, 1000});
    sv->setDelegate(header.get());
    // The pull has to leave the content at -65 or beyond when it ends; otherwise the inset stays
    // zero and the content would rest at 0 instead of -60.
    test::pullDown(sv, 80);
    EXPECT_EQ(sv->contentOffset().y, -60);
}

// A finger that lifts while moving, as a window delivers it: the content decelerates on the
// run loop's timer and the manual clock, and comes to rest inside its edges.
class Deceleration : public ::testing::Test {
protected:
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
    std::shared_ptr<ScrollView> sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));

    void SetUp() override {
        // In a view 400 points high this content can rest anywhere up to 4600, far beyond the
        // reach of the 1500-point flick below, so the edge does not disturb it.
        sv->setContentSize(Size{320, 5000});
        sv->setDelegate(log.get());
        env.window()->addSubview(sv);
    }
    // A drag to `offset`, then the finger lifts with the content moving at `speed`.
    void flick(Point offset, Point speed) {
        sv->beginDragging();
        // The rubber band is applied first, as dragTo is given the final offset: inside the edges
        // the offset is kept, past them it is reduced.
        sv->dragTo(sv->rubberBandedOffset(offset));
        // Cleared before the lift, so the log starts with the end of the drag.
        log->events.clear();
        sv->endDraggingWithVelocity(speed);
    }
    double y() const { return sv->contentOffset().y; }
};

TEST_F(Deceleration, AFlickSlowsDownOnTheClockAndStopsAsThePhonesDoes) {
    flick(Point{0, 100}, Point{0, 1500});
    EXPECT_TRUE(sv->isDecelerating());
    EXPECT_EQ(log->events.front(), "endDrag decelerate");
    EXPECT_FALSE(display::isSettled());
    test::advance(0.1);
    const double early = y();
    EXPECT_GT(early, 200);
    // At 0.998 a millisecond, the first tenth carries about 749 × (1 − 0.998^100), or 136 points,
    // and the second about 111.
    test::advance(0.1);
    EXPECT_LT(y() - early, early - 100);  // slower than in the first tenth
    test::advance(10);
    EXPECT_FALSE(sv->isDecelerating());
    // At the phone's rate (0.998 a millisecond) 1500 points a second carry about 749 points.
    EXPECT_NEAR(y(), 100 + 1500 / (1000 * -std::log(0.998)), 3);
    EXPECT_EQ(log->events.back(), "endDecelerating");
    EXPECT_FALSE(display::isMoving());
}

TEST_F(Deceleration, ContentThrownPastItsEndBouncesBackToTheEdge) {
    sv->setContentSize(Size{320, 800});  // rests at 400 at most
    flick(Point{0, 350}, Point{0, 3000});
    double furthest = 0;
    // Time moves in frames for two seconds because one long step would show only the resting
    // place, not the overshoot that has to be seen in between.
    for (int i = 0; i < 120; ++i) {
        test::advance(1.0 / 60);
        furthest = std::max(furthest, y());
    }
    EXPECT_GT(furthest, 400);
    EXPECT_EQ(y(), 400);
    EXPECT_FALSE(sv->isDecelerating());
}

TEST_F(Deceleration, ReleasedPastTheTopItSpringsBackToTheInsetTheDelegateSet) {
    struct Header : ScrollLog {
        void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool d) override {
            // The base is still called, so this delegate logs as well as setting the inset. flick
            // clears the fixture's own log, not this one, which is why only the last event is
            // checked at the end.
            ScrollLog::scrollViewDidEndDraggingWillDecelerate(s, d);
            if (s.contentOffset().y <= -65) s.setContentInset(EdgeInsets{60, 0, 0, 0});
        }
    };
    auto header = std::make_shared<Header>();
    sv->setDelegate(header.get());
    // The speed is zero, yet the view must still count as decelerating, because content released
    // outside its edges has to travel back.
    flick(Point{0, -300}, Point{0, 0});
    EXPECT_LT(y(), -65);
    EXPECT_GT(y(), -300);  // the rubber band gives less than the pointer moved
    EXPECT_TRUE(sv->isDecelerating());
    test::advance(1);
    EXPECT_EQ(y(), -60);
    EXPECT_EQ(header->events.back(), "endDecelerating");
}

TEST_F(Deceleration, APagingViewTurnsToThePageTheFlickPointsAt) {
    sv->setContentSize(Size{960, 400});
    sv->setPagingEnabled(true);
    struct Case {
        double from, to, speed, page;
    };
    // Offsets are judged against pages of 320. At 100 the nearest page is 0, so only the speed
    // turns it to 320; at 300 the nearest is 320, and the backward flick still gives 0. The last
    // page starts at 960 − 320 = 640, so a flick forward from there has nowhere to go.
    const Case cases[] = {
        {0, 100, 600, 320},    // a flick forward turns the page
        {0, 100, 0, 0},        // let go slowly: the nearest page
        {320, 300, -600, 0},   // a flick back
        {640, 700, 600, 640},  // the last page holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Puts the content back on the starting page without a drag, so a case does not depend on
        // where the one before it ended.
        sv->setContentOffset(Point{c.from, 0});
        flick(Point{c.to, 0}, Point{c.speed, 0});
        test::advance(1);
        EXPECT_EQ(sv->contentOffset().x, c.page);
        EXPECT_FALSE(sv->isDecelerating());
    }
}

TEST_F(Deceleration, AFingerStopsTheMovingContentAndContentAtRestDoesNotMove) {
    flick(Point{0, 100}, Point{0, 1500});
    test::advance(0.1);
    sv->beginDragging();  // the finger comes down on it
    EXPECT_FALSE(sv->isDecelerating());
    const double stopped = y();
    test::advance(1);
    EXPECT_EQ(y(), stopped);
    log->events.clear();
    // Two points a second is too slow to carry on, so the end of the drag is reported without
    // deceleration and no further callback follows.
    sv->endDraggingWithVelocity(Point{0, 2});  // barely moving: no deceleration
    EXPECT_EQ(log->events, std::vector<std::string>{"endDrag"});
    EXPECT_FALSE(sv->isDecelerating());

    sv->setBounces(false);
    // With bouncing off, an offset past the edge is held at the edge instead of being reduced.
    EXPECT_EQ(sv->rubberBandedOffset(Point{0, -50}), (Point{0, 0}));
}

class HudWatcher : public ProgressHUDDelegate {
public:
    int hidden = 0;
    void hudWasHidden(ProgressHUD&) override { ++hidden; }
};

// Hiding by view takes away only the overlay added last, leaving the first in place and showing.
// The first is then hidden through its own delayed call, which ends it without detaching it from
// the view.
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
    // Stops just short of the one-second delay, to show that the overlay does not go early; the
    // next tenth completes it.
    test::advance(0.9);
    EXPECT_TRUE(first->isShowing());
    test::advance(0.1);
    EXPECT_FALSE(first->isShowing());
    EXPECT_EQ(watcher->hidden, 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(first->superview(), screen);  // not marked for removal
    // The first overlay is already hidden but still attached, so it counts as one; the second call
    // finds none left.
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
    // Goes well past the one-second delay, so a hide that was still pending would have run by now.
    test::advance(2);
    EXPECT_TRUE(hud->isShowing());
}

}  // namespace
