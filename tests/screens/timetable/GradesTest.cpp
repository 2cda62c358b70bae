// The grades screen and its grade row: the store's eight-hour cache, the term numerals and
// buttons (latest first), following the pages, the empty and term-less answers, the overlay
// during the call, the row's card layout and height, and how the screen looks.
#include <set>

#include "TimetableTestSupport.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextMetrics.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/VQMarkCell.h"
#include "support/render/ImageCompare.h"

using testsupport::Answer;
using timetabletest::at;
using timetabletest::kNewsPath;
using timetabletest::publicStruct;
using timetabletest::rowsAnswer;

namespace {

struct Grade {
    std::string code, year, term, name, mark;
    std::string id = "", english = "", kind = "必修", credit = "3", remark = "";
};

std::string gradeRow(const Grade& g) {
    return publicStruct({{"Extend2", g.name},
                         {"Extend3", g.mark},
                         {"Extend4", g.code},
                         {"Extend5", g.year},
                         {"Extend6", g.term},
                         {"Extend7", g.id},
                         {"Extend8", g.english},
                         {"Extend9", g.kind},
                         {"Extend10", g.credit},
                         {"Extend11", g.remark}});
}

Answer gradesAnswer(const std::vector<Grade>& grades) {
    std::string rows;
    for (const auto& g : grades) rows += gradeRow(g);
    return rowsAnswer("GetMyGrades", rows);
}

// Three terms, given out of order as a server may.
const std::vector<Grade> kThreeTerms = {
    {"2013-2014-2", "2013-2014", "2", "线性代数", "78"},
    {"2014-2015-1", "2014-2015", "1", "数据结构", "91", "CS2101", "Data Structures", "必修", "4"},
    {"2013-2014-1", "2013-2014", "1", "高等数学", "92"},
    {"2014-2015-1", "2014-2015", "1", "影视鉴赏", "优秀"},
    {"2013-2014-1", "2013-2014", "1", "大学英语", "85"},
};

class GradesTest : public timetabletest::TimetableTest {
protected:
    void SetUp() override {
        TimetableTest::SetUp();
        nav = std::make_shared<ui::NavigationController>(std::make_shared<NormalBaseViewController>());
        ui.show(nav);
        ui::test::runUntilIdle();
    }

    // Pushes a new grades screen, as the hub does, and lets it load.
    std::shared_ptr<MarkViewController> open() {
        if (marks) nav->popViewControllerAnimated(false);
        marks = std::make_shared<MarkViewController>();
        marks->setTitle("成绩单");
        marks->setHidesBottomBarWhenPushed(true);
        nav->pushViewControllerAnimated(marks, false);
        ui::test::runUntilIdle();
        return marks;
    }

    std::vector<std::string> stored(const char* column) {
        std::vector<std::string> out;
        for (const auto& row : store().selectFromTable(MarkViewController::kTable))
            out.push_back(row.at(column).textOr());
        return out;
    }
    // The button titles from left to right, and which of them is selected.
    std::vector<std::string> buttons() {
        std::vector<std::shared_ptr<ui::Button>> all;
        for (std::size_t i = 0; auto b = marks->termButton(i); ++i) all.push_back(b);
        std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a->frame().x() < b->frame().x(); });
        std::vector<std::string> out;
        for (const auto& b : all) out.push_back(b->currentTitle() + (b->isSelected() ? "*" : ""));
        return out;
    }
    // The course names of a page, from its table.
    std::vector<std::string> page(std::size_t p) {
        auto table = marks->pageTable(p);
        std::vector<std::string> out;
        for (int r = 1; r < table->numberOfRowsInSection(0); ++r) {
            table->scrollToRowAtIndexPath({0, r}, ui::TableViewScrollPosition::None, false);
            auto cell = std::dynamic_pointer_cast<VQMarkCell>(table->cellForRowAtIndexPath({0, r}));
            out.push_back(cell ? cell->courseNameLabel()->text() : "?");
        }
        return out;
    }
    std::shared_ptr<ui::ProgressHUD> overlay() const { return ui::ProgressHUD::HUDForView(marks->view()); }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<MarkViewController> marks;
};

}  // namespace

TEST(TermNumeralTest, TermsAreCountedInChineseNumeralsPastTwenty) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "一"},    {2, "三"},      {9, "十"},    {10, "十一"},   {15, "十六"},
        {19, "二十"}, {20, "二十一"}, {29, "三十"}, {41, "四十二"}, {98, "九十九"},
    };
    for (const auto& [index, numeral] : cases) EXPECT_EQ(MarkViewController::termNumeral(index), numeral) << index;
}

TEST_F(GradesTest, GradesStoredAtEightAreShownUntilFourAndFetchedOneSecondLater) {
    server.enqueueFor(kNewsPath, gradesAnswer(kThreeTerms));
    open();
    EXPECT_EQ(requestsTo("GetMyGrades"), 1u);
    EXPECT_EQ(stored("courseTime"), std::vector<std::string>(5, "2026-03-02 08:00:00"));

    clock->setNow(at("2026-03-02 16:00:00"));
    open();
    EXPECT_EQ(requestsTo("GetMyGrades"), 1u);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"三*", "二", "一"}));

    server.enqueueFor(kNewsPath, gradesAnswer({{"2015-2016-1", "2015-2016", "1", "操作系统", "88"}}));
    clock->setNow(at("2026-03-02 16:00:01"));
    open();
    EXPECT_EQ(requestsTo("GetMyGrades"), 2u);
    EXPECT_EQ(stored("courseName"), std::vector<std::string>{"操作系统"});
    EXPECT_EQ(stored("courseTime"), std::vector<std::string>{"2026-03-02 16:00:01"});
    EXPECT_EQ(buttons(), std::vector<std::string>{"一*"});
}

TEST_F(GradesTest, TermCodesGetNumeralsAndTheLatestTermComesFirst) {
    server.enqueueFor(kNewsPath, gradesAnswer(kThreeTerms));
    open();
    // Stored in answer order, each under its term's numeral.
    EXPECT_EQ(stored("courseName"),
              (std::vector<std::string>{"线性代数", "数据结构", "高等数学", "影视鉴赏", "大学英语"}));
    EXPECT_EQ(stored("courseType"), (std::vector<std::string>{"二", "三", "一", "三", "一"}));
    EXPECT_EQ(marks->termCountArray(), (std::vector<std::string>{"2013-2014-1", "2013-2014-2", "2014-2015-1"}));

    EXPECT_EQ(buttons(), (std::vector<std::string>{"三*", "二", "一"}));
    EXPECT_EQ(marks->termButton(2)->tag(), 1113);
    EXPECT_EQ(marks->termButton(2)->frame(), (ui::Rect{0, 0, 320.0 / 3, 48}));
    EXPECT_EQ(page(0), (std::vector<std::string>{"数据结构", "影视鉴赏"}));
    EXPECT_EQ(page(1), std::vector<std::string>{"线性代数"});
    EXPECT_EQ(page(2), (std::vector<std::string>{"高等数学", "大学英语"}));
    EXPECT_EQ(marks->scrollViews()->contentSize().width, 960);

    // The first row of a page names the year and the term of its first grade.
    auto head = marks->pageTable(0)->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(head);
    EXPECT_TRUE(ui::test::findViewWithText(head, "学年:2014-2015年"));
    EXPECT_TRUE(ui::test::findViewWithText(head, "第1学期"));
    EXPECT_EQ(marks->pageTable(0)->rectForRowAtIndexPath({0, 0}).height(), 65);
}

TEST_F(GradesTest, SettlingOnAPageSelectsItsButtonAndTheLineFollowsTheOffset) {
    server.enqueueFor(kNewsPath, gradesAnswer(kThreeTerms));
    open();
    const double slot = 320.0 / 3;
    EXPECT_EQ(marks->notiveLinew()->center(), (ui::Point{slot / 2, 49}));
    EXPECT_EQ(marks->notiveLinew()->frame().size, (ui::Size{slot, 2}));

    // Half-way the line is half-way too; nothing is selected anew until the pager settles.
    auto pager = marks->scrollViews();
    pager->beginDragging();
    pager->dragTo({160, 0});
    EXPECT_EQ(marks->notiveLinew()->center(), (ui::Point{slot / 2 + slot / 2, 49}));
    EXPECT_EQ(buttons(), (std::vector<std::string>{"三*", "二", "一"}));
    pager->endDragging(true, ui::Point{320, 0});
    ui::test::runUntilIdle();
    EXPECT_EQ(marks->notiveLinew()->center(), (ui::Point{slot * 1.5, 49}));
    EXPECT_EQ(buttons(), (std::vector<std::string>{"三", "二*", "一"}));
    EXPECT_EQ(marks->currentIndex(), 1);
    EXPECT_EQ(marks->lastIndex(), 1);

    // Scrolling a page's grades up and down changes nothing.
    ui::test::drag(marks->pageTable(1), {0, 30}, 4, true);
    EXPECT_EQ(marks->notiveLinew()->center(), (ui::Point{slot * 1.5, 49}));
    EXPECT_EQ(marks->currentIndex(), 1);

    ui::test::drag(pager, {640, 0}, 4, true);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"三", "二", "一*"}));
}

// However the pager comes to rest, the page shown has its button selected and the line
// under it: a drag that stops on a page without a flick (as the wheel turned one), one held
// at the last page, the offset set from code (at once or animated), and a flick back to the
// first page, whose offset is 0.
TEST_F(GradesTest, ThePagesButtonIsSelectedHoweverThePagerCameToRest) {
    server.enqueueFor(kNewsPath, gradesAnswer(kThreeTerms));
    open();
    auto pager = marks->scrollViews();
    const double slot = 320.0 / 3;
    enum class Move { Drag, FromCode, Animated, Flick };
    struct Case {
        const char* how;
        Move move;
        double to;  // the offset moved to
        std::vector<std::string> buttons;
        double line;  // the line's centre
    };
    const Case cases[] = {
        {"a drag stopped on the next page", Move::Drag, 320, {"三", "二*", "一"}, slot * 1.5},
        {"a drag held at the last page", Move::Drag, 700, {"三", "二", "一*"}, slot * 2.5},
        {"from code, to the first page", Move::FromCode, 0, {"三*", "二", "一"}, slot / 2},
        {"from code, animated", Move::Animated, 320, {"三", "二*", "一"}, slot * 1.5},
        {"a flick back to the first page", Move::Flick, 0, {"三*", "二", "一"}, slot / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        switch (c.move) {
        case Move::Drag: ui::test::drag(pager, {c.to, 0}); break;
        case Move::FromCode: pager->setContentOffset({c.to, 0}); break;
        case Move::Animated: pager->setContentOffsetAnimated({c.to, 0}, true); break;
        case Move::Flick: ui::test::fling(pager, {c.to, 0}); break;
        }
        ui::test::runUntilIdle();
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(marks->notiveLinew()->center(), (ui::Point{c.line, 49}));
    }
}

TEST_F(GradesTest, EmptyAndTermlessAnswers) {
    const std::vector<Grade> termless = {{"", "2014-2015", "1", "没有学期的成绩", "60"}};
    struct Case {
        const char* name;
        bool cached;  // stale grades in the store before
        Answer answer;
        bool alert;  // "提价" / "暂时还没有成绩～"
        std::size_t pages;
    };
    const Case cases[] = {
        {"nothing stored, no answer", false, Answer::closeWithoutAnswer(), false, 0},
        {"nothing stored, an empty answer", false, gradesAnswer({}), false, 0},
        {"nothing stored, no term codes", false, gradesAnswer(termless), true, 0},
        {"stale, no answer", true, Answer::closeWithoutAnswer(), false, 3},
        {"stale, an empty answer", true, gradesAnswer({}), false, 3},
        {"stale, no term codes", true, gradesAnswer(termless), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteTable(MarkViewController::kTable);
        ui::AlertView::clearShownAlerts();
        clock->setNow(fnd::ManualClock::defaultStart());
        if (c.cached) {
            server.enqueueFor(kNewsPath, gradesAnswer(kThreeTerms));
            open();
            clock->setNow(at("2026-03-02 16:00:01"));
        }
        server.enqueueFor(kNewsPath, c.answer);
        open();
        EXPECT_EQ(alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts()[0]->title(), "提价");
            EXPECT_EQ(alerts()[0]->message(), "暂时还没有成绩～");
            ui::test::pressAlertButton("确定");
        }
        EXPECT_EQ(marks->pageTable(0) != nullptr, c.pages > 0);
        EXPECT_EQ(marks->termCountArray().size(), c.pages);
        // Stale grades that were not replaced keep their time, so the next look asks again.
        EXPECT_EQ(stored("courseTime"), std::vector<std::string>(c.cached ? 5 : 0, "2026-03-02 08:00:00"));
    }
}

TEST_F(GradesTest, TheOverlayCoversTheScreenWhileTheCallWaits) {
    // The school says nothing: the call waits until its time-out, under the overlay.
    server.enqueueFor(kNewsPath, Answer::silent());
    std::optional<std::string> duringCall;
    std::function<void()> look = [&] {
        if (server.requestCount() == 0) {
            fnd::mainQueue().async(look);
            return;
        }
        auto hud = marks ? overlay() : nullptr;
        duringCall = hud ? hud->labelText() : "<none>";
        EXPECT_FALSE(marks->view()->isUserInteractionEnabled());
        clock->advance(60);  // past the time-out
    };
    fnd::mainQueue().async(look);
    marks = std::make_shared<MarkViewController>();
    nav->pushViewControllerAnimated(marks, false);
    ui::test::runUntilIdle();
    EXPECT_EQ(duringCall, "加载中…");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(marks->view()->isUserInteractionEnabled());
    EXPECT_TRUE(alerts().empty());
}

// ---- the grade record and row

namespace {

struct CellTexts {
    std::string name = "数据结构", id = "CS2101", english = "Data Structures", credit = "学分:4", kind = "类型:必修",
                mark = "91", remark = "备注:重修";
};

// A row 320 points wide and `height` high, laid out with the texts.
std::shared_ptr<VQMarkCell> laidOut(const CellTexts& t, double height = 160,
                                    std::shared_ptr<VQMarkCell> cell = nullptr) {
    if (!cell) cell = std::make_shared<VQMarkCell>(ui::TableViewCellStyle::Default, "Cell2");
    cell->setFrame({0, 0, 320, height});
    cell->courseName = t.name;
    cell->courseId = t.id;
    cell->enName = t.english;
    cell->courseXueFen = t.credit;
    cell->typeStr = t.kind;
    cell->courseMark = t.mark;
    cell->courseBeiZhu = t.remark;
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
}

}  // namespace

TEST(GradeRowTest, EveryLineInItsPlaceOnTheCard) {
    auto cell = laidOut({});
    EXPECT_EQ(cell->cardView()->frame(), (ui::Rect{5, 5, 310, 150}));
    EXPECT_EQ(cell->cardView()->superview().get(), cell.get());
    EXPECT_EQ(cell->courseNameLabel()->frame(), (ui::Rect{5, 5, 300, 30}));
    EXPECT_EQ(cell->idImageView()->frame(), (ui::Rect{5, 40, 20, 20}));
    EXPECT_EQ(cell->idLabel()->frame(), (ui::Rect{25, 40, 220, 20}));
    EXPECT_EQ(cell->enNameImageView()->frame(), (ui::Rect{5, 65, 20, 20}));
    EXPECT_EQ(cell->enNameLabel()->frame(), (ui::Rect{25, 65, 220, 20}));
    EXPECT_EQ(cell->xueFenImageView()->frame(), (ui::Rect{5, 90, 20, 20}));
    EXPECT_EQ(cell->xueFenLabel()->frame(), (ui::Rect{25, 90, 95, 20}));
    EXPECT_EQ(cell->typeImageView()->frame(), (ui::Rect{125, 90, 20, 20}));
    EXPECT_EQ(cell->typeLabel()->frame(), (ui::Rect{150, 90, 125, 20}));
    EXPECT_EQ(cell->markLabel()->frame(), (ui::Rect{250, 40, 55, 60}));  // 5 short of the card's edge, as the name
    EXPECT_EQ(cell->beizhuLabel()->frame(), (ui::Rect{5, 115, 300, 20}));
    for (const auto& label : {cell->enNameLabel(), cell->beizhuLabel()}) EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(cell->typeImageView()->image()->name, "chenjidan5.png");
    EXPECT_EQ(cell->idImageView()->image()->name, "chenjidan4.png");
    EXPECT_EQ(cell->markLabel()->text(), "91");
    EXPECT_EQ(cell->beizhuLabel()->text(), "备注:重修");
}

TEST(GradeRowTest, LinesWithoutAValueCollapse) {
    // No English name: the credit line moves up by 20; no remark: nothing below it.
    auto cell = laidOut({.english = "", .remark = ""});
    EXPECT_TRUE(cell->enNameLabel()->isHidden());
    EXPECT_TRUE(cell->enNameImageView()->isHidden());
    EXPECT_EQ(cell->enNameLabel()->frame(), ui::Rect{});
    EXPECT_EQ(cell->xueFenLabel()->frame().y(), 70);
    EXPECT_EQ(cell->typeImageView()->frame().y(), 70);
    EXPECT_TRUE(cell->beizhuLabel()->isHidden());
    EXPECT_EQ(cell->beizhuLabel()->frame(), ui::Rect{});

    // The same cell given a grade with both shows them again, and no text of the last one.
    laidOut({.name = "程序设计", .kind = ""}, 160, cell);
    EXPECT_FALSE(cell->enNameLabel()->isHidden());
    EXPECT_EQ(cell->xueFenLabel()->frame().y(), 90);
    EXPECT_EQ(cell->typeLabel()->text(), "");
    EXPECT_FALSE(cell->typeImageView()->isHidden());

    // A name taller than 30 points pushes every line below it down by the difference.
    const std::string longName = "毛泽东思想和中国特色社会主义理论体系概论（含社会实践与专题研讨）";
    const double nameH = VQMarkCell::nameHeight(longName, 300);
    ASSERT_GT(nameH, 30);
    laidOut({.name = longName}, 200, cell);
    EXPECT_EQ(cell->courseNameLabel()->frame().height(), nameH);
    EXPECT_EQ(cell->idLabel()->frame().y(), 40 + nameH - 30);
    EXPECT_EQ(cell->markLabel()->frame().y(), 40 + nameH - 30);
    EXPECT_EQ(cell->beizhuLabel()->frame().y(), 115 + nameH - 30);
}

TEST(GradeRowTest, EveryMarkShowsWholeInItsColumn) {
    // The face: "Helvetica-Bold" up to four characters, the system font from five on; the
    // size: 30 or 24, or the largest half point down to 12 at which the mark fits 55 points,
    // its column less the card's inset.
    struct Case {
        const char* mark;
        const char* face;
        double largest;
    };
    const Case cases[] = {
        {"85", "Helvetica-Bold", 30},
        {"100", "Helvetica-Bold", 30},
        {"85.5", "Helvetica-Bold", 30},
        {"76.50", ui::kSystemFontName, 24},
        {"优秀", "Helvetica-Bold", 30},
        {"不及格", "Helvetica-Bold", 30},
        {"缺考（缓考）", ui::kSystemFontName, 24},
        {"85", "Helvetica-Bold", 30},
    };
    auto cell = laidOut({});  // one cell reused for every mark in turn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        laidOut({.mark = c.mark}, 160, cell);
        const auto& label = *cell->markLabel();
        const ui::Font font = label.font();
        EXPECT_EQ(font.name, c.face);
        EXPECT_LE(font.pointSize, c.largest);
        EXPECT_GE(font.pointSize, 12);
        EXPECT_EQ(label.frame().size, (ui::Size{55, 60}));
        // Nothing is cut: the lines drawn hold the whole mark, each within the column and
        // short of the card's edge.
        std::string drawn;
        for (const auto& line : label.displayedLines()) {
            EXPECT_LE(ui::TextMetrics::widthOf(line, font), 55) << line;
            drawn += line;
        }
        EXPECT_EQ(drawn, c.mark);
        // And no larger size would fit on one line.
        if (font.pointSize < c.largest && font.pointSize > 12) {
            EXPECT_GT(ui::TextMetrics::widthOf(c.mark, ui::Font::named(font.name, font.pointSize + 0.5)), 55);
        }
    }
    // Marks that fit keep their face's full size on one line.
    laidOut({.mark = "85"}, 160, cell);
    EXPECT_EQ(cell->markLabel()->font(), ui::Font::named("Helvetica-Bold", 30));
    EXPECT_EQ(cell->markLabel()->numberOfLines(), 1);
}

TEST(GradeRowTest, RowHeightsFollowTheNameTheEnglishLineAndTheRemark) {
    const std::string longName = "毛泽东思想和中国特色社会主义理论体系概论（含社会实践与专题研讨）";
    const std::string longRemark = "因病缓考，补考成绩按正常考试记载，不影响评优评先与奖学金评定资格";
    const double nameH = VQMarkCell::nameHeight(longName, 300);
    const double remarkH = VQMarkCell::remarkHeight(longRemark, 300);
    ASSERT_GT(remarkH, 20);
    const auto row = [](const std::string& name, const std::string& english, const std::string& remark) {
        return fnd::ValueMap{{"courseName", name}, {"courseEnName", english}, {"coureBeiZhu", remark}};
    };
    const std::pair<fnd::ValueMap, double> cases[] = {
        {row("数据结构", "", ""), 110},
        {row(longName, "", ""), nameH + 80},
        {row("数据结构", "Data Structures", ""), 130},
        {row("数据结构", "", "重修"), 130},
        {row("数据结构", "Data Structures", longRemark), 130 + remarkH},
        {{{"courseName", fnd::Value::null()}}, 110},
    };
    for (const auto& [r, height] : cases)
        EXPECT_EQ(MarkViewController::gradeRowHeight(r, 320), height) << r.at("courseName").debugString();
}

// On the screen, every mark ends at least the card's inset short of its right edge, as
// the other lines of the card do; the words of a grade ("优秀") are the widest.
TEST_F(GradesTest, EveryMarkStopsShortOfTheCardsEdge) {
    server.enqueueFor(kNewsPath, gradesAnswer({
                                     {"2014-2015-1", "2014-2015", "1", "影视鉴赏", "优秀"},
                                     {"2014-2015-1", "2014-2015", "1", "大学物理（上）", "76.50"},
                                     {"2014-2015-1", "2014-2015", "1", "数据结构", "91"},
                                     {"2014-2015-1", "2014-2015", "1", "体育", "不及格"},
                                 }));
    open();
    auto table = marks->pageTable(0);
    ASSERT_TRUE(table);
    std::vector<std::string> seen;
    for (int r = 1; r < table->numberOfRowsInSection(0); ++r) {
        table->scrollToRowAtIndexPath({0, r}, ui::TableViewScrollPosition::None, false);
        auto cell = std::dynamic_pointer_cast<VQMarkCell>(table->cellForRowAtIndexPath({0, r}));
        ASSERT_TRUE(cell);
        const auto& mark = *cell->markLabel();
        seen.push_back(mark.text());
        double widest = 0;
        for (const auto& line : mark.displayedLines())
            widest = std::max(widest, ui::TextMetrics::widthOf(line, mark.font()));
        EXPECT_LE(mark.frame().x() + widest, cell->cardView()->bounds().width() - VQMarkCell::kCardInset)
            << mark.text();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"优秀", "76.50", "91", "不及格"}));
}

TEST_F(GradesTest, TheScreenLooksAsDrawn) {
    server.enqueueFor(
        kNewsPath,
        gradesAnswer({
            {"2014-2015-1", "2014-2015", "1", "数据结构", "91", "CS2101", "Data Structures", "必修", "4"},
            {"2014-2015-1", "2014-2015", "1", "数字逻辑", "65", "CS2104", "Digital Logic", "必修", "3", "补考通过"},
            {"2014-2015-1", "2014-2015", "1", "大学物理（上）", "76.50", "PH2101", "University Physics I", "必修", "4"},
            {"2014-2015-1", "2014-2015", "1", "影视鉴赏", "优秀", "", "", "公选", "2"},
            {"2013-2014-2", "2013-2014", "2", "线性代数", "78"},
            {"2013-2014-1", "2013-2014", "1", "高等数学", "92"},
        }));
    open();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/grades.png", "grades"));
}
