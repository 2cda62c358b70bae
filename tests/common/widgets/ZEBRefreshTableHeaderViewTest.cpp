#include "common/widgets/ZEBRefreshTableHeaderView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableView.h"
#include "support/ui/UiDriver.h"

namespace {

using ui::EdgeInsets;
using ui::Point;
using ui::Rect;

// Plays a list screen: forwards the table's scroll callbacks to the header and answers
// the header's questions.
class ListScreen : public ui::ScrollViewDelegate, public ZEBRefreshTableHeaderDelegate {
public:
    explicit ListScreen(bool answersDate = true) : answersDate_(answersDate) {
        table = std::make_shared<ui::TableView>(Rect(0, 0, 320, 480));
        table->setContentSize(ui::Size{320, 1000});
        // As high as the table and ending at y = 0, so it is hidden above the content until the
        // table is pulled down.
        header = std::make_shared<ZEBRefreshTableHeaderView>(Rect(0, -480, 320, 480));
        table->addSubview(header);
        // The qualified name picks the scroll view's setter, which takes the scroll callbacks
        // implemented here.
        table->ui::ScrollView::setDelegate(this);
        header->setDelegate(this);
        // Asks the delegate for the date, so it has to follow the line that sets it.
        header->refreshLastUpdatedDate();
    }

    void scrollViewDidScroll(ui::ScrollView& sv) override { header->zebRefreshScrollViewDidScroll(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override {
        // The header is told as soon as the finger lifts, whether or not the list goes on moving.
        header->zebRefreshScrollViewDidEndDragging(sv);
    }

    void zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView& v) override {
        ++triggers;
        // Keeps the state during the call, which shows that the delegate is told before the header
        // switches to loading.
        stateAtTrigger = v.state();
        loading = true;
    }
    bool zebRefreshTableHeaderDataSourceIsLoading(ZEBRefreshTableHeaderView&) override { return loading; }
    std::optional<fnd::WallTime> zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) override {
        if (!answersDate_) return std::nullopt;
        return fnd::Clock::current().now();
    }

    void finishLoading() {
        // The flag goes down first, so the header finds the screen idle if it asks while closing.
        loading = false;
        header->zebRefreshScrollViewDataSourceDidFinishedLoading(*table);
    }
    // Holds the list pulled down by `distance` (still dragging), in small steps.
    void holdAt(double distance) {
        table->beginDragging();
        // A distance of 65 gives -16.25, -32.5, -48.75 and -65, so the header sees a gradual pull
        // and not one jump.
        for (int i = 1; i <= 4; ++i) table->dragTo(Point{0, -distance * i / 4});
    }
    std::string status() const { return header->statusLabel()->text(); }

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ZEBRefreshTableHeaderView> header;
    bool loading = false;
    int triggers = 0;
    ZEBPullRefreshState stateAtTrigger = ZEBPullRefreshNormal;

private:
    bool answersDate_;
};

class RefreshHeaderTest : public ::testing::Test {
protected:
    ui::test::UiEnvironment env;
    fnd::ScopedManualClock clock;
};

TEST_F(RefreshHeaderTest, LayoutAndLookAtCreation) {
    ZEBRefreshTableHeaderView header(Rect(0, -100, 320, 100));
    EXPECT_EQ(header.state(), ZEBPullRefreshNormal);
    EXPECT_EQ(header.statusLabel()->text(), "下拉刷新...");
    // The date line stays empty until a refresh of the date is asked for.
    EXPECT_EQ(header.lastUpdatedLabel()->text(), "");
    EXPECT_EQ(header.statusLabel()->frame(), Rect(0, 52, 320, 20));
    EXPECT_EQ(header.lastUpdatedLabel()->frame(), Rect(0, 70, 320, 20));
    EXPECT_EQ(header.arrowImage()->frame(), Rect(45, 45, 30, 55));
    // Spinner and arrow share the centre x of 60 (50 + 10 and 45 + 15): the spinner takes the
    // arrow's place, which is hidden during loading.
    EXPECT_EQ(header.activityView()->frame(), Rect(50, 65, 20, 20));
    EXPECT_EQ(header.arrowImage()->image()->name, "blueArrow");
    EXPECT_EQ(header.statusLabel()->textColor(), ui::Color::rgb(119, 119, 119));
    EXPECT_EQ(header.statusLabel()->font(), ui::Font::boldSystemFont(13));
    EXPECT_EQ(header.lastUpdatedLabel()->font(), ui::Font::systemFont(12));
    EXPECT_FALSE(header.activityView()->isAnimating());

    ZEBRefreshTableHeaderView custom(Rect(0, -60, 200, 60), "grayArrow", ui::Color::rgb(1, 2, 3));
    EXPECT_EQ(custom.arrowImage()->image()->name, "grayArrow");
    EXPECT_EQ(custom.lastUpdatedLabel()->textColor(), ui::Color::rgb(1, 2, 3));
}

TEST_F(RefreshHeaderTest, LastUpdatedLineUsesShortDateAndTimeAndIsStored) {
    // Removes a value left by an earlier run, which could otherwise satisfy the check of the
    // stored text.
    fnd::UserDefaults::standard().remove(ZEBRefreshTableHeaderView::kLastRefreshKey);
    ListScreen screen;
    const std::string when = fnd::DateFormatter::formatStyled(fnd::Clock::current().now(), true, true);
    ASSERT_FALSE(when.empty());
    EXPECT_EQ(screen.header->lastUpdatedLabel()->text(), "最后更新: " + when);
    // The key is spelled out here, unlike above, so that renaming the constant's value, which
    // would orphan text already stored, fails the test.
    EXPECT_EQ(fnd::UserDefaults::standard().string("ZEBRefreshTableView_LastRefresh"), "最后更新: " + when);

    // A delegate without a date clears the line (and leaves the stored one).
    ListScreen silent(false);
    EXPECT_EQ(silent.header->lastUpdatedLabel()->text(), "");
    EXPECT_EQ(fnd::UserDefaults::standard().string("ZEBRefreshTableView_LastRefresh"), "最后更新: " + when);
}

TEST_F(RefreshHeaderTest, PullAcrossTheTriggerFlipsTheArrowBothWays) {
    ListScreen screen;
    screen.holdAt(65);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);  // exactly 65 is not past it
    EXPECT_EQ(screen.status(), "下拉刷新...");

    ui::View::clearAnimationLog();
    // The change to pulling needs more than 65, and the way back needs less than 65. At exactly 65
    // the state stays as it was, so it does not flicker at the boundary.
    screen.table->dragTo(Point{0, -66});
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshPulling);
    EXPECT_EQ(screen.status(), "松开后刷新...");
    EXPECT_NEAR(std::fabs(screen.header->arrowImage()->transform().angle()), M_PI, 1e-9);
    ASSERT_EQ(ui::View::animationLog().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::View::animationLog()[0].duration, 0.18);

    screen.table->dragTo(Point{0, -65});  // still pulled: only a pull smaller than 65 goes back
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshPulling);

    ui::View::clearAnimationLog();
    screen.table->dragTo(Point{0, -40});
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);
    EXPECT_EQ(screen.status(), "下拉刷新...");
    EXPECT_TRUE(screen.header->arrowImage()->transform().isIdentity());
    ASSERT_EQ(ui::View::animationLog().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::View::animationLog()[0].duration, 0.18);

    // Released at 40, short of the trigger, so the list springs back and nothing loads.
    screen.table->endDragging(false);
    EXPECT_EQ(screen.triggers, 0);
    EXPECT_EQ(screen.table->contentOffset(), Point{});
}

TEST_F(RefreshHeaderTest, ReleaseAtTheTriggerRefreshesAndKeepsTheHeaderOpenUntilFinished) {
    ListScreen screen;
    // Different values on the other sides show that opening and closing change only the top inset.
    screen.table->setContentInset(EdgeInsets{0, 3, 7, 5});
    ui::View::clearAnimationLog();
    ui::test::pullDown(screen.table, 65);  // exactly 65: the text never changed, yet it triggers

    EXPECT_EQ(screen.triggers, 1);
    EXPECT_EQ(screen.stateAtTrigger, ZEBPullRefreshNormal);  // told before the loading state
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshLoading);
    EXPECT_EQ(screen.status(), "正在载入...");
    EXPECT_TRUE(screen.header->activityView()->isAnimating());
    EXPECT_TRUE(screen.header->arrowImage()->isHidden());
    EXPECT_EQ(screen.table->contentInset(), (EdgeInsets{60, 3, 7, 5}));
    EXPECT_EQ(screen.table->contentOffset(), (Point{0, -60}));  // came to rest on the open header
    ASSERT_FALSE(ui::View::animationLog().empty());
    EXPECT_DOUBLE_EQ(ui::View::animationLog().front().duration, 0.2);

    // While loading, the inset follows the list: gone when scrolled up, back up to 60.
    screen.table->setContentOffset(Point{0, 20});
    EXPECT_EQ(screen.table->contentInset().top, 0);
    screen.table->setContentOffset(Point{0, -30});
    EXPECT_EQ(screen.table->contentInset().top, 30);
    screen.table->setContentOffset(Point{0, -90});
    EXPECT_EQ(screen.table->contentInset().top, 60);

    // A second pull while loading neither changes the state nor triggers again.
    ui::test::pullDown(screen.table, 100);
    EXPECT_EQ(screen.triggers, 1);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshLoading);

    ui::View::clearAnimationLog();
    // Moves the time on, so the date checked at the end can match only if it was asked for again
    // at the finish.
    clock->advance(300);
    screen.finishLoading();
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);
    EXPECT_EQ(screen.status(), "下拉刷新...");
    EXPECT_FALSE(screen.header->arrowImage()->isHidden());
    EXPECT_FALSE(screen.header->activityView()->isAnimating());
    EXPECT_EQ(screen.table->contentInset(), (EdgeInsets{0, 3, 7, 5}));
    // Back from loading the arrow is not turned: the only animation is the 0.3 s close.
    ASSERT_EQ(ui::View::animationLog().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::View::animationLog()[0].duration, 0.3);
    const std::string when = fnd::DateFormatter::formatStyled(fnd::Clock::current().now(), true, true);
    EXPECT_EQ(screen.header->lastUpdatedLabel()->text(), "最后更新: " + when);
}

TEST_F(RefreshHeaderTest, NothingHappensWhileTheScreenIsLoadingOrBelowTheTrigger) {
    ListScreen screen;
    // Set without telling the header, as when a screen loads for its own reasons. The header's
    // state is still normal, but the delegate's answer alone blocks both the change to pulling and
    // the trigger.
    screen.loading = true;
    screen.holdAt(120);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);
    screen.table->endDragging(false);
    EXPECT_EQ(screen.triggers, 0);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);

    screen.loading = false;
    // One point short of the release limit, which includes 65 itself.
    ui::test::pullDown(screen.table, 64);
    EXPECT_EQ(screen.triggers, 0);
    EXPECT_EQ(screen.table->contentInset().top, 0);
}

TEST_F(RefreshHeaderTest, WithoutDelegateAReleaseLoadsUntilToldToFinish) {
    ListScreen screen;
    // Removed after the screen has filled in the date, so the empty line at the end shows that
    // finishing without a delegate clears it.
    screen.header->setDelegate(nullptr);
    ui::test::pullDown(screen.table, 80);
    EXPECT_EQ(screen.triggers, 0);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshLoading);
    // With nobody to ask, the header's own loading state must hold through another pull and
    // release.
    ui::test::pullDown(screen.table, 10);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshLoading);
    screen.header->zebRefreshScrollViewDataSourceDidFinishedLoading(*screen.table);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);
    EXPECT_EQ(screen.header->lastUpdatedLabel()->text(), "");
}

TEST_F(RefreshHeaderTest, LoadingStartedByTheScreenOpensWithoutAskingTheDelegate) {
    ListScreen screen;
    screen.table->setContentInset(EdgeInsets{0, 3, 7, 5});
    screen.table->setContentOffset(Point{0, 0});
    ui::View::clearAnimationLog();
    // The screen starts this itself, so no trigger comes back and its flag stays down. This path
    // differs from a release: the whole inset is replaced, the list is moved to the open header at
    // once, and the animation takes 0.3 where a release begins with 0.2.
    screen.header->refreshLoading(*screen.table);
    EXPECT_EQ(screen.triggers, 0);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshLoading);
    EXPECT_EQ(screen.table->contentInset(), (EdgeInsets{60, 0, 0, 0}));  // side insets are dropped here
    EXPECT_EQ(screen.table->contentOffset(), (Point{0, -60}));
    ASSERT_EQ(ui::View::animationLog().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::View::animationLog()[0].duration, 0.3);
    // The finish works the same for both ways of starting: the top inset closes and the state
    // returns to normal.
    screen.finishLoading();
    EXPECT_EQ(screen.table->contentInset().top, 0);
    EXPECT_EQ(screen.header->state(), ZEBPullRefreshNormal);
}

}  // namespace
