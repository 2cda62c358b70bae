// The free classroom search: its strip, the six periods and the operation each asks, the
// room text (typed and not yet confirmed included), the overlay over the view during the
// call, and the list after every answer.
#include "CollegeListsTestSupport.h"
#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableCell.h"

using collegetest::newsList;
using testsupport::Answer;

namespace {

// Each test starts on a newly pushed screen. The usual order is to queue an answer with
// enqueueFor(), set the period or the room text, call search(), then read what was sent with
// operationSent() and fieldsSent() and what the table holds with shown().
class ClassroomSearchTest : public collegetest::CollegeListsTest {
protected:
    void SetUp() override {
        CollegeListsTest::SetUp();
        rooms = push(std::make_shared<ClassroomTableViewController>());
    }
    // Takes two taps, as the list has to be opened before one of its rows can be hit. A failed
    // ASSERT here leaves this helper and not the calling test, which runs on with the failure
    // recorded.
    void choose(const std::string& period) {
        ASSERT_TRUE(ui::test::tap(rooms->dropDownView()->vqContentBtn()));
        ASSERT_TRUE(ui::test::tapRow(rooms->dropDownView()->vqListTableView(), {0, static_cast<int>(indexOf(period))}));
    }
    // The position in kPeriods serves both as the row to tap and as the expected aSelectIndex().
    // An entry that is not found gives 99, so a misspelt period does not pass for the first one.
    static std::size_t indexOf(const std::string& period) {
        for (std::size_t i = 0; i < std::size(ClassroomTableViewController::kPeriods); ++i)
            if (period == ClassroomTableViewController::kPeriods[i].entry) return i;
        return 99;
    }
    // Returns whether the tap landed, not whether the search succeeded. The work is run until idle
    // before returning, so an answer has to be queued, or a hook for the waiting call set,
    // beforehand.
    bool search() {
        const bool tapped = ui::test::tap(ui::test::findReachable(rooms->view(), "搜索"));
        ui::test::runUntilIdle();
        return tapped;
    }
    // One string per row, the two labels joined by a bar: a room without a detail text reads
    // "教二210|". A row the table has no cell for reads "?", so it still counts in the comparison.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        auto table = rooms->classroomTableView();
        table->layoutIfNeeded();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->cellForRowAtIndexPath({0, r});
            out.push_back(cell ? cell->textLabel()->text() + "|" + cell->detailTextLabel()->text() : "?");
        }
        return out;
    }

    std::shared_ptr<ClassroomTableViewController> rooms;
};

}  // namespace

TEST_F(ClassroomSearchTest, TheStripHoldsTheFieldThePeriodsAndTheButton) {
    EXPECT_EQ(rooms->title(), "下节自习教室");
    EXPECT_EQ(rooms->headerView()->frame(), (ui::Rect{0, 0, 320, 50}));
    // The strip's three parts stand 5 apart: the field ends at 15 + 135 = 150, the periods run
    // from 155 to 260, and the button from 265 to 305, leaving 15 of the 320 on the right as on
    // the left.
    EXPECT_EQ(rooms->textFields()->frame(), (ui::Rect{15, 5, 135, 40}));
    EXPECT_EQ(rooms->textFields()->placeholder(), "请输入教室");
    EXPECT_EQ(rooms->dropDownView()->frame(), (ui::Rect{155, 5, 105, 40}));
    // The periods sit in the screen's view and not in the strip. As the strip starts at {0, 0},
    // their frame reads the same in either.
    EXPECT_EQ(rooms->dropDownView()->superview(), rooms->view());
    EXPECT_EQ(rooms->dropDownView()->vqContentBtn()->currentTitle(), "下节");
    EXPECT_EQ(rooms->searchButton()->frame(), (ui::Rect{265, 5, 40, 40}));
    EXPECT_EQ(rooms->searchButton()->currentImage()->name, "searchbar_icon_search.png");
    EXPECT_EQ(rooms->classroomTableView()->frame(), (ui::Rect{0, 50, 320, 568 - 20 - 44 - 50}));
}

// The room field's text, its placeholder and its caret stand off the field's rounded left
// edge, and a touch there still starts the typing.
TEST_F(ClassroomSearchTest, TheRoomTextStandsOffTheFieldsEdge) {
    auto field = rooms->textFields();
    EXPECT_EQ(field->textRect().x(), ClassroomTableViewController::kFieldTextInset);
    // The inset is on the left side alone; the text may run to the field's right edge.
    EXPECT_EQ(field->textRect().maxX(), field->bounds().width());
    ASSERT_TRUE(ui::test::tap(field, ui::Point{2, 20}));
    EXPECT_TRUE(field->isFirstResponder());
    ui::test::type(field, "301");
    EXPECT_EQ(field->text(), "301");
    EXPECT_GE(field->caretRect().x(), ClassroomTableViewController::kFieldTextInset);
}

TEST_F(ClassroomSearchTest, EachPeriodAsksItsOperationAndTitlesTheScreen) {
    // The first search, without a choice: the next lesson, all rooms.
    server.enqueueFor(collegetest::kNewsPath, newsList("ClassroomNextlesoon", {}));
    ASSERT_TRUE(search());
    EXPECT_EQ(operationSent(0), "ClassroomNextlesoon");
    // An empty room text is still sent, as a field with nothing after the equals sign.
    EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "jsmc="}));

    // 下节 comes last although the screen starts with it, so choosing it again has to bring back its
    // operation and title after another period.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"全天", "ClassroomDay", "全天自习教室"},       {"上午", "ClassroomMorning", "上午自习教室"},
        {"下午", "ClassroomAfternoon", "下午自习教室"}, {"晚上", "ClassroomNight", "晚上自习教室"},
        {"明天", "ClassroomNextday", "明天自习教室"},   {"下节", "ClassroomNextlesoon", "下节自习教室"},
    };
    for (const auto& [entry, operation, title] : cases) {
        SCOPED_TRACE(entry);
        // Emptied each round, so that request 0 below is this round's and the count shows what
        // choosing alone caused.
        server.clearRequests();
        choose(entry);
        EXPECT_EQ(server.requestCount(), 0u);  // choosing does not search
        EXPECT_EQ(rooms->aSelectIndex(), static_cast<std::int64_t>(indexOf(entry)));
        server.enqueueFor(collegetest::kNewsPath, newsList(operation, {{{"Extend1", "教一301"}}}));
        ASSERT_TRUE(search());
        EXPECT_EQ(operationSent(0), operation);
        EXPECT_EQ(rooms->title(), title);
    }
}

TEST_F(ClassroomSearchTest, TheRoomTextIsTakenWhenTheSearchStartsEvenUnconfirmed) {
    ASSERT_TRUE(ui::test::tap(rooms->textFields()));
    ui::test::type(rooms->textFields(), "301");
    EXPECT_TRUE(rooms->textFields()->isFirstResponder());
    server.enqueueFor(collegetest::kNewsPath, newsList("ClassroomNextlesoon", {}));
    ASSERT_TRUE(search());
    // The tap on the button ended the typing, and the text was taken without any confirming key.
    EXPECT_FALSE(rooms->textFields()->isFirstResponder());
    EXPECT_EQ(rooms->jsmcStr(), "301");
    EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "jsmc=301"}));

    // Beginning to type closes an open period list; opening it ends the typing.
    ASSERT_TRUE(ui::test::tap(rooms->dropDownView()->vqContentBtn()));
    EXPECT_TRUE(rooms->dropDownView()->isShowList());
    ASSERT_TRUE(ui::test::tap(rooms->textFields()));
    EXPECT_FALSE(rooms->dropDownView()->isShowList());
    ASSERT_TRUE(ui::test::tap(rooms->dropDownView()->vqContentBtn()));
    EXPECT_FALSE(rooms->textFields()->isFirstResponder());
}

TEST_F(ClassroomSearchTest, EveryAnswerIsShownUnderTheOverlayOfTheCall) {
    server.enqueueFor(
        collegetest::kNewsPath,
        newsList("ClassroomNextlesoon",
                 {{{"Extend1", "教一101"}, {"Extend2", "第3节（10:00）空闲  120座"}}, {{"Extend1", "教二210"}}}));
    ASSERT_TRUE(search());
    EXPECT_EQ(shown(), (std::vector<std::string>{"教一101|第3节（10:00）空闲  120座", "教二210|"}));
    auto cell = std::dynamic_pointer_cast<CommonTableCell>(rooms->classroomTableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(rooms->classroomTableView()->rectForRowAtIndexPath({0, 1}).height(), 60);

    // No answer: the overlay covers the view while the call waits, then the list is empty.
    bool covered = false, touchable = true;
    // Set before search(), which runs the whole call. Both flags start at the values that fail
    // below, so a hook that never ran would not go unnoticed.
    whileTheCallWaits([&] {
        covered = ui::ProgressHUD::HUDForView(rooms->view()) != nullptr;
        touchable = rooms->view()->isUserInteractionEnabled();
    });
    ASSERT_TRUE(search());
    EXPECT_TRUE(covered);
    EXPECT_FALSE(touchable);
    EXPECT_EQ(ui::ProgressHUD::HUDForView(rooms->view()), nullptr);
    EXPECT_TRUE(rooms->view()->isUserInteractionEnabled());
    // The two rows of the first search are gone too: a call without an answer clears the list and
    // raises no alert.
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(alerts().empty());
}
