// The timetable against the local school: a saved session starts the application, logs in
// and opens the tab container on the timetable, which shows today's and tomorrow's lessons
// and both weeks of the school's sample term; what it asked the school is what the news
// service client writes for those calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/driver/UiDriver.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/timetable/ScheduleCell.h"
#include "screens/timetable/ScheduleViewController.h"
#include "screens/timetable/TimetableScreens.h"
#include "store/DBManager.h"
#include "support/http/FakeHttpServer.h"
#include "support/road/SchoolStart.h"

namespace {

// Runs the program's work until done() holds, for at most about ten seconds of real time
// (the manual clock does not move by itself).
template <class Done>
bool settle(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        fnd::drainQueuesForTesting(0.02);
        ui::driver::runUntilIdle();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::vector<std::string> shownItems(TodayScheduleViewController& today) {
    std::vector<std::string> out;
    auto table = today.tableView();
    for (int i = 0; i < table->numberOfRowsInSection(0); ++i) {
        table->scrollToRowAtIndexPath({0, i}, ui::TableViewScrollPosition::None, false);
        if (auto cell = std::dynamic_pointer_cast<ScheduleCell>(table->cellForRowAtIndexPath({0, i})))
            out.push_back(cell->time_title()->text() + " " + cell->contextLabel()->text());
    }
    return out;
}

std::vector<std::string> blocks(const WeekScheduleViewController& week) {
    std::vector<std::string> out;
    for (const auto& unit : week.courseUntiArray()) out.push_back(unit->titleLabel()->text());
    std::sort(out.begin(), out.end());
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(TimetableRoad, TheProgramOpensOnTheSchoolsWeek) {
    fnd::ScopedManualClock clock;  // Monday 2026-03-02 08:00 in Shanghai: the school's seventh week
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    ASSERT_TRUE(roadtest::startAgainst(school, data));

    ui::Storyboard::resetRegistry();
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    timetable::registerScreens();
    auto app = std::make_shared<AppDelegate>();
    ASSERT_TRUE(ui::Application::sharedApplication().launch(app, scenes::kStoryboard));
    auto login = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(settle([&] { return login->m_vctrMain() && login->m_vctrMain()->isVisible(); }))
        << "asked: " << school.operations().size();

    // The tabs open on the timetable.
    auto tabs = std::dynamic_pointer_cast<MainTabbarViewController>(login->m_vctrMain());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(nav);
    auto tab = std::dynamic_pointer_cast<ScheduleViewController>(nav->viewControllers().front());
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->isVisible());

    // Its three pages loaded at once: today's and tomorrow's arrangements and both weeks.
    ASSERT_TRUE(settle([&] {
        return school.waitForOperation("GetScheduleList", 0, 2) && !tab->daySchedule()->dataArray().empty() &&
               !tab->weekSchedule()->courseUntiArray().empty() && !tab->nextWeekSchedule()->courseUntiArray().empty();
    })) << "asked: "
        << school.operations().size();
    app->window()->layoutIfNeeded();
    EXPECT_EQ(shownItems(*tab->daySchedule()),
              (std::vector<std::string>{"今天:08:00-09:40 数据结构", "今天:10:00-11:40 大学英语（四）",
                                        "今天:16:00-17:40 概率论与数理统计", "明天:08:00-09:40 离散数学",
                                        "明天:10:00-11:40 【调课】:大学物理（下）", "明天:14:00-15:40 体育（四）篮球",
                                        "2026-03-03 14:00-16:00 离散数学期中考试"}));
    const auto thisWeek = blocks(*tab->weekSchedule()), nextWeek = blocks(*tab->nextWeekSchedule());
    EXPECT_EQ(thisWeek.size(), 15u);
    EXPECT_EQ(nextWeek.size(), 15u);
    // The physics lab runs in odd weeks, the current-affairs lectures from the eighth.
    EXPECT_TRUE(has(thisWeek, "大学物理实验@物理实验中心302"));
    EXPECT_FALSE(has(thisWeek, "形势与政策@教三108"));
    EXPECT_FALSE(has(nextWeek, "大学物理实验@物理实验中心302"));
    EXPECT_TRUE(has(nextWeek, "形势与政策@教三108"));
    EXPECT_TRUE(has(thisWeek, "数据结构@教二201"));
    // The term calendar: twelve periods a day, the seventh week.
    EXPECT_EQ(app->COUNT(), "12");
    EXPECT_EQ(tab->weekSchedule()->tableView()->numberOfRowsInSection(0), 12);
    EXPECT_EQ(tab->title(), "第7周 星期一");
    EXPECT_TRUE(school.unknownOperations().empty());

    // What the school was asked is what the news service client writes for these calls.
    const auto todayBodies = school.requestBodies("GetTodayList");
    auto weekBodies = school.requestBodies("GetScheduleList");
    ASSERT_EQ(todayBodies.size(), 1u);
    ASSERT_EQ(weekBodies.size(), 2u);
    testsupport::FakeHttpServer written;
    auto facade = PELXWebServiceHelper::getSingletonInstance();
    facade->setPELXNewsServiceUrl_Key(written.url("/key/PELXNewsService.asmx"));
    facade->news().getTodayList();
    facade->news().getScheduleList();
    facade->news().getScheduleListOfWeekType(1);
    const auto sent = written.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(todayBodies[0], sent[0].body);
    std::vector<std::string> expected{sent[1].body, sent[2].body};
    std::sort(expected.begin(), expected.end());
    std::sort(weekBodies.begin(), weekBodies.end());
    EXPECT_EQ(weekBodies, expected);

    ui::Application::sharedApplication().setDelegate(nullptr);
}

}  // namespace
