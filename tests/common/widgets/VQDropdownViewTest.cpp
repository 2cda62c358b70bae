/*
 * Drives a drop-down control with simulated taps and checks its frames, title, arrow and delegate
 * calls. Opening makes the control's own frame grow to hold the list, and closing shrinks it
 * again. The fixture passes the frame of a 300-point container to the constructor, and that height
 * limits how far the list may reach. Delegate calls are recorded as text in one vector, so a
 * comparison covers their order as well as their content.
 */
#include "common/widgets/VQDropdownView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/UiDriver.h"

namespace {

using ui::Rect;

// Six rows of 40 points want 240, more than the fixture's container has left, so this list is also
// the one for the cutting test.
const std::vector<std::string> kPeriods = {"下节", "全天", "上午", "下午", "晚上", "明天"};

class Recorder : public VQDropdownViewDelegate {
public:
    void vqDropdownViewSelectedAtListIndex(VQDropdownView& v, std::int64_t index) override {
        // Title and open state are read during the call, which shows what a delegate finds when it
        // is told of a pick.
        calls.push_back("selected " + std::to_string(index) + " shown=" + v.vqContentBtn()->currentTitle() +
                        " open=" + (v.isShowList() ? "yes" : "no"));
    }
    void vqDropdownViewListIsShow(VQDropdownView&, bool show) override { calls.push_back(show ? "show" : "hide"); }
    std::vector<std::string> calls;
};

// Only the required operation.
class PickOnly : public VQDropdownViewDelegate {
public:
    void vqDropdownViewSelectedAtListIndex(VQDropdownView&, std::int64_t index) override { picked = index; }
    // No row has the index -1, so a missing call cannot pass for a pick of row 0.
    std::int64_t picked = -1;
};

class DropdownTest : public ::testing::Test {
protected:
    DropdownTest() {
        container = std::make_shared<ui::View>(Rect(0, 0, 320, 300));
        env.window()->addSubview(container);
        // The container's frame has to be handed over here, as the room for the list is worked out
        // from it.
        dropdown = std::make_shared<VQDropdownView>(Rect(10, 50, 200, 40), container->frame());
        container->addSubview(dropdown);
        dropdown->setDelegate(&recorder);
    }
    double arrowAngle() const { return std::fabs(dropdown->vqRightBtn()->transform().angle()); }

    ui::test::UiEnvironment env;
    std::shared_ptr<ui::View> container;
    std::shared_ptr<VQDropdownView> dropdown;
    Recorder recorder;
};

TEST_F(DropdownTest, LayoutAndDefaults) {
    EXPECT_EQ(dropdown->vqContentView()->frame(), Rect(0, 0, 200, 40));
    EXPECT_EQ(dropdown->vqContentBtn()->frame(), Rect(1, 1, 159, 40));
    // The arrow button is 40 - 2 = 38 points square and ends at 161 + 38 = 199, one point inside
    // the control. The title button ends at 1 + 159 = 160, one point before it.
    EXPECT_EQ(dropdown->vqRightBtn()->frame(), Rect(161, 1, 38, 38));
    EXPECT_EQ(dropdown->vqListTableView()->frame(), Rect());
    EXPECT_EQ(dropdown->vqContentBtn()->currentTitle(), "-");
    EXPECT_EQ(dropdown->vqContentBtn()->titleLabel()->font(), ui::Font::named("Helvetica-Bold", 16));
    EXPECT_EQ(dropdown->vqRightBtn()->currentImage()->name, "down_dark.png");
    EXPECT_EQ(dropdown->vqContentView()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(dropdown->vqListTableView()->backgroundColor(), ui::Color::black());
    EXPECT_FALSE(dropdown->isShowList());

    dropdown->setVqDefaultStr(std::string("下节"));
    EXPECT_EQ(dropdown->vqContentBtn()->currentTitle(), "下节");
    // No value means no change: the title set before stays.
    dropdown->setVqDefaultStr(std::nullopt);
    EXPECT_EQ(dropdown->vqContentBtn()->currentTitle(), "下节");
}

TEST_F(DropdownTest, EitherButtonTogglesTheListAndTurnsTheArrow) {
    dropdown->setVqResourceArray({"上午", "下午"});
    ui::View::clearAnimationLog();
    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    EXPECT_TRUE(dropdown->isShowList());
    // Two rows add 2 * 40 = 80 to the height of 40, and the list starts right below the title at y
    // = 40.
    EXPECT_EQ(dropdown->frame(), Rect(10, 50, 200, 120));
    EXPECT_EQ(dropdown->vqListTableView()->frame(), Rect(0, 40, 200, 80));
    EXPECT_EQ(dropdown->vqListTableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(dropdown->vqListTableView()->rectForRowAtIndexPath({0, 1}).height(), 40);
    EXPECT_NEAR(arrowAngle(), M_PI, 1e-9);
    ASSERT_EQ(ui::View::animationLog().size(), 1u);
    EXPECT_DOUBLE_EQ(ui::View::animationLog()[0].duration, 0.3);

    ASSERT_TRUE(ui::test::tap(dropdown->vqRightBtn()));
    EXPECT_FALSE(dropdown->isShowList());
    EXPECT_EQ(dropdown->frame(), Rect(10, 50, 200, 40));
    EXPECT_EQ(dropdown->vqListTableView()->frame(), Rect());
    // A closed list has an empty frame and no data source, so it gets its rows anew with each
    // opening.
    EXPECT_EQ(dropdown->vqListTableView()->dataSource(), nullptr);
    EXPECT_NEAR(arrowAngle(), 0, 1e-9);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(DropdownTest, ListIsCutToTheRoomLeftInTheContainer) {
    dropdown->setVqResourceArray(kPeriods);
    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    // 300 - 50 - 40 leaves 210 of the 240 points six rows want.
    EXPECT_EQ(dropdown->frame(), Rect(10, 50, 200, 250));
    auto list = dropdown->vqListTableView();
    EXPECT_EQ(list->frame(), Rect(0, 40, 200, 210));
    // The last row is reached by scrolling.
    ui::test::drag(list, ui::Point{0, 30});
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 30}));
    ASSERT_TRUE(ui::test::tapRow(list, {0, 5}));
    EXPECT_EQ(dropdown->vqContentBtn()->currentTitle(), "明天");
}

TEST_F(DropdownTest, PickClosesShowsTheTextThenTellsTheIndex) {
    dropdown->setVqResourceArray(kPeriods);
    dropdown->setVqDefaultStr(std::string("下节"));
    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    auto cell = dropdown->vqListTableView()->cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "下午");
    EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::Gray);
    ASSERT_TRUE(ui::test::tap(cell));

    // The hide call comes first, and by the time the index is told the new title is in place and
    // the list counts as closed.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"show", "hide", "selected 3 shown=下午 open=no"}));
    EXPECT_EQ(dropdown->frame(), Rect(10, 50, 200, 40));
    EXPECT_NEAR(arrowAngle(), 0, 1e-9);

    // A default set after a pick replaces the picked text; the pick has no precedence.
    dropdown->setVqDefaultStr(std::string("全天"));
    EXPECT_EQ(dropdown->vqContentBtn()->currentTitle(), "全天");
}

TEST_F(DropdownTest, ZeroEntriesOpenAnEmptyList) {
    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    // Open is a state of its own and does not depend on visible rows: the flag, the arrow and the
    // show call behave as usual, while the frame grows by 0 * 40.
    EXPECT_TRUE(dropdown->isShowList());
    EXPECT_EQ(dropdown->frame(), Rect(10, 50, 200, 40));
    EXPECT_EQ(dropdown->vqListTableView()->frame().height(), 0);
    EXPECT_EQ(dropdown->vqListTableView()->numberOfRowsInSection(0), 0);
    EXPECT_NEAR(arrowAngle(), M_PI, 1e-9);
    EXPECT_FALSE(ui::test::tapRow(dropdown->vqListTableView(), {0, 0}));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"show"}));
}

TEST_F(DropdownTest, HideDropListClosesOnlyAnOpenList) {
    dropdown->setVqResourceArray(kPeriods);
    // On a closed list this must not act as a toggle: no hide call goes out and the arrow does not
    // turn.
    dropdown->hideDropList();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_NEAR(arrowAngle(), 0, 1e-9);

    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    dropdown->hideDropList();
    EXPECT_FALSE(dropdown->isShowList());
    EXPECT_NEAR(arrowAngle(), 0, 1e-9);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(DropdownTest, AControlBelowTheContainerHeightOpensEmpty) {
    auto low = std::make_shared<VQDropdownView>(Rect(0, 280, 200, 40), container->frame());
    container->addSubview(low);
    low->setVqResourceArray(kPeriods);
    // The room is 300 - 280 - 40 = -20, which counts as zero. The list must not get a negative
    // height, nor the control shrink below its 40 points.
    low->contentBtnClick();
    EXPECT_EQ(low->frame(), Rect(0, 280, 200, 40));
    EXPECT_EQ(low->vqListTableView()->frame().height(), 0);
}

TEST_F(DropdownTest, ListColoursAndADelegateWithoutTheOptionalCall) {
    // Opening and closing must work with a delegate that leaves the show/hide call to its default.
    PickOnly pickOnly;
    dropdown->setDelegate(&pickOnly);
    dropdown->setVqResourceArray(kPeriods);
    dropdown->setVqListTextColor(ui::Color::rgb(255, 0, 0));
    ASSERT_TRUE(ui::test::tap(dropdown->vqContentBtn()));
    // The text colour is applied when a cell is made, so it has to be set before the list opens to
    // reach the first rows.
    auto first = dropdown->vqListTableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->textColor(), ui::Color::rgb(255, 0, 0));
    // Cells already made keep their colour.
    dropdown->setVqListTextColor(ui::Color::rgb(0, 0, 255));
    EXPECT_EQ(first->textLabel()->textColor(), ui::Color::rgb(255, 0, 0));

    ASSERT_TRUE(ui::test::tapRow(dropdown->vqListTableView(), {0, 1}));
    EXPECT_EQ(pickOnly.picked, 1);
    EXPECT_FALSE(dropdown->isShowList());
}

}  // namespace
