// The timetable tab: its switcher and paged area, the pages made when its view loads, the
// click keys of taps and of swipes, the key of every appearance, and how the tab looks on
// its first two pages.
#include <set>

#include "TimetableTestSupport.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Json.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "screens/timetable/ScheduleViewController.h"
#include "support/render/ImageCompare.h"
#include "support/render/ListEnd.h"

namespace {

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

// A cached row as the service's row is kept.
std::string cached(Fields fields) {
    // The values are strings, numbers included, so a week or a count goes in as "7" or "2". A
    // field left out is absent from the JSON rather than empty.
    fnd::ValueMap row;
    for (const auto& [name, value] : fields) row[name] = value;
    return fnd::toJson(fnd::Value(row));
}

// The school's week: the calendar and this week's lessons.
std::vector<std::string> weekRows() {
    // The three strings after the name are the day, the first period and the number of periods:
    // "4", "5", "3" puts a lesson on day 4 from period 5 for three periods. Teacher, Bid and
    // Extend3 are the same for every lesson, so rows differ by course, room and time.
    const auto lesson = [](const char* kcid, const char* name, const char* day, const char* first, const char* count,
                           const char* room) {
        return cached({{"Kcid", kcid},
                       {"Lesson", name},
                       {"Teacher", "陈明"},
                       {"Classroom", room},
                       {"Week", day},
                       {"Occupancy", first},
                       {"Extend1", count},
                       {"Bid", "21301"},
                       {"Extend3", "5101"}});
    };
    // The calendar row comes first and has fields of its own; the lessons follow it. Its values
    // agree with each other and with the cache times in show(): 2026-03-02 is 42 days after the
    // term start of 2026-01-19, which makes it the Monday of week 7.
    return {cached({{"XiaoLi_XueNian", "2025-2026-2"},
                    {"Week", "7"},
                    {"XiaoLi_TermStart", "2026-01-19 00:00:00"},
                    {"XiaoLi_Count", "12"}}),
            lesson("CS2101", "数据结构", "1", "1", "2", "教二201"),
            lesson("EN2104", "大学英语（四）", "1", "3", "2", "外语楼305"),
            lesson("MA2103", "概率论与数理统计", "1", "7", "2", "教一103"),
            lesson("CS2102", "离散数学", "2", "1", "2", "教二305"),
            lesson("PH2105", "大学物理（下）", "2", "3", "2", "教一205"),
            lesson("PE2109", "体育（四）篮球", "2", "5", "2", "东区体育馆"),
            lesson("MX2107", "马克思主义基本原理", "3", "3", "2", "教三108"),
            lesson("PH2106", "大学物理实验", "3", "9", "3", "物理实验中心302"),
            lesson("CS2108", "计算机组成原理", "4", "5", "3", "教二409"),
            lesson("MA2103", "概率论与数理统计", "5", "1", "2", "教一103"),
            lesson("CS2101", "数据结构", "5", "5", "2", "实验楼402"),
            lesson("GX2110", "中国古典诗词鉴赏", "6", "3", "2", "教三201")};
}

// Today's and tomorrow's arrangements.
std::vector<std::string> todayRows() {
    // The rows cover two shapes. Those with Id_ "1" are plain lessons with separate begin and end
    // times. Those with Id_ "3" are a moved lesson, which carries its old slot and new room in
    // Extend1 and Extend2, and an exam with no Kcid or Endtime, whose whole date and time range
    // sits in Begintime.
    return {cached({{"Id_", "1"},
                    {"Kcid", "CS2101"},
                    {"Lesson", "数据结构"},
                    {"Teacher", "陈明"},
                    {"Classroom", "教二201"},
                    {"Begintime", "08:00"},
                    {"Endtime", "09:40"}}),
            cached({{"Id_", "1"},
                    {"Kcid", "EN2104"},
                    {"Lesson", "大学英语（四）"},
                    {"Teacher", "李静"},
                    {"Classroom", "外语楼305"},
                    {"Begintime", "10:00"},
                    {"Endtime", "11:40"}}),
            cached({{"Id_", "3"},
                    {"Kcid", "PH2105"},
                    {"Lesson", "大学物理（下）"},
                    {"Teacher", "孙伟"},
                    {"Classroom", "教一301"},
                    {"Begintime", "10:00"},
                    {"Endtime", "11:40"},
                    {"Extend1", "原第7周周二第3-4节"},
                    {"Extend2", "教室调整至教一301"}}),
            cached({{"Id_", "3"},
                    {"Lesson", "离散数学期中考试"},
                    {"Teacher", "赵磊"},
                    {"Classroom", "教二305"},
                    {"Begintime", "2026-03-03 14:00-16:00"}})};
}

class ScheduleTabTest : public timetabletest::TimetableTest {
protected:
    // The main screen outlives a single test, so its size is put back here even when a test that
    // changed it stops early at a failed assertion. Without this, a later test would be laid out
    // at 375 × 667.
    void TearDown() override {
        ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
        TimetableTest::TearDown();
    }
    // With the caches of this morning filled, the tab asks the school nothing.
    std::shared_ptr<ScheduleViewController> show(bool cachedThisMorning = true) {
        // Passing false leaves the cache tables as they are, for tests that count requests or need
        // no rows. With true, both weeks get the same lessons. The rows must be in place before
        // the tab is shown, since its pages start loading with its view.
        if (cachedThisMorning) {
            store().replaceCacheRows("T_TODAYLIST", todayRows(), "2026-03-02 00:00:00");
            store().replaceCacheRows("T_TEACHER_SCHEDUlE", weekRows(), "2026-03-02 07:00:00");
            store().replaceCacheRows("T_TEACHER_SCHEDUlE_NEXT", weekRows(), "2026-03-02 07:00:00");
        }
        tab = std::make_shared<ScheduleViewController>();
        // The tab is made directly and not loaded from a storyboard, so the call a storyboard load
        // would make is made by hand, before its tab bar item is handed on.
        tab->awakeFromNib();
        nav = std::make_shared<ui::NavigationController>(tab);
        // The tab bar takes its items from its direct children, and here that child is the
        // navigation controller, so it must carry the tab's item.
        nav->setTabBarItem(tab->tabBarItem());
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({nav});
        ui.show(tabs);
        // Background loads have to finish and deliver to the main thread before layout is forced;
        // only then are the frames and rows steady enough to check.
        settle();
        ui.window()->layoutIfNeeded();
        return tab;
    }
    std::vector<bool> selected() const {
        return {tab->todayButton()->isSelected(), tab->weekButton()->isSelected(), tab->nextWeekButton()->isSelected()};
    }
    // The count comes from one stored column in which recordings are separated by bars: two bars
    // mean three recordings, and an empty or missing column means none.
    std::size_t keyCount(const char* key) { return clicks(key); }

    // Members rather than locals, so the screens stay alive after show() returns. A second show()
    // in the same test replaces all three.
    std::shared_ptr<ScheduleViewController> tab;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::TabBarController> tabs;
};

}  // namespace

TEST_F(ScheduleTabTest, TheSwitcherAndThePagesShareTheScreen) {
    for (const double W : {320.0, 375.0}) {
        SCOPED_TRACE(W);
        const double H = W == 320 ? 568 : 667;
        // The size is set before show() so that the view is built at it.
        ui::Screen::mainScreen().setBounds({0, 0, W, H});
        show(false);
        // Three equal buttons fill the width between margins of 15. At 375 each is 115 wide and
        // they start at 15, 130 and 245, the last ending at 360.
        const double w = (W - 30) / 3;
        EXPECT_EQ(tab->todayButton()->frame(), (ui::Rect{15, 5, w, 40}));
        EXPECT_EQ(tab->weekButton()->frame(), (ui::Rect{w + 15, 5, w, 40}));
        EXPECT_EQ(tab->nextWeekButton()->frame(), (ui::Rect{2 * w + 15, 5, w, 40}));
        EXPECT_EQ(tab->todayButton()->currentTitle(), "最新安排");
        EXPECT_EQ(tab->weekButton()->currentTitle(), "本周课程");
        EXPECT_EQ(tab->nextWeekButton()->currentTitle(), "下周课程");
        EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(tab->scrollView()->frame(), (ui::Rect{0, 51, W, H - 164}));
        EXPECT_EQ(tab->scrollView()->contentSize(), (ui::Size{3 * W, H - 164}));
        EXPECT_EQ(tab->scrollView()->tag(), 93);
        EXPECT_TRUE(tab->scrollView()->isPagingEnabled());
        EXPECT_FALSE(tab->scrollView()->bounces());
        // Three child pages, side by side, made and loading as the tab's view loaded.
        const ui::ViewControllerPtr pages[] = {tab->daySchedule(), tab->weekSchedule(), tab->nextWeekSchedule()};
        // An assertion that stops the test, because the loop below indexes the children.
        ASSERT_EQ(tab->childViewControllers().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tab->childViewControllers()[static_cast<std::size_t>(i)], pages[i]);
            // The pages are 20 points taller than the scroll view that holds them: 424 against 404
            // on a 568-point screen.
            EXPECT_EQ(pages[i]->view()->frame(), (ui::Rect{i * W, 0, W, H - 144}));
            EXPECT_EQ(pages[i]->view()->superview(), tab->scrollView());
        }
    }
    // Totals over both passes of the loop: one request for the day list and two for the week
    // grids, this week's and next week's, each time the tab is shown.
    EXPECT_EQ(requestsTo("GetTodayList"), 2u);
    EXPECT_EQ(requestsTo("GetScheduleList"), 4u);
}

TEST_F(ScheduleTabTest, TheTabItemAndItsTint) {
    show(false);
    const auto& item = tab->tabBarItem();
    EXPECT_EQ(item->title(), "日程安排");
    EXPECT_EQ(item->image()->name, "Daily.png");
    EXPECT_EQ(item->selectedImage()->name, "DailyS.png");
    EXPECT_EQ(tabs->tabBar()->tintColor(), pelxThemeGreenColor());
}

TEST_F(ScheduleTabTest, TapsAndSwipesKeepSwitcherAndPageInStepWithTheirOwnKeys) {
    show(false);
    const double W = 320;
    auto pages = tab->scrollView();
    // The steps run in order on one tab, each starting where the one before it ended, so moving or
    // inserting a step changes the expected counts of those after it.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<bool> selected;
        double offset;
        std::map<std::string, std::size_t> keys;  // every key's count after the step
    };
    const auto tapButton = [&](const char* title) {
        // The title is captured by value because the parameter is gone by the time the step runs.
        // A failed assertion here leaves just this lambda; the checks of the step still run.
        return [&, title] {
            ASSERT_TRUE(ui::test::tapText(tab->view(), title));
            ui::test::runUntilIdle();
        };
    };
    const auto swipeTo = [&](int page) {
        return [&, page] {
            // Pages lie one screen width apart, so page 2 is at x = 640. Running until idle lets
            // the movement end, as the offset is then compared exactly.
            ui::test::fling(pages, {page * W, 0});
            ui::test::runUntilIdle();
        };
    };
    // A tap and a swipe that arrive at the same page record different keys. The swipe key belongs
    // to the page reached, not the one left: coming from next week to this week records the
    // this-week key. Next week has no key for either.
    const char* const today = "s_school_schedule_today";
    const char* const week = "s_school_schedule_timetable";
    const char* const todaySwipe = "s_school_schedule_today_to_information";
    const char* const weekSwipe = "s_school_schedule_timetable_to_information";
    const Step steps[] = {
        {"tap this week", tapButton("本周课程"), {false, true, false}, W, {{week, 1}}},
        {"tap next week: nothing stored", tapButton("下周课程"), {false, false, true}, 2 * W, {{week, 1}}},
        {"tap it again", tapButton("下周课程"), {false, false, true}, 2 * W, {{week, 1}}},
        {"swipe to this week", swipeTo(1), {false, true, false}, W, {{week, 1}, {weekSwipe, 1}}},
        {"swipe to today", swipeTo(0), {true, false, false}, 0, {{week, 1}, {weekSwipe, 1}, {todaySwipe, 1}}},
        {"tap today where it is",
         tapButton("最新安排"),
         {true, false, false},
         0,
         {{week, 1}, {weekSwipe, 1}, {todaySwipe, 1}, {today, 1}}},
        {"swipe to next week: nothing",
         swipeTo(2),
         {false, false, true},
         2 * W,
         {{week, 1}, {weekSwipe, 1}, {todaySwipe, 1}, {today, 1}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(selected(), s.selected);
        EXPECT_EQ(pages->contentOffset().x, s.offset);
        // All four keys are checked after every step, and one the step doesn't list must be at
        // zero, so a recording under the wrong key fails too.
        for (const char* key : {today, week, todaySwipe, weekSwipe}) {
            const auto it = s.keys.find(key);
            EXPECT_EQ(keyCount(key), it == s.keys.end() ? 0u : it->second) << key;
        }
    }
}

TEST_F(ScheduleTabTest, EveryAppearanceRecordsTheTabsKey) {
    show(false);
    EXPECT_EQ(keyCount("s_school_schedule"), 1u);
    // Covering the tab with a plain screen and going back makes it appear a second time without
    // loading it anew.
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    ui::test::runUntilIdle();
    ui::test::tapBackButton(nav);
    ui::test::runUntilIdle();
    EXPECT_EQ(keyCount("s_school_schedule"), 2u);
}

// Drawn at 1366 × 768 and at 3840 × 2160, today's list and this week's grid, each scrolled
// to its end, show their last row whole above the tab bar.
TEST_F(ScheduleTabTest, AtTheirEndThePagesShowTheirLastRowAboveTheTabBar) {
    show();
    ASSERT_TRUE(tab->daySchedule()->tableView());
    // The scales fit a 568-point-high screen into each display: 768 / 568 is about 1.35 and 2160 /
    // 568 about 3.80.
    for (const double scale : {1.35, 3.80})
        EXPECT_TRUE(campus_test::endShowsAboveBar(ui.window(), *tab->daySchedule()->tableView(), *tabs->tabBar(), scale,
                                                  "today-end"))
            << scale;
    // The whole window is drawn, so this week's page has to be brought into view before its end
    // can be checked.
    ASSERT_TRUE(ui::test::tapText(tab->view(), "本周课程"));
    ui::test::runUntilIdle();
    ASSERT_TRUE(tab->weekSchedule()->tableView());
    for (const double scale : {1.35, 3.80})
        EXPECT_TRUE(campus_test::endShowsAboveBar(ui.window(), *tab->weekSchedule()->tableView(), *tabs->tabBar(),
                                                  scale, "week-end"))
            << scale;
}

TEST_F(ScheduleTabTest, TheTabOnItsFirstTwoPages) {
    show();
    // No request went out, so what is drawn below comes from the cached rows and not from a server
    // answer.
    EXPECT_EQ(requestsTo("GetTodayList") + requestsTo("GetScheduleList"), 0u);
    ASSERT_EQ(tab->title(), "第7周 星期一");
    // Collects the names of images the renderer can't find. Both renderings share it, so a name
    // missed on the first page fails the second check as well.
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image today = render::renderView(ui.window(), options);
    // The name is read only when the expectation fails, that is when the set has an element, so an
    // empty set is never dereferenced.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(today, CAMPUS_TEST_DATA_DIR "/today-list.png", "today-list"));

    ASSERT_TRUE(ui::test::tapText(tab->view(), "本周课程"));
    ui::test::runUntilIdle();
    const ui::Image week = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(week, CAMPUS_TEST_DATA_DIR "/this-week.png", "this-week"));
}
