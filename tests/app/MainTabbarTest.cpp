/*
 * Checks the tab container that follows a log-in: its five stacks, badges, daily reminder,
 * location fix, and the chain it runs when it first appears, from chat connection to version check
 * to upload of the click record. The fixture logs in, and open() builds and shows the container
 * and runs the loop until idle, so the server's answers, the chat link, the settings and the
 * record's age have to be in place before that call. Both service calls go to one path, where the
 * version answer is queued ahead of the click answer. A hand-moved clock, standing at 2026-03-02
 * 08:00:00 at the start, fixes the ages and stamps.
 */
#include <chrono>
#include <thread>

#include "app/BaseViewController.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "support/app/ShellTestSupport.h"

using shelltest::clickAnswer;
using shelltest::kMainServicePath;
using shelltest::ShellTest;
using shelltest::versionAnswer;

namespace {

class MainTabbarTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
    }
    // The container as the login screen opens it: from the storyboard, then shown.
    std::shared_ptr<MainTabbarViewController> open() {
        auto vc = ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                      ->instantiateViewControllerWithIdentifier(scenes::kMainTabbarVC);
        // A scene of another type leaves tabs null: nothing is shown, null is returned, and
        // ASSERT_TRUE(open()) stops the test before tabs is used.
        tabs = std::dynamic_pointer_cast<MainTabbarViewController>(vc);
        if (tabs) ui.show(tabs);
        ui::test::runUntilIdle();
        return tabs;
    }
    // The click record's period began `age` seconds ago.
    void periodStartedAgo(double age) {
        // With the clock at 2026-03-02 08:00:00, an age of 86401 gives 2026-03-01 07:59:59. The
        // text holds whole seconds, so a fraction in the age would be lost.
        const auto start = fnd::fromSecondsSince1970(fnd::secondsSince1970(clock->now()) - age);
        store().ClearClickTable();
        store().updateClickTableTime(fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").format(start));
    }
    // A tab without a badge reads as "-", which keeps it apart from a badge with empty text. The
    // index is not checked, so it must be that of an existing tab.
    std::string badge(int i) const {
        return tabs->tabBar()->items()[static_cast<std::size_t>(i)]->badgeValue().value_or("-");
    }
    // The loop runs after the post, so that work the observers put off is done before the caller
    // looks at the badges.
    void post(const char* name) {
        fnd::NotificationCenter::defaultCenter().post(name);
        ui::test::runUntilIdle();
    }

    // The container opened last, null until open() has run; opening again replaces it, and badge()
    // then reads the new one.
    std::shared_ptr<MainTabbarViewController> tabs;
};

}  // namespace

TEST_F(MainTabbarTest, FiveStacksOfPlainBaseScreens) {
    chat->connected = false;
    server.setDefault(versionAnswer({}));
    ASSERT_TRUE(open());
    // Fatal, because the loop below indexes the controllers without a check.
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(
            tabs->viewControllers()[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(nav);
        // Nothing has been pushed yet, so the top controller is the one the stack was built with.
        EXPECT_TRUE(std::dynamic_pointer_cast<BaseViewController>(nav->topViewController()));
        EXPECT_EQ(tabs->tabBar()->items()[static_cast<std::size_t>(i)]->title(),
                  MainTabbarViewController::tabTitles()[static_cast<std::size_t>(i)]);
    }
}

TEST_F(MainTabbarTest, SelectingATabRecordsItsKeyAndClearsItsBadge) {
    server.setDefault(versionAnswer({}));
    ASSERT_TRUE(open());
    // Both badges are set before any tap, so tab 3 still carries its "new" while tabs 1 and 2 are
    // tapped.
    post("ReceiveSchoolNotify");
    post("ReceiveGroupMsg");
    EXPECT_EQ(badge(2), "new");
    EXPECT_EQ(badge(3), "new");
    // In tab order: keys[i] is the click column that a tap on tab i must fill.
    const std::vector<std::string> keys{"s_school_schedule", "s_school_news", "s_school_notice", "s_interflow",
                                        "s_school_mycollege"};
    // Tab 0 comes last, so that its tap is a real change, from tab 4.
    for (int i : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ui::test::tapTab(tabs, i));
        EXPECT_EQ(tabs->currentSelectedItemIndex(), static_cast<unsigned long>(i));
        // A stamp is fourteen digits, date then time, such as 20260302080000; a column without a
        // click is empty.
        EXPECT_EQ(clickColumn(keys[static_cast<std::size_t>(i)]).size(), 14u);
        if (i == 2 || i == 3) {
            EXPECT_EQ(badge(i), "-");
        }
    }
}

TEST_F(MainTabbarTest, NewArrivalsBadgeTheirTabUnlessItIsTheSelectedOne) {
    server.setDefault(versionAnswer({}));
    ASSERT_TRUE(open());
    struct Case {
        int selected;
        const char* notification;
        int tab;
        bool badged;
    };
    // For each notification there is one case with another tab in front, which badges, and one
    // with its own tab in front, which does not. Group messages and headlines share tab 3.
    const Case cases[] = {
        {0, "ReceiveSchoolNotify", 2, true}, {2, "ReceiveSchoolNotify", 2, false}, {0, "ReceiveGroupMsg", 3, true},
        {3, "ReceiveGroupMsg", 3, false},    {1, "ReceiveHeadlineMsg", 3, true},   {3, "ReceiveHeadlineMsg", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.notification) + " on tab " + std::to_string(c.selected));
        ui::test::tapTab(tabs, c.selected);
        post(c.notification);
        EXPECT_EQ(badge(c.tab), c.badged ? "new" : "-");
        // The other of the two badged tabs must stay bare, so a notification that marked both
        // would fail here.
        EXPECT_EQ(badge(c.tab == 2 ? 3 : 2), "-");
        // The container serves all the cases, so a badge left standing would spoil the next one.
        ui::test::tapTab(tabs, c.tab);  // clears it again
    }
}

TEST_F(MainTabbarTest, EvaluationJumpSelectsServicesAndPostsHalfASecondLater) {
    server.setDefault(versionAnswer({}));
    ASSERT_TRUE(open());
    int pushes = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("EvaluationPush",
                                                                      [&](const fnd::Notification&) { ++pushes; });
    // The whole click row is kept for comparison, so a stamp under any key would show, not just
    // one for tab 4.
    const auto before = clickRow();
    post("EvaluationJump");
    EXPECT_EQ(tabs->selectedIndex(), 4);
    EXPECT_EQ(tabs->currentSelectedItemIndex(), 4u);
    EXPECT_EQ(clickRow(), before);  // no click for a jump made in code
    // The delay is pinned from both sides: nothing is posted 0.4 seconds after the jump, and the
    // one post has come at 0.5.
    ui::test::advance(0.4);
    EXPECT_EQ(pushes, 0);
    ui::test::advance(0.1);
    EXPECT_EQ(pushes, 1);
    // Tab 3 gets its badge, which shows that the jump left the container treating tab 4 as the
    // selected one.
    post("ReceiveGroupMsg");
    EXPECT_EQ(badge(3), "new");
}

TEST_F(MainTabbarTest, ExactlyOneDailyReminder) {
    server.setDefault(versionAnswer({}));
    // The setting is read when a container opens, so it has to be changed before open(). With it
    // off, no reminder is scheduled.
    SettingHelper::sharedInstance()->setLoadSec(false);
    open();
    auto& application = ui::Application::sharedApplication();
    EXPECT_TRUE(application.scheduledLocalNotifications().empty());

    SettingHelper::sharedInstance()->setLoadSec(true);
    open();
    open();  // a second container after a new login adds none
    // The reminders belong to the shared application and outlive the container that scheduled
    // them; one added per opening would make this 2.
    ASSERT_EQ(application.scheduledLocalNotifications().size(), 1u);
    const auto& n = application.scheduledLocalNotifications()[0];
    EXPECT_EQ(n.alertBody, "张三,您好,栖木学苑栗栗提醒您:看看今明两天的安排和通知哟");
    EXPECT_EQ(n.repeatInterval, ui::CalendarUnit::Day);
    EXPECT_EQ(n.soundName, ui::kLocalNotificationDefaultSoundName);
    ASSERT_TRUE(n.fireDate);
    // Just the time of day is checked here; the daily repeat above makes it come back at 07:30.
    EXPECT_EQ(fnd::DateFormatter("HH:mm").format(*n.fireDate), "07:30");
    EXPECT_TRUE(n.userInfo.isAbsent());
}

TEST_F(MainTabbarTest, ConnectThenVersionCheckThenClickUpload) {
    // One second more than a day, the smallest whole age at which the record is due.
    periodStartedAgo(86401);
    store().saveClickNumByKey("s_set");
    // Queued in the order of the calls. The third item is "False", so the update is not forced and
    // the chain goes on to the upload.
    server.enqueueFor(kMainServicePath, versionAnswer({"1.0.9", "修复问题", "False", "x"}));
    server.enqueueFor(kMainServicePath, clickAnswer(true));
    ASSERT_TRUE(open());
    EXPECT_EQ(chat->calls, std::vector<std::string>{"connect"});
    ASSERT_EQ(requestsTo("ververify_B"), 1u);
    ASSERT_EQ(requestsTo("insertFunctionrecords_B"), 1u);
    std::vector<std::string> bodies;  // the service calls in order (the avatar is fetched too)
    for (const auto& r : server.requests())
        if (r.requestLine.rfind("POST", 0) == 0) bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 2u);
    const auto version = bodies[0];
    EXPECT_NE(version.find("<PELXMainService:type>pelxstudent</PELXMainService:type>"), std::string::npos);
    EXPECT_NE(version.find("<PELXMainService:ver>8</PELXMainService:ver>"), std::string::npos);
    EXPECT_NE(version.find("<PELXMainService:mcid>345</PELXMainService:mcid>"), std::string::npos);
    const auto upload = bodies[1];
    // A click travels as its key and its stamp joined by a bar.
    EXPECT_NE(upload.find("<PELXMainService:str>s_set|20260302080000</PELXMainService:str>"), std::string::npos)
        << upload;
    // The same tag carries different numbers in the two calls: 345 in the version check, 12 in the
    // upload.
    EXPECT_NE(upload.find("<PELXMainService:mcid>12</PELXMainService:mcid>"), std::string::npos);
    // An accepted upload empties the column it sent and starts a new period at the clock's present
    // time.
    EXPECT_EQ(clickColumn("s_set"), "");
    EXPECT_EQ(clickColumn("time"), "2026-03-02 08:00:00");

    // Only the first appearance runs the chain.
    tabs->viewWillDisappear(false);
    tabs->viewDidDisappear(false);
    tabs->viewWillAppear(false);
    tabs->viewDidAppear(false);
    EXPECT_EQ(requestsTo("ververify_B"), 1u);
    EXPECT_EQ(chat->calls.size(), 1u);
}

TEST_F(MainTabbarTest, ARefusedConnectionSkipsTheVersionCheckAndTheUpload) {
    // Records the call as the expectation below reads it, but answers false, which must end the
    // chain there.
    struct Refusing : facadetest::RecordingChatLink {
        bool connect() override {
            calls.push_back("connect");
            return false;
        }
    };
    auto refusing = std::make_shared<Refusing>();
    app->setChatSession(refusing);
    // 90000 seconds is past the day's 86400, so the record is due and the missing upload can be
    // put down to the refused connection alone.
    periodStartedAgo(90000);
    open();
    EXPECT_EQ(refusing->calls, std::vector<std::string>{"connect"});
    EXPECT_EQ(requestsTo("ververify_B") + requestsTo("insertFunctionrecords_B"), 0u);
}

TEST_F(MainTabbarTest, EachFormOfVersionAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        int buttons;  // 0: no alert
        bool uploads;
    };
    // An alert comes from an answer of four or five items, and just the exact text "True" as third
    // item makes it forced. Answers of three or six items, and a failed call, raise no alert and
    // let the upload go ahead.
    const Case cases[] = {
        {"forced", {"2.0", "请更新", "True", "x"}, 1, false},
        {"optional", {"2.0", "可更新", "False", "x", "y"}, 2, true},
        {"lower-case true is optional", {"2.0", "可更新", "true", "x"}, 2, true},
        {"three items", {"2.0", "a", "True"}, 0, true},
        {"six items", {"2.0", "a", "True", "b", "c", "d"}, 0, true},
        {"no answer", {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::AlertView::clearShownAlerts();
        server.clearRequests();
        // The record is made overdue again for each case, so whether it is uploaded depends on the
        // version answer.
        periodStartedAgo(100000);
        if (std::string(c.name) == "no answer")
            server.enqueueFor(kMainServicePath, testsupport::Answer::withStatus(500));
        else server.enqueueFor(kMainServicePath, versionAnswer(c.items));
        // A forced update stops the chain before the upload, so that case needs no click answer.
        if (c.uploads) server.enqueueFor(kMainServicePath, clickAnswer(false));
        open();
        if (c.buttons) {
            ASSERT_EQ(alerts().size(), 1u);
            // The first item of the answer ends the title, and the second is the message.
            EXPECT_EQ(alerts()[0]->title(), "发现新版本 V2.0");
            EXPECT_EQ(alerts()[0]->message(), c.items[1]);
            EXPECT_EQ(alerts()[0]->numberOfButtons(), c.buttons);
            // The tag tells the two alerts apart: 111 for the forced one with its single button,
            // 222 for the optional one.
            EXPECT_EQ(alerts()[0]->tag(), c.buttons == 1 ? 111 : 222);
        } else {
            EXPECT_TRUE(alerts().empty());
        }
        EXPECT_EQ(requestsTo("insertFunctionrecords_B"), c.uploads ? 1u : 0u);
        // An alert left open would still be in front when the next case opens its container.
        for (const auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

TEST_F(MainTabbarTest, UpdateButtonsOpenTheStoreAndAForcedUpdateEndsTheProgram) {
    auto& application = ui::Application::sharedApplication();
    server.enqueueFor(kMainServicePath, versionAnswer({"2.0", "可更新", "False", "x"}));
    open();
    ASSERT_TRUE(ui::test::pressAlertButton("跳过"));
    EXPECT_TRUE(application.openedURLs().empty());

    server.enqueueFor(kMainServicePath, versionAnswer({"2.0", "可更新", "False", "x"}));
    open();
    ASSERT_TRUE(ui::test::pressAlertButton("升级"));
    EXPECT_EQ(application.openedURLs(), std::vector<std::string>{MainTabbarViewController::storePageURL()});
    // Still -1, the value that stands while the program has not been ended: an optional update
    // opens the store page and goes no further.
    EXPECT_EQ(exitStatus, -1);

    server.enqueueFor(kMainServicePath, versionAnswer({"2.0", "请更新", "True", "x"}));
    open();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // The opened addresses add up over the test: none from the skip, one from the optional update,
    // one from the forced one.
    EXPECT_EQ(application.openedURLs().size(), 2u);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(MainTabbarViewController::storePageURL(), "https://apps.example.com/us/app/id900000001");
}

TEST_F(MainTabbarTest, TheClickRecordIsUploadedOnlyWhenMoreThanADayOld) {
    struct Case {
        const char* name;
        double age;  // < 0: a placeholder row with an empty time
        bool uploads;
    };
    // The limit is strict: at 86400 seconds the record stays, at 86401 it goes.
    const Case cases[] = {
        {"fresh placeholder", -1, false},
        {"an hour", 3600, false},
        {"exactly a day", 86400, false},
        {"a day and a second", 86401, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        if (c.age < 0) {
            // Rebuilds the record as a single row whose time is empty, a state that
            // periodStartedAgo() cannot produce.
            store().deleteTable("T_CLICK_ONE");
            store().insertClickTable("");
        } else {
            periodStartedAgo(c.age);
        }
        server.enqueueFor(kMainServicePath, versionAnswer({}));
        server.enqueueFor(kMainServicePath, clickAnswer(true));
        open();
        EXPECT_EQ(requestsTo("insertFunctionrecords_B"), c.uploads ? 1u : 0u);
        if (c.age < 0) {
            // Without a start time there is no age to measure, so opening writes the present time
            // instead of uploading.
            EXPECT_EQ(clickColumn("time"), "2026-03-02 08:00:00");  // a period begins now
        }
    }
}

TEST_F(MainTabbarTest, StampsRecordedDuringTheUploadSurviveAndARefusalKeepsAll) {
    periodStartedAgo(90000);
    store().saveClickNumByKey("s_school_news");
    server.enqueueFor(kMainServicePath, versionAnswer({}));
    server.enqueueFor(kMainServicePath, clickAnswer(false));
    open();
    // The refusal leaves the period's start alone too, so the record is still overdue and the
    // second open() uploads again without any new set-up.
    EXPECT_EQ(clickColumn("s_school_news"), "20260302080000");  // refused: everything stays

    // The student taps while the upload waits for its answer: the answer waits for the tap.
    server.enqueueFor(kMainServicePath, versionAnswer({}));
    server.enqueueFor(kMainServicePath, clickAnswer(true).heldUntil("tapped"));
    // Started before open(), which keeps the main thread until the held answer has been dealt
    // with. It polls for at most 1000 times 5 milliseconds, about five seconds, then goes on
    // regardless.
    std::thread tapper([this] {
        // Once the second upload has reached the server.
        for (int i = 0; i < 1000 && requestsTo("insertFunctionrecords_B") < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The clock and the store are changed on the main queue, which open() is turning
        // meanwhile, and not on the tapper's thread. The release comes last, so the answer cannot
        // overtake the new stamps.
        fnd::mainQueue().async([this] {
            // Five seconds make the new stamp, 20260302080005, differ from the uploaded
            // 20260302080000; with equal stamps a kept click could not be told from an old one.
            clock->advance(5);
            store().saveClickNumByKey("s_school_news");
            store().saveClickNumByKey("s_set");
            server.release("tapped");
        });
    });
    open();
    // A thread still joinable when destroyed would end the whole process.
    tapper.join();
    EXPECT_EQ(requestsTo("insertFunctionrecords_B"), 2u);
    // The accepted answer must not wipe a column that has been stamped again since it was sent.
    EXPECT_EQ(clickColumn("s_school_news"), "20260302080005");
    EXPECT_EQ(clickColumn("s_set"), "20260302080005");
    EXPECT_EQ(clickColumn("time"), "2026-03-02 08:00:05");
}

TEST_F(MainTabbarTest, OneLocationFixForTheCurrentRegion) {
    server.setDefault(versionAnswer({}));
    // The scripts are set before open(), because the container asks for its location while
    // opening.
    device::LocationManager::setScript({device::LocationScript::Outcome::Fix, {30.5, 114.3}, {}});
    device::GeocoderScript geo;
    geo.placemarks.push_back({fnd::ValueMap{{"State", fnd::Value(std::string("湖北省"))}}});
    device::Geocoder::setScript(geo);
    open();
    ui::test::runUntilIdle();
    EXPECT_EQ(device::LocationManager::startCount(), 1);
    ASSERT_EQ(device::Geocoder::requests().size(), 1u);
    // One fix is enough: the manager has been stopped, and the placemark's "State" is what is
    // stored as the current city.
    EXPECT_FALSE(tabs->locationManager()->isUpdating());
    EXPECT_EQ(*fnd::UserDefaults::standard().object("currentCity").text(), "湖北省");

    // Location switched off for the program.
    device::LocationManager::setScript(
        {device::LocationScript::Outcome::Failure, {}, {device::LocationError::Code::Denied, "denied"}});
    open();
    ui::test::runUntilIdle();
    ASSERT_FALSE(alerts().empty());
    // The denial shows an alert without a title. The last alert is read, since earlier ones may be
    // in the list as well.
    EXPECT_EQ(alerts().back()->message(), "定位未开启");
    EXPECT_EQ(alerts().back()->title(), "");
}
