// The today list: the day's cache (stamped at midnight of the fetch day, fetched again from
// one second past the next midnight, kept when a fetch fails), the lectures and activities
// going on now, the rows' texts and pictures, what a tap opens, the reloads and the pull.
#include <chrono>
#include <set>

#include "TimetableTestSupport.h"
#include "app/AccountLogout.h"
#include "common/DateFormate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "screens/notices/EventNotifyViewController.h"
#include "screens/timetable/ScheduleCell.h"
#include "screens/timetable/TodayScheduleViewController.h"
#include "screens/timetable/VQCourseDetailViewController.h"

using testsupport::Answer;
using timetabletest::at;
using timetabletest::course;
using timetabletest::publicStruct;
using timetabletest::rowsAnswer;

namespace {

// A course row: a filled Kcid is what makes it one. Id 1 puts 今天 before the times, and Begintime
// and Endtime are joined with a dash, so the list shows it as "今天:08:00-09:40 数据结构".
const std::string kToday = publicStruct({{"Id", "1"},
                                         {"Kcid", "CS2101"},
                                         {"Lesson", "数据结构"},
                                         {"Teacher", "陈明"},
                                         {"Classroom", "教二201"},
                                         {"Begintime", "08:00"},
                                         {"Endtime", "09:40"},
                                         {"Bid", "21301"},
                                         {"Extend3", "5101"}});
// No Kcid, so the row counts as an exam: its Begintime is shown whole, with neither 今天 nor 明天
// before it, although its Id is the 3 that marks a course of tomorrow.
const std::string kExam = publicStruct({{"Id", "3"},
                                        {"Lesson", "离散数学期中考试"},
                                        {"Teacher", "赵磊"},
                                        {"Classroom", "教二305"},
                                        {"Begintime", "2026-03-03 14:00-16:00"}});

// Builds a stored notification whose title and spno are derived from conid, so that an expected
// text such as 标题5 names the record it came from. conid has to be digits, since std::stoll throws
// on other text. The default umcid 345 is the user the fixture is logged in as; another value
// makes the record somebody else's.
SchoolNotifyXMPP event(const std::string& conid, const std::string& kind, const std::string& begin,
                       const std::string& end, std::int64_t umcid = 345) {
    SchoolNotifyXMPP n;
    n.conid = std::stoll(conid);
    n.spno = "2026" + conid;
    n.spname = kind;
    n.umcid = umcid;
    n.title = "标题" + conid;
    n.begintime = begin;
    n.endtime = end;
    return n;
}

class TodayListTest : public timetabletest::TimetableTest {
protected:
    // Puts a new screen into a new navigation controller and lets its first load finish, so the
    // answer for that load has to be queued before the call. Tests that need the load still under
    // way build the screen themselves instead of calling this.
    std::shared_ptr<TodayScheduleViewController> show() {
        today = std::make_shared<TodayScheduleViewController>();
        nav = std::make_shared<ui::NavigationController>(today);
        ui.show(nav);
        settle();
        return today;
    }
    // Texts of the rows as shown: the time band and the main line of each.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        auto table = today->tableView();
        for (int i = 0; i < table->numberOfRowsInSection(0); ++i) {
            // The row is scrolled into view before its cell is asked for, so that rows below the
            // visible part of the table are read as well. The table is left scrolled to its last
            // row.
            table->scrollToRowAtIndexPath({0, i}, ui::TableViewScrollPosition::None, false);
            auto cell = table->cellForRowAtIndexPath({0, i});
            // Courses and exams share ScheduleCell, while lectures and activities use
            // ScheduleNoticeCell. A cell of another class, or none, yields "?", so it breaks the
            // comparison instead of dropping out of the list.
            if (auto s = std::dynamic_pointer_cast<ScheduleCell>(cell))
                out.push_back(s->time_title()->text() + " " + s->contextLabel()->text());
            else if (auto n = std::dynamic_pointer_cast<ScheduleNoticeCell>(cell))
                out.push_back(n->n_timeLabel()->text() + " " + n->n_contentLabel()->text());
            else out.push_back("?");
        }
        return out;
    }
    // One stamp for each cached item, so the result tells both the day the cache belongs to and
    // how many items it holds.
    std::vector<std::string> stamps() {
        std::vector<std::string> out;
        for (const auto& row : store().selectFromTable("T_TODAYLIST")) out.push_back(row.at("time").textOr());
        return out;
    }
    // Stands for an event from elsewhere in the app. The reload it causes has finished when this
    // returns, so a test can look at the rows and the request count straight away.
    void post(const char* name) {
        fnd::NotificationCenter::defaultCenter().post(name);
        settle();
    }
    // Pulls and then runs only what is ready, without moving the clock or waiting for an answer.
    // Tests can so see isLoading() while it is true, and then advance the clock by 0.1 s to let
    // the forced fetch go out.
    void pull() {
        ui::test::pullDown(today->tableView(), 80);
        ui::test::runUntilIdle();
    }

    // The screen has three owners during a test: this pointer, nav and the window's root. A test
    // about a screen that goes away must let go of all three.
    std::shared_ptr<TodayScheduleViewController> today;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

TEST_F(TodayListTest, TheDaysItemsAreCachedForTheDayAndFetchedAgainAtMidnight) {
    // Without this watch nothing would post the significant time change when the clock passes
    // midnight later in the test.
    ui::Application::sharedApplication().watchSignificantTimeChanges();
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday + kExam));
    // At 21:30 this lecture has run for half an hour. It ends one second before midnight, so the
    // reload at 00:00:00 has to drop it.
    store().insertSchoolNotifyTable(event("1", "讲座", "2026-03-02 21:00:00", "2026-03-02 23:59:59"));
    clock->setNow(at("2026-03-02 21:30:00"));
    show();
    EXPECT_EQ(requestsTo("GetTodayList"), 1u);
    // Fetched at 21:30, yet both items carry 00:00:00 of that day: the stamp names the day, not
    // the moment of the fetch.
    EXPECT_EQ(stamps(), (std::vector<std::string>{"2026-03-02 00:00:00", "2026-03-02 00:00:00"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"今天:08:00-09:40 数据结构", "2026-03-03 14:00-16:00 离散数学期中考试",
                                                 "2026-03-02 21:00:00 标题1"}));

    // Reloads of the same day read the cache.
    post("ReceiveSchoolNotify");
    EXPECT_EQ(requestsTo("GetTodayList"), 1u);

    // The clock simply runs on through the night: the midnight reload finds the items of
    // another day and asks again, and the lecture that has ended goes.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam));
    // 2.5 hours are 9000 seconds, which takes 21:30:00 to exactly 00:00:00 of the next day.
    clock->advance(2.5 * 3600);  // the midnight timer posts the significant time change
    settle();
    EXPECT_EQ(DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"), "2026-03-03 00:00:00");
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    // A single stamp: the new answer has replaced the two items of the day before and was not
    // added to them.
    EXPECT_EQ(stamps(), std::vector<std::string>{"2026-03-03 00:00:00"});
    EXPECT_EQ(shown(), std::vector<std::string>{"2026-03-03 14:00-16:00 离散数学期中考试"});

    // The new day's items are kept through the day.
    clock->advance(23 * 3600);
    // It is now 23:00 on 2026-03-03, 23 hours after the stamp but still the same day, so this
    // reload has to be served from the cache.
    post("ReceiveSchoolNotify");
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
}

TEST_F(TodayListTest, AFailedFetchKeepsTheItemsItWouldHaveReplaced) {
    // The stamp is that of the day before, which makes the cache stale when the screen opens.
    // Cached items are JSON and carry the day mark as Id_. This one has no times, so only the dash
    // between them is left in its band.
    store().insertContentTableContentTime("T_TODAYLIST", "{\"Kcid\":\"CS2101\",\"Lesson\":\"昨天的课\",\"Id_\":\"3\"}",
                                          "2026-03-01 00:00:00");
    // A stale cache and no answer: yesterday's items, their tomorrow mark included.
    server.enqueueFor(timetabletest::kNewsPath, Answer::closeWithoutAnswer());
    show();
    EXPECT_EQ(requestsTo("GetTodayList"), 1u);
    EXPECT_EQ(shown(), std::vector<std::string>{"明天:- 昨天的课"});

    // A pull asks again; an empty answer keeps them too, and the header comes back.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", ""));
    pull();
    // The pull has set the loading state, but its fetch is still to come: the clock has not moved
    // yet.
    EXPECT_TRUE(today->isLoading());
    clock->advance(0.1);
    settle();
    // The second request was answered without a row. Like a broken connection, that leaves the
    // cached items in place, and it must also end the loading state.
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    EXPECT_EQ(shown(), std::vector<std::string>{"明天:- 昨天的课"});
    EXPECT_FALSE(today->isLoading());
    EXPECT_EQ(today->refreshTable()->state(), ZEBPullRefreshNormal);

    // A pull with an answer replaces them, though the cache was fresh.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday));
    pull();
    clock->advance(0.1);
    settle();
    EXPECT_EQ(requestsTo("GetTodayList"), 3u);
    EXPECT_EQ(shown(), std::vector<std::string>{"今天:08:00-09:40 数据结构"});
    // The old item is gone, and a fetch forced by a pull stamps its items with midnight just as an
    // ordinary load does.
    EXPECT_EQ(stamps(), std::vector<std::string>{"2026-03-02 00:00:00"});
}

TEST_F(TodayListTest, AnOfflinePullShowsTheBannerAndEndsAfterAWhile) {
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday));
    show();
    // The connection is taken away only after the first load, so there are rows on screen that the
    // offline pull must leave alone.
    app->setIsNetConnected(false);
    pull();
    EXPECT_TRUE(ui::test::findViewWithText(today->view(), "网络不可用，请检查网络设置！"));
    // The header stays open for a moment offline: still loading 1.1 s after the pull, finished at
    // 1.2 s.
    clock->advance(1.1);
    settle();
    EXPECT_TRUE(today->isLoading());
    clock->advance(0.1);
    settle();
    EXPECT_FALSE(today->isLoading());
    EXPECT_EQ(today->refreshTable()->state(), ZEBPullRefreshNormal);
    // Still the one request from the first load: offline, a pull does not ask the service.
    EXPECT_EQ(requestsTo("GetTodayList"), 1u);
    EXPECT_EQ(shown(), std::vector<std::string>{"今天:08:00-09:40 数据结构"});
}

TEST_F(TodayListTest, LecturesAndActivitiesGoingOnNowFollowTheItemsInStoreOrder) {
    // Now is 2026-03-02 08:00:00.
    struct Case {
        SchoolNotifyXMPP notify;
        bool listed;
    };
    // Of the five kinds used here only 讲座 and 会议及活动 may be listed. They must also belong to the
    // user, have begun less than 24 hours ago and not have ended. Each row that is not listed
    // breaks one of these conditions, so a failure points to the condition that was lost.
    const Case cases[] = {
        {event("1", "讲座", "2026-03-01 09:00:00", "2026-03-02 10:00:00"), true},         // began 23 h ago
        {event("2", "讲座", "2026-03-02 08:10:00", "2026-03-02 10:00:00"), false},        // begins in 10 min
        {event("3", "会议及活动", "2026-03-01 07:00:00", "2026-03-02 10:00:00"), false},  // began 25 h ago
        {event("4", "会议及活动", "2026-03-02 07:00:00", "2026-03-02 07:59:59"), false},  // over
        {event("5", "会议及活动", "2026-03-02 07:30:00", "2026-03-02 09:00:00"), true},
        {event("6", "通知", "2026-03-02 07:00:00", "2026-03-02 09:00:00"), false},
        {event("7", "调研", "2026-03-02 07:00:00", "2026-03-02 09:00:00"), false},
        {event("8", "投票", "2026-03-02 07:00:00", "2026-03-02 09:00:00"), false},
        {event("9", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00", 346), false},  // another user's
        {event("10", "讲座", "2026-03-02 07:00:00", ""), false},                         // no end time
        {event("11", "讲座", "昨天", "2026-03-02 09:00:00"), false},
        {event("12", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00"), true},
    };
    // The order of insertion matters: the list is expected in store order, not by begin time.
    // Number 5 began at 07:30 and still comes before number 12, which began at 07:00.
    for (const Case& c : cases) store().insertSchoolNotifyTable(c.notify);
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday));
    show();
    EXPECT_EQ(shown(), (std::vector<std::string>{"今天:08:00-09:40 数据结构", "2026-03-01 09:00:00 标题1",
                                                 "2026-03-02 07:30:00 标题5", "2026-03-02 07:00:00 标题12"}));
    // The controller's own array is compared too. It holds the notifications alone, without the
    // course that fills the first row.
    std::vector<std::string> kept;
    for (const auto& n : today->noticeArray()) kept.push_back(std::to_string(*n.conid));
    EXPECT_EQ(kept, (std::vector<std::string>{"1", "5", "12"}));
}

TEST_F(TodayListTest, EveryNotificationGoingOnIsListedHoweverManyAreStored) {
    // Now is 2026-03-02 08:00:00. Three hundred notifications, a week of them, the ones going
    // on now among the first, the middle and the last stored.
    const std::set<int> going{0, 1, 150, 298, 299};
    // The number i gives conid i + 1, so the five going on appear as 标题1, 2, 151, 299 and 300.
    // Even i are lectures and odd i activities, which puts both kinds among the expected rows.
    for (int i = 0; i < 300; ++i) {
        const bool on = going.count(i);
        auto n = event(std::to_string(i + 1), on ? (i % 2 ? "会议及活动" : "讲座") : "通知", "2026-03-02 07:00:00",
                       "2026-03-02 09:00:00");
        // Two sorts of filler. Every third one not going on becomes a lecture with the same begin
        // time that ended between 23 and 27 February, so its end alone keeps it out. The others
        // stay 通知 with times that would fit, so their kind alone keeps them out.
        if (!on && i % 3 == 0) n.spname = "讲座";  // over: a lecture of the past week
        if (!on && i % 3 == 0) n.endtime = "2026-02-2" + std::to_string(3 + i % 5) + " 09:00:00";
        n.content = "内容" + std::to_string(i + 1);
        n.host = "校团委";
        n.classroom = "教二101";
        // Only number 151 is stored as read. Its row must therefore hide the new mark, which shows
        // that the state was loaded along with the texts.
        n.state = i == 150 ? 1 : 0;
        store().insertSchoolNotifyTable(n);
    }
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday));
    show();
    EXPECT_EQ(shown(), (std::vector<std::string>{"今天:08:00-09:40 数据结构", "2026-03-02 07:00:00 标题1",
                                                 "2026-03-02 07:00:00 标题2", "2026-03-02 07:00:00 标题151",
                                                 "2026-03-02 07:00:00 标题299", "2026-03-02 07:00:00 标题300"}));
    // Each is the whole record, as the screen it opens shows it.
    const auto row = std::dynamic_pointer_cast<ScheduleNoticeCell>(today->tableView()->cellForRowAtIndexPath({0, 3}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->msgNewImage()->isHidden());
    // Row 0 is the course and rows 1 and 2 are 标题1 and 标题2, so row 3 is number 151, from the
    // middle of the store.
    ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, 3}));
    ui::test::runUntilIdle();
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(events.back()->notify);
    // events holds the notification screens as they are opened, the latest at the back. The record
    // it was handed is checked field by field, so a listing that loaded only the columns a row
    // shows would fail here.
    const SchoolNotifyXMPP& opened = *events.back()->notify;
    EXPECT_EQ(opened.conid, 151);
    EXPECT_EQ(opened.spno, "2026151");
    EXPECT_EQ(opened.content, "内容151");
    EXPECT_EQ(opened.host, "校团委");
    EXPECT_EQ(opened.classroom, "教二101");
    EXPECT_EQ(opened.endtime, "2026-03-02 09:00:00");
}

// Whether a notification shows is read from its times in the device's zone, also where the
// clocks go forward or back: every begin and end time within days of now, on each side of the
// changes, gives what reading both times gives.
TEST_F(TodayListTest, ANotificationShowsByItsTimesReadInTheDevicesZoneAcrossItsChanges) {
    // New York moves its clocks forward on 2026-03-08 and back on 2026-11-01, so around the
    // moments tested a span of 24 hours is not always the same wall-clock time on the day before.
    clock->setTimeZone("America/New_York");
    const fnd::DateFormatter local("yyyy-MM-dd HH:mm:ss");
    // Wall-clock texts counted in plain minutes, so that they include the hour skipped in
    // spring and the hour repeated in autumn.
    const fnd::DateFormatter wall("yyyy-MM-dd HH:mm:ss", "zh_CN", "UTC");
    // The plain rule used as the yardstick: read both texts in the device's zone and compare real
    // seconds. Both ends are strict, so a begin time exactly now or exactly 86400 s ago is not
    // shown, nor is one whose end is now. A text that cannot be read is not shown either.
    const auto shownByReading = [&](const std::string& begin, const std::string& end, fnd::WallTime now) {
        const auto b = local.parse(begin), e = local.parse(end);
        if (!b || !e) return false;
        const double since = fnd::secondsSince1970(now) - fnd::secondsSince1970(*b);
        return since > 0 && since < 86400 && fnd::secondsSince1970(*e) > fnd::secondsSince1970(now);
    };
    // Just after the skipped hour, just under a wall-clock day later, inside the repeated hour,
    // and a day after that. For the second, 24 real hours back from 02:59:59 on 9 March is
    // 01:59:59 on the 8th, so subtracting a day from the text would be an hour off.
    for (const char* at :
         {"2026-03-08 03:00:01", "2026-03-09 02:59:59", "2026-11-01 01:30:00", "2026-11-02 01:30:00"}) {
        SCOPED_TRACE(at);
        // A text that could not be read becomes the epoch, and the assertion below then stops the
        // test instead of letting it run with a meaningless now.
        const auto now = local.parse(at).value_or(fnd::WallTime{});
        ASSERT_NE(now, fnd::WallTime{});
        clock->setNow(now);
        std::vector<std::string> times;
        const fnd::WallTime wallNow = *wall.parse(at);
        // Steps of 31 minutes over five days each way, about 465 texts. The step is shorter than
        // an hour, so every hour is hit, the skipped and the repeated one included, and the minute
        // differs from step to step.
        for (long minutes = -5 * 1440; minutes <= 5 * 1440; minutes += 31)
            times.push_back(wall.format(wallNow + std::chrono::minutes(minutes)));
        // A second either side of a day ago and of now.
        for (const auto second : {-1, 1})
            for (const auto ago : {std::chrono::seconds(0), std::chrono::seconds(86400)})
                times.push_back(local.format(now - ago + std::chrono::seconds(second)));
        // later is after every now tested and begun is an hour before it. With one side fixed to a
        // time that always fits, the other side alone decides.
        const std::string later = "2027-01-01 00:00:00", begun = local.format(now - std::chrono::hours(1));
        for (const std::string& t : times) {
            // Each text is tried twice, first as the begin time with a late end and then as the
            // end time of something begun an hour ago.
            for (const auto& [begin, end] : {std::pair{t, later}, std::pair{begun, t}}) {
                const SchoolNotifyXMPP n = event("1", "讲座", begin, end);
                // The check is static and is given now, so it needs neither a screen nor a store.
                // ASSERT stops at the first difference, which keeps thousands of failures out of
                // the log.
                ASSERT_EQ(TodayScheduleViewController::isNoticeShowTime(n, now), shownByReading(begin, end, now))
                    << begin << " to " << end;
            }
        }
    }
}

TEST_F(TodayListTest, ARowShowsItsTimeKindAndCourseLine) {
    struct Case {
        const char* name;
        timetabletest::StoredRow item;
        const char* band;
        const char* icon;
        const char* line;
        int type;
    };
    // Starts from a complete course of today and replaces only the fields a case names, so each
    // case shows the effect of those fields.
    const auto base = [](std::initializer_list<std::pair<const char*, fnd::Value>> more) {
        auto row = course({{"Kcid", "PH2105"},
                           {"Lesson", "大学物理（下）"},
                           {"Teacher", "孙伟"},
                           {"Classroom", "教一301"},
                           {"Begintime", "10:00"},
                           {"Endtime", "11:40"},
                           {"Id_", "1"}});
        for (const auto& [k, v] : more) row[k] = v;
        return row;
    };
    // A course gets 今天 or 明天 from Id_ and the 【调课】 mark only when Extend1 and Extend2 are both
    // filled. An empty or null Kcid turns the row into an exam: Begintime alone in the band, the
    // exam picture and type 2. A row with no fields at all ends up there as well.
    const Case cases[] = {
        {"today", base({}), "今天:10:00-11:40", "benzhoukechen4.png", "大学物理（下）", 0},
        {"tomorrow", base({{"Id_", "3"}}), "明天:10:00-11:40", "mingri7.png", "大学物理（下）", 0},
        {"rescheduled tomorrow", base({{"Id_", "3"}, {"Extend1", "原第7周周二第3-4节"}, {"Extend2", "教室调整"}}),
         "明天:10:00-11:40", "mingri7.png", "【调课】:大学物理（下）", 0},
        {"one of the two marks", base({{"Extend1", "原第7周"}, {"Extend2", fnd::Value::null()}}), "今天:10:00-11:40",
         "benzhoukechen4.png", "大学物理（下）", 0},
        {"an exam", base({{"Kcid", ""}, {"Begintime", "2026-03-03 14:00"}}), "2026-03-03 14:00", "kaoshi7.png",
         "大学物理（下）", 2},
        {"an exam by a null course id", base({{"Kcid", fnd::Value::null()}, {"Begintime", "14:00"}}), "14:00",
         "kaoshi7.png", "大学物理（下）", 2},
        {"a stored row that is no object", {}, "", "kaoshi7.png", "", 2},
    };
    // One cell shows them all in turn, as a reused cell does.
    ScheduleCell cell;
    // The second round lets the first case follow the last, so a course is also drawn in a cell
    // that has just shown the row without fields.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Set to 0 before each item, so the 2 expected for an exam can only have come from
            // setDataSourse.
            cell.type = 0;
            cell.setDataSourse(timetabletest::read<TodayItem>(c.item));
            EXPECT_EQ(cell.time_title()->text(), c.band);
            EXPECT_EQ(cell.headImageView()->image()->name, c.icon);
            EXPECT_EQ(cell.contextLabel()->text(), c.line);
            // Teacher and room are joined by two spaces, and these are all that is left when both
            // are missing.
            EXPECT_EQ(cell.contentLabel()->text(), c.item.empty() ? "  " : "孙伟  教一301");
            EXPECT_EQ(cell.type, c.type);
            // The arrow goes with the tap: an exam opens nothing, so it must not show one.
            EXPECT_EQ(cell.accessImage()->isHidden(), c.type == 2);
        }
    }
}

TEST_F(TodayListTest, ACourseOpensItsDetailAnExamNothing) {
    // The course stands between two exams, so the test can tap an exam both before and after a
    // detail screen has been opened.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam + kToday + kExam));
    show();
    // The exam first: a reused cell that showed it must not open anything either.
    ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, 0}));
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), today);

    ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, 1}));
    ui::test::runUntilIdle();
    auto detail = std::dynamic_pointer_cast<VQCourseDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    // Bid reaches the detail screen as groupId.
    EXPECT_EQ(detail->dataSourse().name, NewsText("数据结构"));
    EXPECT_EQ(detail->dataSourse().groupId, NewsText("21301"));
    EXPECT_EQ(clicks("s_school_schedule_today_to_information"), 1u);

    ui::test::tapBackButton(nav);
    ui::test::runUntilIdle();
    ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, 2}));
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), today);
    // The count stays at 1 after the second exam: a tap that opens nothing is not recorded as a
    // click.
    EXPECT_EQ(clicks("s_school_schedule_today_to_information"), 1u);
}

TEST_F(TodayListTest, ANotificationOpensItsScreenAndIsStoredAsRead) {
    auto lecture = event("1", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00");
    // A multif of 3 makes the row show its response picture. The activity below leaves multif
    // unset and must not show one.
    lecture.multif = 3;
    store().insertSchoolNotifyTable(lecture);
    store().insertSchoolNotifyTable(event("2", "会议及活动", "2026-03-02 07:00:00", "2026-03-02 09:00:00"));
    // No items in the answer, so the two notifications are rows 0 and 1.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", ""));
    show();
    // Asks the table again at each call, so that after reloadData() the checks look at the cell
    // now in the row and not at one kept from before.
    auto row = [&](int i) {
        return std::dynamic_pointer_cast<ScheduleNoticeCell>(today->tableView()->cellForRowAtIndexPath({0, i}));
    };
    ASSERT_TRUE(row(0) && row(1));
    EXPECT_EQ(row(0)->n_headImage()->image()->name, "xinxizhongxin4.png");
    EXPECT_EQ(row(1)->n_headImage()->image()->name, "xinxizhongxin5.png");
    EXPECT_FALSE(row(0)->msgNewImage()->isHidden());
    EXPECT_FALSE(row(0)->responseImage()->isHidden());
    EXPECT_TRUE(row(1)->responseImage()->isHidden());

    struct Case {
        int row;
        const char* identifier;
        std::int64_t conid;
    };
    // The kind picks the scene: 讲座 opens JiangZuo and 会议及活动 opens HuoDong.
    for (const Case& c : {Case{0, "JiangZuo", 1}, Case{1, "HuoDong", 2}}) {
        SCOPED_TRACE(c.identifier);
        ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, c.row}));
        ui::test::runUntilIdle();
        ASSERT_FALSE(events.empty());
        auto screen = events.back();
        EXPECT_EQ(screen->identifier, c.identifier);
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        ASSERT_TRUE(screen->notify);
        EXPECT_EQ(screen->notify->conid, c.conid);
        // Closed at once: it was read all the same.
        ui::test::tapBackButton(nav);
        ui::test::runUntilIdle();
        for (const auto& stored : store().querySchoolNotify(345))
            if (stored.conid == c.conid) {
                EXPECT_EQ(stored.state, 1);
            }
    }
    today->tableView()->reloadData();
    // The layout pass puts the cells in place at once, so that row() finds them. The marks then
    // come from the stored state that the taps changed.
    today->tableView()->layoutIfNeeded();
    EXPECT_TRUE(row(0)->msgNewImage()->isHidden());
    EXPECT_TRUE(row(1)->msgNewImage()->isHidden());
    // No click key names these taps.
    for (const auto& [key, value] : clickRow())
        if (key != "time") {
            // Null and empty both mean that no click was written. Only the time column may hold
            // text.
            EXPECT_TRUE(!value.text() || value.text()->empty()) << key;
        }
}

TEST_F(TodayListTest, AReceiptSentFromTheOpenedScreenKeepsTheReadMark) {
    // The lecture screen itself, which writes its record back when the receipt is taken.
    ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kJiangZuo,
                                  [] { return std::make_shared<JiangZuoViewController>(); });
    const std::string orcl = "/ORCL/PELXMainService.asmx";
    // The receipt goes to a service of its own, so its address is pointed at the test server
    // before the screen that sends it is opened.
    facade->setPELXMainServiceUrl_ORCL(server.url(orcl));
    auto lecture = event("1", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00");
    lecture.multif = 3;
    store().insertSchoolNotifyTable(lecture);
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", ""));
    show();
    ASSERT_TRUE(ui::test::tapRow(today->tableView(), {0, 0}));
    ui::test::runUntilIdle();
    // The cast makes sure the real lecture screen was opened, since only that one sends the
    // receipt and writes the record back.
    ASSERT_TRUE(std::dynamic_pointer_cast<JiangZuoViewController>(nav->topViewController()));

    server.enqueueFor(orcl, Answer::ok(testsupport::soap11Answer("savePelxSmsRecv",
                                                                 "<savePelxSmsRecvResult><Id>7</Id>"
                                                                 "</savePelxSmsRecvResult>"),
                                       shelltest::kSoap11Type));
    ASSERT_TRUE(ui::test::tapText(nav->topViewController()->view(), "已读"));
    settle();
    const auto stored = store().querySchoolNotify(345);
    ASSERT_EQ(stored.size(), 1u);
    // The receipt moves multif from 3 to 4. The state next to it must still be 1: if the screen
    // wrote back a record from before the tap, the notification would turn unread again.
    EXPECT_EQ(stored[0].multif, 4);
    EXPECT_EQ(stored[0].state, 1);
}

TEST_F(TodayListTest, TheEmptyPictureShowsOnceUntilTheFirstRow) {
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", ""));
    show();
    // Each reload finds the list empty again. If the picture were added without looking for the
    // one already there, several would lie on top of each other.
    for (int i = 0; i < 3; ++i) today->tableView()->reloadData();
    // Counts the subviews tagged 121, because viewWithTag() returns one view and could not tell
    // one picture from several.
    auto pictures = [&] {
        std::size_t n = 0;
        for (const auto& v : today->tableView()->subviews()) n += v->tag() == 121;
        return n;
    };
    ASSERT_EQ(pictures(), 1u);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(today->tableView()->viewWithTag(121));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image()->name, "night_timeline");
    EXPECT_EQ(picture->alpha(), 0.5);
    // Centred across the width, with (320 - 160) / 2 = 80 on each side. Down the page it is (568 -
    // 164 - 120) / 2 = 142.
    EXPECT_EQ(picture->frame(), (ui::Rect{80, (568 - 164 - 120) / 2.0, 160, 120}));

    // A lecture arrives: the list reloads and the picture goes.
    store().insertSchoolNotifyTable(event("1", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00"));
    post("ReceiveSchoolNotify");
    EXPECT_EQ(pictures(), 0u);
    EXPECT_EQ(shown(), std::vector<std::string>{"2026-03-02 07:00:00 标题1"});
}

TEST_F(TodayListTest, ANotificationArrivingDuringAPullIsServedWithoutASecondFetch) {
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam));
    show();
    // The pull's forced fetch waits for its answer when a lecture arrives.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday).delay(0.2));
    pull();
    clock->advance(0.1);
    // The forced fetch has to have reached the server before the lecture is stored. Otherwise the
    // notification might come ahead of the fetch, and the test would not cover the overlap.
    ASSERT_TRUE(server.waitForRequests(2));
    store().insertSchoolNotifyTable(event("1", "讲座", "2026-03-02 07:00:00", "2026-03-02 09:00:00"));
    post("ReceiveSchoolNotify");
    settle();
    // Two requests, the first load and the pull. The reload for the lecture adds no third, and the
    // list still ends with both the pulled course and the new lecture.
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"今天:08:00-09:40 数据结构", "2026-03-02 07:00:00 标题1"}));
    EXPECT_FALSE(today->isLoading());
    EXPECT_EQ(today->refreshTable()->state(), ZEBPullRefreshNormal);
}

TEST_F(TodayListTest, AnAnswerForAStudentWhoLoggedOutIsNeverShownToTheNext) {
    // The first student's day is on its way when the student logs out.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday).delay(0.2));
    // Built by hand because show() would wait for the answer, and here the logout has to come
    // while it is still under way.
    today = std::make_shared<TodayScheduleViewController>();
    nav = std::make_shared<ui::NavigationController>(today);
    ui.show(nav);
    ASSERT_TRUE(server.waitForRequests(1));
    // The closure takes the screen out of the window as part of the logout. The test's own two
    // pointers follow, so nothing here holds the first student's screen when the answer arrives.
    AccountLogout::run([this] { ui.window()->setRootViewController(nullptr); });
    today.reset();
    nav.reset();
    settle();
    // The late answer must not be stored either: a cache stamped with today would be taken as
    // fresh for the next student.
    EXPECT_TRUE(stamps().empty());

    // A second student, the same day: the list is asked anew and shows only that day.
    facade->setUmcid(346);
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam));
    show();
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    EXPECT_EQ(shown(), std::vector<std::string>{"2026-03-03 14:00-16:00 离散数学期中考试"});
}

TEST_F(TodayListTest, LoadsFollowEachOtherAndNeverTouchAScreenThatHasGone) {
    // A pull while the first load waits for its answer: the forced fetch follows it.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam).delay(0.2));
    // The answers are served in the order they were queued, the delayed exam to the first load and
    // this course to the pull. The course on screen at the end shows that the forced fetch came
    // last.
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kToday));
    today = std::make_shared<TodayScheduleViewController>();
    nav = std::make_shared<ui::NavigationController>(today);
    ui.show(nav);
    // Starts the first load without waiting for its answer, so the pull falls into the middle of
    // it.
    ui::test::runUntilIdle();
    pull();
    clock->advance(0.1);
    settle();
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    EXPECT_EQ(shown(), std::vector<std::string>{"今天:08:00-09:40 数据结构"});
    EXPECT_FALSE(today->isLoading());

    // A screen gone before its answer came.
    store().deleteTable("T_TODAYLIST");
    server.enqueueFor(timetabletest::kNewsPath, rowsAnswer("GetTodayList", kExam).delay(0.2));
    // The cache was emptied just before, so this load has to go to the service and is still
    // waiting when the screen is released.
    today->updateDataSource();
    std::weak_ptr<TodayScheduleViewController> gone = today;
    today.reset();
    nav.reset();
    ui.window()->setRootViewController(nullptr);
    settle();
    // Once the answer has been dealt with nothing holds the screen any more, the finished load
    // included.
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(requestsTo("GetTodayList"), 3u);
}
