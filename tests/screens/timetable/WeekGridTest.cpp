// The week grids and their views: lesson blocks placed and painted from their rows, period
// rows, the weekly caches (age, calendar week, offline), the term calendar, the rows that
// follow its period count, the pinned header and what a block opens.
#include "TimetableTestSupport.h"
#include "app/AccountLogout.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "screens/timetable/PelxCourseUnit.h"
#include "screens/timetable/VQCourseDetailViewController.h"
#include "screens/timetable/WeekScheduleViewController.h"

using testsupport::Answer;
using timetabletest::at;
using timetabletest::course;
using timetabletest::publicStruct;
using timetabletest::rowsAnswer;
using timetabletest::StoredRow;

namespace {

// A calendar row has the XiaoLi_ fields and no Lesson, so it gives no block. Its Week is the week
// of the term, while in a lesson row the same field is the day of the week.
std::string calendar(const std::string& count = "12") {
    return publicStruct({{"XiaoLi_XueNian", "2025-2026-2"},
                         {"Week", "7"},
                         {"XiaoLi_TermStart", "2026-01-19 00:00:00"},
                         {"XiaoLi_Count", count}});
}

// day runs from 1 for Monday to 7. first is the period the lesson starts in and count the number
// of periods it lasts. With an empty room the block shows the name alone.
std::string lesson(const std::string& name, const std::string& day, const std::string& first, const std::string& count,
                   const std::string& room = "教二201") {
    return publicStruct({{"Kcid", "K" + name},
                         {"Lesson", name},
                         {"Week", day},
                         {"Occupancy", first},
                         {"Extend1", count},
                         {"Classroom", room},
                         {"Teacher", "陈明"},
                         {"Bid", "21301"},
                         {"Extend3", "5101"}});
}

class WeekGridTest : public timetabletest::TimetableTest {
protected:
    // Shows a page of the given class and returns it as that class, while grid keeps the same page
    // as the base class for the helpers below. The answer must be queued beforehand, because the
    // first load ends inside. The final layout pass puts the period rows in place.
    template <class Page>
    std::shared_ptr<Page> show() {
        auto page = std::make_shared<Page>();
        grid = page;
        nav = std::make_shared<ui::NavigationController>(page);
        ui.show(nav);
        settle();
        page->tableView()->layoutIfNeeded();
        return page;
    }
    // One of the two pages, made as the tab makes it and shown.
    void showWeek(bool next) {
        // Lets a loop over false and true run the same steps on both pages, although the page
        // class is a template argument.
        if (next) show<NextWeekScheduleViewController>();
        else show<ThisWeekScheduleViewController>();
    }
    // The page shown goes, as with the tab it stood in.
    void closeWeek() {
        // Drops every owner the test has. Between the rounds of a loop this keeps the page of one
        // round from reacting to the clock changes and notifications of the next.
        grid.reset();
        nav.reset();
        ui.window()->setRootViewController(nullptr);
    }
    // Titles of the blocks that were really made, in the order of their rows. Rows that cannot be
    // placed are missing here even though they are cached.
    std::vector<std::string> blocks() {
        std::vector<std::string> out;
        for (const auto& unit : grid->courseUntiArray()) out.push_back(unit->titleLabel()->text());
        return out;
    }
    std::vector<std::string> cached(const char* table) {
        std::vector<std::string> out;
        // Reads every cached row, drawn or not. A calendar row has no lesson name and shows up as
        // an empty string.
        for (const auto& row : store().selectFromTable(table))
            out.push_back(newsRecordFromStored<CourseTableRow>(row.at("content").textOr()).name.value_or(""));
        return out;
    }
    // Writes a cached week directly, with a stamp of the test's choosing: one lesson on Monday in
    // periods 1 and 2. It has no room, so its block shows the bare name.
    void storeWeek(const char* table, const std::string& lessonName, const std::string& time) {
        store().insertContentTableContentTime(
            table, "{\"Lesson\":\"" + lessonName + "\",\"Week\":\"1\",\"Occupancy\":\"1\",\"Extend1\":\"2\"}", time);
    }

    std::shared_ptr<WeekScheduleViewController> grid;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

// ---- the lesson block and the period row

TEST_F(WeekGridTest, ABlockPlacesAndPaintsItselfFromItsLesson) {
    struct Case {
        StoredRow row;
        ui::Rect frame;
        const char* colour;
        const char* text;
    };
    // An absent value leaves Classroom out of the row altogether, so the cases can tell a missing
    // field from a null and from an empty one.
    const auto row = [](const char* week, const char* first, const char* count, fnd::Value room) {
        auto r = course({{"Lesson", "高等数学"}, {"Week", week}, {"Occupancy", first}, {"Extend1", count}});
        if (!room.isAbsent()) r["Classroom"] = room;
        return r;
    };
    // Columns are 43 apart and rows 46, so x = 21 + 43 * (day - 1), y = 2 + 46 * (first - 1) and
    // the height is 46 * count - 4. Day 5, period 9, four periods: x 193, y 370, height 180. An
    // empty room still adds the @, while null or absent leaves it out. Days 6 and 7 use the
    // colours of days 2 and 3.
    const Case cases[] = {
        {row("1", "1", "2", "A101"), {21, 2, 39, 88}, "#DAA653", "高等数学@A101"},
        {row("2", "3", "2", ""), {64, 94, 39, 88}, "#E394AB", "高等数学@"},
        {row("3", "5", "1", fnd::Value::null()), {107, 186, 39, 42}, "#F87389", "高等数学"},
        {row("4", "1", "3", fnd::Value()), {150, 2, 39, 134}, "#7FB4CF", "高等数学"},
        {row("5", "9", "4", "A"), {193, 370, 39, 180}, "#5CAC6D", "高等数学@A"},
        {row("6", "1", "1", "A"), {236, 2, 39, 42}, "#E394AB", "高等数学@A"},
        {row("7", "1", "1", "A"), {279, 2, 39, 42}, "#F87389", "高等数学@A"},
    };
    auto grid = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 600});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto unit = std::make_shared<PelxCourseUnit>();
        grid->addSubview(unit);
        unit->setDataSourse(timetabletest::read(c.row));
        unit->layoutIfNeeded();
        EXPECT_FALSE(unit->isHidden());
        EXPECT_EQ(unit->frame(), c.frame);
        EXPECT_EQ(unit->backgroundColor(), hexStringToColor(c.colour));
        EXPECT_EQ(unit->titleLabel()->backgroundColor(), hexStringToColor(c.colour));
        // The label is inset by 5 at the left, top and right, which leaves 39 - 10 = 29 across,
        // and it reaches down to the block's bottom edge.
        EXPECT_EQ(unit->titleLabel()->frame(), (ui::Rect{5, 5, 29, c.frame.height() - 5}));
        EXPECT_EQ(unit->titleLabel()->text(), c.text);
        EXPECT_EQ(unit->titleLabel()->font(), ui::Font::named("Helvetica-Bold", 9));
        EXPECT_EQ(unit->layer().cornerRadius, 4);
        EXPECT_EQ(unit->layer().borderColor, ui::Color::rgb(221, 228, 220));
    }
    // Rows the grid cannot place show nothing and read nothing out of range.
    for (const auto& [week, count] : {std::pair{"0", "2"}, std::pair{"8", "2"}, std::pair{"x", "2"},
                                      std::pair{"-1", "2"}, std::pair{"3", "0"}, std::pair{"3", "-2"}}) {
        SCOPED_TRACE(std::string(week) + "/" + count);
        // Days outside 1 to 7, a day that is no number and a length below one period are refused.
        // isPlaceable() says so beforehand, and a block given such a row all the same hides
        // itself.
        auto r = row(week, "1", count, "A");
        EXPECT_FALSE(PelxCourseUnit::isPlaceable(timetabletest::read(r)));
        auto unit = std::make_shared<PelxCourseUnit>();
        grid->addSubview(unit);
        unit->setDataSourse(timetabletest::read(r));
        unit->layoutIfNeeded();
        EXPECT_TRUE(unit->isHidden());
    }
}

TEST_F(WeekGridTest, ABlockReportsItsTapToItsDelegateOnly) {
    struct Recorder : PelxCourseUnitDelegate {
        void pelxCourseUnitClicked(PelxCourseUnit& unit) override { tapped.push_back(&unit); }
        std::vector<PelxCourseUnit*> tapped;
    };
    auto recorder = std::make_shared<Recorder>();
    auto root = std::make_shared<ui::ViewController>();
    ui.show(root);
    auto unit = std::make_shared<PelxCourseUnit>();
    root->view()->addSubview(unit);
    // The block needs a valid lesson before it can be tapped, since one that cannot be placed is
    // hidden.
    unit->setDataSourse(
        timetabletest::read(course({{"Lesson", "高等数学"}, {"Week", "2"}, {"Occupancy", "2"}, {"Extend1", "2"}})));
    unit->layoutIfNeeded();
    EXPECT_TRUE(ui::test::tap(unit));  // no delegate: nothing happens
    unit->setDelegate(recorder.get());
    EXPECT_TRUE(ui::test::tap(unit));
    // Exactly one entry: the tap made before there was a delegate is lost and not delivered later.
    EXPECT_EQ(recorder->tapped, std::vector<PelxCourseUnit*>{unit.get()});
}

TEST_F(WeekGridTest, APeriodRowShowsItsNumberAndItsLine) {
    PelxCourseCell cell(ui::TableViewCellStyle::Subtitle, "SimpleIndetifier");
    cell.setFrame({0, 0, 320, 46});
    // Only the line under period 4 has the other colour. Going on to 5 with the same cell shows
    // that the colour is also taken back.
    for (std::int64_t index : {3, 4, 5}) {
        SCOPED_TRACE(index);
        cell.setIndex(index);
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.headLabel()->text(), std::to_string(index));
        EXPECT_EQ(cell.headLabel()->frame(), (ui::Rect{0, 0, 19, 46}));
        EXPECT_EQ(cell.headLabel()->backgroundColor(), pelxZhouCiBackgroundColor());
        // The line starts where the 19 wide number column ends, so it is 320 - 19 = 301 wide, and
        // it lies 1.5 points above the lower edge of the 46 high cell.
        EXPECT_EQ(cell.bottomLine()->frame(), (ui::Rect{19, 44.5, 301, 1}));
        EXPECT_EQ(cell.bottomLine()->backgroundColor(), index == 4 ? hexStringToColor("#EE6A50") : pelxLowGrayColor());
    }
    // Reuse leaves the label white, and the next layout pass paints it again. That is why
    // setNeedsLayout() has to come before layoutIfNeeded() here.
    cell.prepareForReuse();
    EXPECT_EQ(cell.headLabel()->backgroundColor(), ui::Color::white());
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.headLabel()->backgroundColor(), pelxZhouCiBackgroundColor());
    // The cell refuses to be selected, so a tap on a period row leaves no highlight behind the
    // blocks.
    cell.setSelected(true);
    EXPECT_FALSE(cell.isSelected());
}

// ---- the grids

TEST_F(WeekGridTest, TheAnswerBecomesBlocksAndTheTermCalendar) {
    int titles = 0;
    // Delivery on the posting thread counts each post at the moment it is made, so titles is
    // complete once the page has settled.
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(
        "JiaoXueZhou", [&](const fnd::Notification&) { ++titles; }, fnd::Delivery::PostingThread);
    // A calendar row that also has a Lesson. The calendar fields win: it sets the term data and
    // gives no block.
    const std::string withLesson = publicStruct(
        {{"XiaoLi_XueNian", "2025-2026-2"}, {"Week", "7"}, {"XiaoLi_Count", "10"}, {"Lesson", "不是课"}});
    // Eight rows, of which two become blocks. The rest are the two calendar rows, a row with
    // XiaoLi_JieCi, one for day 8, one of zero length and one without a lesson name.
    server.enqueueFor(timetabletest::kNewsPath,
                      rowsAnswer("GetScheduleList",
                                 calendar() + lesson("数据结构", "1", "1", "2") + lesson("体育", "2", "5", "2", "") +
                                     publicStruct({{"Lesson", "点名"},
                                                   {"XiaoLi_JieCi", "1-2"},
                                                   {"Week", "3"},
                                                   {"Occupancy", "1"},
                                                   {"Extend1", "2"}}) +
                                     lesson("周八的课", "8", "1", "2") + lesson("没有节次", "3", "1", "0") +
                                     publicStruct({{"Teacher", "无课名"}}) + withLesson));
    show<ThisWeekScheduleViewController>();
    // An empty room reaches the client as none.
    EXPECT_EQ(blocks(), (std::vector<std::string>{"数据结构@教二201", "体育"}));
    // The last calendar row counts.
    EXPECT_EQ(app->WEEK(), "7");
    EXPECT_EQ(app->XUENIAN(), "2025-2026-2");
    // The last calendar row has no term start, and the earlier row's date does not stay behind:
    // each such row replaces the term data as a whole.
    EXPECT_EQ(app->TERMSTART(), "");
    EXPECT_EQ(app->COUNT(), "10");
    // One post for each of the two calendar rows.
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 10);
    // Blocks lie above the period rows and below the header row.
    const auto& views = grid->tableView()->subviews();
    // Later subviews are drawn over earlier ones, so a larger index means nearer to the viewer.
    // The blocks have to be above the period rows to be seen and below the header so that they
    // slide under it.
    const auto position = [&](const ui::ViewPtr& v) {
        return std::find(views.begin(), views.end(), v) - views.begin();
    };
    for (const auto& unit : grid->courseUntiArray()) {
        EXPECT_LT(position(unit), position(grid->titleView()));
        EXPECT_GT(position(unit), position(grid->tableView()->cellForRowAtIndexPath({0, 0})));
    }
    EXPECT_EQ(requestsTo("GetScheduleList"), 1u);
    // All eight rows are cached, those that give no block included, so a later start can take the
    // term calendar from the cache as well.
    EXPECT_EQ(cached("T_TEACHER_SCHEDUlE").size(), 8u);
}

TEST_F(WeekGridTest, RowsFollowThePeriodCount) {
    struct Case {
        std::optional<std::string> count;
        int rows;
    };
    // A count is used only if it is a positive number that fits. Zero, negative, empty, absent,
    // other text and a value too large for an int all fall back to 13 rows.
    const Case cases[] = {{"12", 12},         {"10", 10}, {"0", 13},   {"", 13},
                          {std::nullopt, 13}, {"-3", 13}, {"abc", 13}, {"100000000000", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.value_or("absent"));
        app->setCOUNT(c.count);
        EXPECT_EQ(WeekScheduleViewController::rowCount(), c.rows);
    }
    // The rows are numbered from 1 and 46 points high.
    store().insertContentTableContentTime("T_TEACHER_SCHEDUlE", "{}", "2026-03-02 07:00:00");
    // The cached row is from the same morning, so the page asks nothing, and being empty it has no
    // calendar to replace the 12 set here.
    app->setCOUNT(std::string("12"));
    show<ThisWeekScheduleViewController>();
    auto table = grid->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 12);
    // The twelfth row starts at 11 * 46 = 506, the same spacing the blocks are placed by. If the
    // two differed, lessons would stand beside the wrong periods.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 11}), (ui::Rect{0, 11 * 46, 320, 46}));
    auto first = std::dynamic_pointer_cast<PelxCourseCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(first->reuseIdentifier(), "SimpleIndetifier");
    EXPECT_EQ(requestsTo("GetScheduleList"), 0u);
}

TEST_F(WeekGridTest, TheCacheIsFetchedAgainWhenOldOrOfAnotherWeek) {
    // Now: Wednesday 2026-03-04 08:00.
    struct Case {
        const char* name;
        const char* stored;
        bool online;
        bool next;
        bool asked;
    };
    // A cache from before this week's Monday at 00:00:00 is old even if it is only a few days of
    // age, and a stamp that cannot be read counts as old too. Offline the pages differ: this week
    // keeps its old rows without asking, while next week asks all the same.
    const Case cases[] = {
        {"two days old, the same week", "2026-03-02 09:00:00", true, false, false},
        {"Monday's first second", "2026-03-02 00:00:00", true, false, false},
        {"last Sunday", "2026-03-01 23:59:59", true, false, true},
        {"eight days old, online", "2026-02-24 07:00:00", true, false, true},
        {"eight days old, offline", "2026-02-24 07:00:00", false, false, false},
        {"next week, eight days old, offline", "2026-02-24 07:00:00", false, true, true},
        {"next week, fresh, offline", "2026-03-03 07:00:00", false, true, false},
        {"a time that cannot be read", "gestern", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->setNow(at("2026-03-04 08:00:00"));
        const char* table = c.next ? "T_TEACHER_SCHEDUlE_NEXT" : "T_TEACHER_SCHEDUlE";
        store().deleteTable(table);
        storeWeek(table, "旧课", c.stored);
        app->setIsNetConnected(c.online);
        // The requests are counted afresh for each case, and the table was emptied above, so no
        // case sees what the one before left behind.
        server.clearRequests();
        // The service is down: whatever it is asked, the old rows stay and are drawn.
        server.enqueueFor(timetabletest::kNewsPath, Answer::closeWithoutAnswer());
        showWeek(c.next);
        EXPECT_EQ(requestsTo("GetScheduleList"), c.asked ? 1u : 0u);
        EXPECT_EQ(blocks(), std::vector<std::string>{"旧课"});
    }
}

TEST_F(WeekGridTest, AStaleCacheIsReplacedOnlyByAnAnswerWithRows) {
    clock->setNow(at("2026-03-02 08:00:00"));
    // Sunday evening is only twelve hours before now but belongs to the week before, so this cache
    // is stale by its week and not by its age.
    storeWeek("T_TEACHER_SCHEDUlE", "上周的课", "2026-03-01 20:00:00");
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetScheduleList", ""));
    show<ThisWeekScheduleViewController>();
    // The service answered, but without a row. The old lessons stay both in the cache and on the
    // grid, as after a failed request.
    EXPECT_EQ(cached("T_TEACHER_SCHEDUlE"), std::vector<std::string>{"上周的课"});
    EXPECT_EQ(blocks(), std::vector<std::string>{"上周的课"});

    server.enqueueFor(timetabletest::kNewsPath,
                      rowsAnswer("GetScheduleList", calendar() + lesson("数据结构", "1", "1", "2")));
    show<ThisWeekScheduleViewController>();
    // The empty name is the calendar row, stored next to the lesson. The old lesson is gone.
    EXPECT_EQ(cached("T_TEACHER_SCHEDUlE"), (std::vector<std::string>{"", "数据结构"}));
    EXPECT_EQ(blocks(), std::vector<std::string>{"数据结构@教二201"});
    // The grids stamp their rows with the moment of the fetch, not with midnight as the today list
    // does.
    for (const auto& row : store().selectFromTable("T_TEACHER_SCHEDUlE"))
        EXPECT_EQ(row.at("time").textOr(), "2026-03-02 08:00:00");
}

TEST_F(WeekGridTest, TheGridsReloadWhenTheDayChangesAndAskOnlyInANewWeek) {
    ui::Application::sharedApplication().watchSignificantTimeChanges();
    for (bool next : {false, true}) {
        SCOPED_TRACE(next ? "next week" : "this week");
        const char* table = next ? "T_TEACHER_SCHEDUlE_NEXT" : "T_TEACHER_SCHEDUlE";
        // Set back in each round, because the round before left the clock at Monday's midnight.
        clock->setNow(at("2026-03-07 22:00:00"));  // a Saturday
        store().deleteTable(table);
        server.clearRequests();
        server.enqueueFor(timetabletest::kNewsPath,
                          rowsAnswer("GetScheduleList", calendar() + lesson("上周的课", "1", "1", "2")));
        showWeek(next);
        EXPECT_EQ(blocks(), std::vector<std::string>{"上周的课@教二201"});

        // Into Sunday: the same week, nothing asked.
        clock->advance(3 * 3600);
        // Three hours on it is 01:00 on Sunday. The day change reloads the grid, but the week
        // still begins on the same Monday, so the cache is used.
        settle();
        EXPECT_EQ(requestsTo("GetScheduleList"), 1u);

        // The clock runs on to Monday's midnight: a new week, asked and drawn under its title.
        // It stops there: a clock moved on past the request's time-out while the request
        // is on its way would end it as timed out.
        server.enqueueFor(timetabletest::kNewsPath,
                          rowsAnswer("GetScheduleList", calendar() + lesson("本周的课", "2", "1", "2")));
        // 23 hours after 01:00 on Sunday is exactly 00:00:00 on Monday, the first moment of the
        // new week.
        clock->advance(23 * 3600);
        settle();
        EXPECT_EQ(requestsTo("GetScheduleList"), 2u);
        EXPECT_EQ(blocks(), std::vector<std::string>{"本周的课@教二201"});
        EXPECT_EQ(cached(table), (std::vector<std::string>{"", "本周的课"}));
        // Before the next round moves the clock back and lets it cross midnight again, this page
        // has to be gone, or it would reload and ask as well.
        closeWeek();
    }
}

TEST_F(WeekGridTest, AnAnswerForAStudentWhoLoggedOutIsNeverShownToTheNext) {
    for (bool next : {false, true}) {
        SCOPED_TRACE(next ? "next week" : "this week");
        // The round before ended logged out and then with user 346, so the first student is logged
        // in again here.
        logIn();
        server.clearRequests();
        // The first student's week is on its way when the student logs out with the tab.
        server.enqueueFor(timetabletest::kNewsPath,
                          rowsAnswer("GetScheduleList", calendar() + lesson("甲的课", "1", "1", "2")).delay(0.2));
        // Not shown with show(), which would wait for the answer. One branch is converted to the
        // base pointer because the two page classes give the conditional no common type.
        grid = next ? std::shared_ptr<WeekScheduleViewController>(std::make_shared<NextWeekScheduleViewController>())
                    : std::make_shared<ThisWeekScheduleViewController>();
        ui.show(std::make_shared<ui::NavigationController>(grid));
        ASSERT_TRUE(server.waitForRequests(1));
        // The page is let go inside the logout, while its answer is still delayed. What arrives
        // afterwards must reach neither a grid nor the cache.
        AccountLogout::run([this] { closeWeek(); });
        settle();
        EXPECT_TRUE(cached(next ? "T_TEACHER_SCHEDUlE_NEXT" : "T_TEACHER_SCHEDUlE").empty());

        // A second student: the week is asked anew and shows only that student's lessons.
        facade->setUmcid(346);
        server.enqueueFor(timetabletest::kNewsPath,
                          rowsAnswer("GetScheduleList", calendar() + lesson("乙的课", "2", "1", "2")));
        showWeek(next);
        // One request for each student: the second week is really fetched and not taken over from
        // the first.
        EXPECT_EQ(requestsTo("GetScheduleList"), 2u);
        EXPECT_EQ(blocks(), std::vector<std::string>{"乙的课@教二201"});
        closeWeek();
    }
}

TEST_F(WeekGridTest, FirstStartOfflineLeavesEmptyGridsAndNoCalendar) {
    app->setIsNetConnected(false);
    int titles = 0;
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(
        "JiaoXueZhou", [&](const fnd::Notification&) { ++titles; }, fnd::Delivery::PostingThread);
    for (int page = 0; page < 2; ++page) {
        // With no cache to fall back on, both pages ask even though the app counts as offline. The
        // queued answer makes each of those requests fail.
        server.enqueueFor(timetabletest::kNewsPath, Answer::closeWithoutAnswer());
        showWeek(page == 1);
        EXPECT_TRUE(blocks().empty());
        EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 13);
    }
    EXPECT_EQ(requestsTo("GetScheduleList"), 2u);
    // Not set at all, which is different from empty. With no count the grid has its 13 fallback
    // rows, and no post went out for a calendar.
    EXPECT_FALSE(app->WEEK());
    EXPECT_FALSE(app->COUNT());
    EXPECT_EQ(titles, 0);
}

TEST_F(WeekGridTest, NextWeekAsksWithItsWeekType) {
    // Next week is opened first so that the recorded requests can be told apart by position: index
    // 0 is next week and index 1 this week.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetScheduleList", lesson("离散数学", "2", "1", "2")));
    show<NextWeekScheduleViewController>();
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetScheduleList", lesson("数据结构", "1", "1", "2")));
    show<ThisWeekScheduleViewController>();
    ASSERT_EQ(server.requestCount(), 2u);
    const auto next = facadetest::sentOperation(server.requests()[0].body, "PELXNewsService");
    const auto current = facadetest::sentOperation(server.requests()[1].body, "PELXNewsService");
    EXPECT_EQ(next.name, "GetScheduleList");
    EXPECT_EQ(next.fields, (std::vector<std::string>{"umcid=345", "type=1"}));
    // This week sends no type field at all. The two pages also keep separate tables, so neither
    // answer overwrites the other's cache.
    EXPECT_EQ(current.fields, std::vector<std::string>{"umcid=345"});
    EXPECT_EQ(cached("T_TEACHER_SCHEDUlE_NEXT"), std::vector<std::string>{"离散数学"});
    EXPECT_EQ(cached("T_TEACHER_SCHEDUlE"), std::vector<std::string>{"数据结构"});
}

TEST_F(WeekGridTest, TheHeaderRowStaysOnTopOfTheVisibleGrid) {
    store().insertContentTableContentTime("T_TEACHER_SCHEDUlE", "{}", "2026-03-02 07:00:00");
    show<ThisWeekScheduleViewController>();
    auto table = grid->tableView();
    // The inset is as high as the header, so at rest, with the offset at -23, the header lies
    // above the first period row and covers none of it.
    EXPECT_EQ(table->contentInset().top, 23);
    EXPECT_EQ(table->contentOffset().y, -23);
    EXPECT_EQ(grid->titleView()->frame(), (ui::Rect{0, -23, 320, 23}));
    ASSERT_EQ(grid->titleView()->subviews().size(), 9u);
    EXPECT_EQ(grid->titleView()->subviews()[1]->displayedText(), "周一");
    // Subviews 1 to 7 are the weekdays, so this is Sunday, at 19 + 43 * 6 = 277. The blocks keep
    // to these columns, starting 2 points further in.
    EXPECT_EQ(grid->titleView()->subviews()[7]->frame(), (ui::Rect{19 + 43 * 6, 0, 43, 23}));
    // The header's top is the offset, but never less than -23. Scrolled to 120 it moves along and
    // stays in sight. Pulled down to -80 it stays with the rows at -23 and does not go up to the
    // edge of the view.
    for (const auto& [offset, top] : {std::pair{-23.0, -23.0}, std::pair{120.0, 120.0}, std::pair{-80.0, -23.0}}) {
        table->setContentOffset({0, offset});
        EXPECT_EQ(grid->titleView()->frame().y(), top) << offset;
    }
}

TEST_F(WeekGridTest, ABlockOpensTheCourseDetail) {
    for (bool next : {false, true}) {
        SCOPED_TRACE(next ? "next week" : "this week");
        server.enqueueFor(timetabletest::kNewsPath,
                          rowsAnswer("GetScheduleList", calendar() + lesson("数据结构", "1", "1", "2")));
        showWeek(next);
        // The tap goes to the block's title as shown, room included, and so runs the whole way
        // from the block through its delegate to the pushed screen.
        ASSERT_TRUE(ui::test::tapText(grid->view(), "数据结构@教二201"));
        ui::test::runUntilIdle();
        auto detail = std::dynamic_pointer_cast<VQCourseDetailViewController>(nav->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        EXPECT_EQ(detail->dataSourse().name, NewsText("数据结构"));
        // Extend3 of the lesson reaches the detail screen as teacherId.
        EXPECT_EQ(detail->dataSourse().teacherId, NewsText("5101"));
    }
    // Only this week's key is a column of the click table.
    EXPECT_EQ(clicks("s_school_schedule_timetable_to_information"), 1u);
    EXPECT_EQ(clicks("t_school_schedule_timetable_to_information"), 0u);
}
