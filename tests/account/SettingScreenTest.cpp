/*
 * Drives the settings screen by tapping its twelve rows, its avatar and its logout button, and
 * checks what each leaves behind in the settings file, the scheduled reminders, the store, the
 * picture cache, the chat calls and the click record. show() has to run before the fixture's cell,
 * subtitle and picker helpers, since it fills `settings`, which they read. Rows are addressed by
 * number; the first test's table says which is which. The online logout starts from the login
 * screen instead, because leaving the account has to uncover it again.
 */
#include <filesystem>
#include <set>

#include "AccountTestSupport.h"
#include "account/SettingViewController.h"
#include "account/SuggestionViewController.h"
#include "app/MainTabbarViewController.h"
#include "facade/MainCalls.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageSwitch.h"
#include "store/SettingHelper.h"
#include "support/render/ImageCompare.h"

using accounttest::AccountTest;
using testsupport::Answer;

namespace {

class SettingScreenTest : public AccountTest {
protected:
    // Settings or server answers that the screen should meet on opening have to be prepared before
    // this call, as the avatar and picture tests do.
    std::shared_ptr<SettingViewController> show() {
        settings = showInNavigation(std::make_shared<SettingViewController>());
        return settings;
    }
    // Lays the table out first so that its cells are up to date. A row out of sight may have no
    // cell, so the first test scrolls to each row before asking for it.
    std::shared_ptr<ui::TableViewCell> cell(int row) {
        settings->tableView()->layoutIfNeeded();
        return settings->tableView()->cellForRowAtIndexPath({0, row});
    }
    // Null when the row has no cell and also when its accessory is something other than a switch.
    std::shared_ptr<ui::ImageSwitch> switchOf(int row) {
        auto c = cell(row);
        return c ? std::dynamic_pointer_cast<ui::ImageSwitch>(c->accessoryView()) : nullptr;
    }
    // A missing detail label and an empty one both read as "". The cell itself is not checked, so
    // the row must be on screen.
    std::string subtitle(int row) {
        auto detail = cell(row)->detailTextLabel();
        return detail ? detail->text() : std::string();
    }
    bool tapRow(int row) { return ui::test::tapRow(settings->tableView(), {0, row}); }
    // Refers to the application's own list, so each call sees the current reminders without a
    // fresh copy.
    const std::vector<ui::LocalNotification>& reminders() const {
        return ui::Application::sharedApplication().scheduledLocalNotifications();
    }
    static std::string timeOf(const ui::LocalNotification& n) {
        return n.fireDate ? fnd::DateFormatter("HH:mm").format(*n.fireDate) : "<none>";
    }
    // Whether the time picker is up (its bottom at the view's bottom).
    bool pickerShown() const {
        // The picker may not exist yet, and once made it is told apart by position: hidden, it
        // lies below the view's bottom. Half a point is allowed for rounding, so in a view 460
        // high a bottom at 460.5 still counts as up.
        const auto& picker = settings->pickerView();
        return picker && picker->frame().maxY() <= settings->view()->bounds().height() + 0.5;
    }
    // The shared helper, as the screen uses it. What has reached the disk is checked in the switch
    // test through a separate instance.
    SettingHelper& file() { return *SettingHelper::sharedInstance(); }

    std::shared_ptr<SettingViewController> settings;
};

}  // namespace

TEST_F(SettingScreenTest, TheRowsTheirTextsAndHeights) {
    show();
    struct RowCase {
        int row;
        std::string text;
        double height;
        const char* accessory;  // "switch", "arrow" or ""
    };
    // The rows add up to 486 points, and the header and footer come on top.
    const RowCase rows[] = {
        {0, "新消息声音提醒", 44, "switch"},
        {1, "2G/3G自动加载图片", 44, "switch"},
        {2, "秘书提醒", 44, "switch"},
        {3, "", 20, ""},
        {4, "修改密码", 44, "arrow"},
        {5, "修改手机号码", 44, "arrow"},
        {6, "修改邮箱地址", 44, "arrow"},
        {7, "", 20, ""},
        {8, "意见反馈", 44, "arrow"},
        {9, "喜欢我，去给个评价吧", 44, "arrow"},
        {10, "关于栖木学苑 2.0.0", 44, "arrow"},
        {11, "清除缓存数据", 50, ""},
    };
    auto table = settings->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 12);
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, r.row}).height(), r.height);
        // Unanimated, so that the row is in place when cell() asks for it on the next line.
        table->scrollToRowAtIndexPath({0, r.row}, ui::TableViewScrollPosition::None, false);
        auto c = cell(r.row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->textLabel()->text(), r.text);
        // The switch is tried first because it, too, is a non-null accessory; the other way round
        // it would count as an arrow. Whatever else sits there is taken for the arrow.
        const std::string accessory = std::dynamic_pointer_cast<ui::ImageSwitch>(c->accessoryView()) ? "switch"
                                      : c->accessoryView()                                           ? "arrow"
                                                                                                     : "";
        EXPECT_EQ(accessory, r.accessory);
    }
    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(cell(11)->textLabel()->textAlignment(), ui::TextAlignment::Center);
    // The header: the student's name under the avatar; the footer: the logout button.
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    EXPECT_TRUE(ui::test::findReachable(table, "张三"));
    EXPECT_TRUE(ui::test::findReachable<ui::Button>(settings->view(), "头像"));
    // The logout button is in the footer below row 11, so the last row is scrolled up to bring it
    // into view.
    table->scrollToRowAtIndexPath({0, 11}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    EXPECT_TRUE(ui::test::findReachable<ui::Button>(settings->view(), "退出当前账号"));
}

TEST_F(SettingScreenTest, SoundAndPictureSwitchesWriteTheSettingsFileAtOnceAndRecordTheirClicks) {
    show();
    struct SwitchCase {
        int row;
        std::function<bool()> setting;
        const char* clickKey;
    };
    // Read from the file itself each time, as the next start would.
    const auto onDisk = [] { return SettingHelper(fnd::Paths::inDocuments(SettingHelper::kFileName)); };
    const SwitchCase cases[] = {{0, [onDisk] { return onDisk().sound(); }, "s_set_sound"},
                                {1, [onDisk] { return onDisk().loadImage(); }, "s_set_download"}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.clickKey);
        ASSERT_TRUE(c.setting());  // on by default
        // Two taps take the setting off and on again, and each is written and counted, whichever
        // way the switch goes.
        ASSERT_TRUE(ui::test::tap(switchOf(c.row)));
        EXPECT_FALSE(c.setting());
        EXPECT_EQ(clicks(c.clickKey), 1u);
        ASSERT_TRUE(ui::test::tap(switchOf(c.row)));
        EXPECT_TRUE(c.setting());
        EXPECT_EQ(clicks(c.clickKey), 2u);
    }
}

TEST_F(SettingScreenTest, TheDailyReminderIsScheduledOnceAtTheChosenTimeAndCancelledWhenOff) {
    show();
    // Off: a tap on the row shows no picker.
    ASSERT_TRUE(tapRow(2));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(subtitle(2), "");

    // On: one reminder at the default time, greeting the student.
    ASSERT_TRUE(ui::test::tap(switchOf(2)));
    // The switch alone is enough: the setting is stored and the reminder scheduled without the
    // picker being opened.
    EXPECT_TRUE(file().sec());
    ASSERT_EQ(reminders().size(), 1u);
    EXPECT_EQ(timeOf(reminders()[0]), "07:30");
    EXPECT_EQ(reminders()[0].alertBody, "张三,您好,栖木学苑栗栗提醒您:看看今明两天的安排和通知哟");
    EXPECT_EQ(reminders()[0].repeatInterval, ui::CalendarUnit::Day);
    EXPECT_EQ(subtitle(2), "提醒时间:7:30");
    // Both counts are unsigned, so a sum of 0 means that neither of the other two switches' keys
    // was touched.
    EXPECT_EQ(clicks("s_set_sound") + clicks("s_set_download"), 0u);

    // A new time from the picker is stored and replaces the reminder.
    ASSERT_TRUE(tapRow(2));
    ASSERT_TRUE(pickerShown());
    // The day is arbitrary; the hour and minute are what gets stored, as "21:05".
    settings->datePicker()->userPickDate(*fnd::DateFormatter("yyyy-MM-dd HH:mm").parse("2026-03-02 21:05"));
    ASSERT_TRUE(ui::test::tapText(settings->view(), "确定"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(file().secTime(), "21:05");
    EXPECT_EQ(subtitle(2), "提醒时间:21:05");
    // Still one: the old reminder has to be cancelled when the new one is scheduled, or the
    // student would be greeted at 7:30 as well.
    ASSERT_EQ(reminders().size(), 1u);
    EXPECT_EQ(timeOf(reminders()[0]), "21:05");

    // "取消" changes nothing.
    ASSERT_TRUE(tapRow(2));
    // Moves the wheel to 06:00 first, so that there is a change for the cancel button to throw
    // away.
    settings->datePicker()->userPickDate(*fnd::DateFormatter("yyyy-MM-dd HH:mm").parse("2026-03-02 06:00"));
    ASSERT_TRUE(ui::test::tapText(settings->view(), "取消"));
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(file().secTime(), "21:05");
    ASSERT_EQ(reminders().size(), 1u);
    EXPECT_EQ(timeOf(reminders()[0]), "21:05");

    // Off while the picker is up: it slides out and every reminder goes.
    ASSERT_TRUE(tapRow(2));
    ASSERT_TRUE(pickerShown());
    ASSERT_TRUE(ui::test::tap(switchOf(2)));
    EXPECT_FALSE(pickerShown());
    EXPECT_FALSE(file().sec());
    EXPECT_TRUE(reminders().empty());
    EXPECT_EQ(subtitle(2), "");
}

TEST_F(SettingScreenTest, TheAccountRowsAnswerWithThePortalMessageAndTheBlankRowsDoNothing) {
    show();
    // A null clickKey marks a row that records no click; the check on the record's size after the
    // loop covers it.
    struct PortalCase {
        int row;
        const char* clickKey;
    };
    for (const PortalCase& c :
         {PortalCase{4, nullptr}, PortalCase{5, "s_set_modifyphone"}, PortalCase{6, "s_set_modifymail"}}) {
        SCOPED_TRACE(c.row);
        // Without this, a row that showed nothing would pass on the alert of the row before it, as
        // all three expect the same words.
        ui::AlertView::clearShownAlerts();
        ASSERT_TRUE(tapRow(c.row));
        EXPECT_EQ(lastAlert(), "提示 / 由于已和学校校园信息门户对接，本平台不再提供此功能!");
        EXPECT_EQ(nav->topViewController(), settings);
        if (c.clickKey) {
            EXPECT_EQ(clicks(c.clickKey), 1u);
        }
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    }
    EXPECT_EQ(clickRow().size(), 72u);  // the 71 keys and the time: none recorded by row 4
    // Joins the raw text of both columns, so a click recorded in either by the blank rows would
    // change it.
    const std::string before = clickColumn("s_set_modifyphone") + clickColumn("s_set_modifymail");
    ui::AlertView::clearShownAlerts();
    // The result of the tap is left unchecked: a blank row may refuse the tap or ignore it, as
    // long as nothing follows.
    for (int blank : {3, 7}) tapRow(blank);
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    EXPECT_EQ(nav->topViewController(), settings);
    EXPECT_EQ(clickColumn("s_set_modifyphone") + clickColumn("s_set_modifymail"), before);
}

TEST_F(SettingScreenTest, FeedbackAboutAndRatingRowsOpenTheirPlaces) {
    show();
    ASSERT_TRUE(tapRow(8));
    // Lets the push finish before the top controller is read.
    ui::test::runUntilIdle();
    auto feedback = std::dynamic_pointer_cast<SuggestionViewController>(nav->topViewController());
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->hidesBottomBarWhenPushed());
    EXPECT_EQ(clicks("s_set_feedback"), 1u);
    // Goes back to the settings list, without animation, so that the next row can be tapped.
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();

    ASSERT_TRUE(tapRow(10));
    ui::test::runUntilIdle();
    // Compared by class name, which spares this test the controller's header.
    EXPECT_EQ(nav->topViewController()->className(), "AboutViewController");
    EXPECT_EQ(clicks("s_set_about"), 1u);
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();

    ASSERT_TRUE(tapRow(9));
    // The whole list is compared, so exactly one address may have been opened, and the two rows
    // before must have opened none.
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
              std::vector<std::string>{MainTabbarViewController::storePageURL()});
}

TEST_F(SettingScreenTest, ClearingTheCacheEmptiesTheTablesThenAsksForTheGroupsOnlyWhenItCan) {
    struct CacheCase {
        const char* name;
        bool online, chatConnected;
        std::vector<std::string> chatCalls;
        std::string alert;
    };
    // The table is emptied in each case; network and chat decide what follows. The offline case
    // has the chat connected, which shows that a live chat alone does not lead to a group request.
    const CacheCase cases[] = {
        {"offline", false, true, {}, ""},
        {"online and connected", true, true, {"getGroupList"}, ""},
        {"online, chat down", true, false, {}, "温馨提示 / 与服务器断开连接，是否重新连接？"},
    };
    show();
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew in each round, because the round before has emptied the table.
        SchoolNotifyXMPP notify;
        notify.umcid = 345;
        notify.title = std::string("通知");
        store().insertSchoolNotifyTable(notify);
        app->setIsNetConnected(c.online);
        chat->connected = c.chatConnected;
        chat->calls.clear();
        ui::AlertView::clearShownAlerts();

        ASSERT_TRUE(tapRow(11));
        auto sheet = ui::test::frontActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "确定清除人信息、学校通知等缓存数据？");
        // The tag tells this sheet from the logout sheet, which carries 950.
        EXPECT_EQ(sheet->tag(), 900);
        ASSERT_TRUE(ui::test::pressActionSheetButton("确定"));

        EXPECT_TRUE(store().selectFromTable("T_SCHOOL_NOTIFY").empty());
        EXPECT_EQ(chat->calls, c.chatCalls);
        // An empty text means that no alert was shown, as the list was cleared at the start of the
        // round.
        EXPECT_EQ(lastAlert(), c.alert);
    }
    EXPECT_EQ(clicks("s_set_clearcache"), 3u);  // the click record is not a cache

    // "取消" keeps everything.
    SchoolNotifyXMPP kept;
    kept.umcid = 345;
    store().insertSchoolNotifyTable(kept);
    ASSERT_TRUE(tapRow(11));
    ASSERT_TRUE(ui::test::pressActionSheetButton("取消"));
    // The loop left the table empty, so the one row is the notice stored just above.
    EXPECT_EQ(store().selectFromTable("T_SCHOOL_NOTIFY").size(), 1u);
}

TEST_F(SettingScreenTest, PullingTheListStretchesTheGreenHeaderAndItComesBackAtRest) {
    show();
    auto table = settings->tableView();
    table->beginDragging();
    table->dragTo({0, -30});
    // Pulled down by 30, the picture grows from 150 to 180 high, a factor of 1.2. The width
    // follows from 320 to 384, and half of the extra 64 goes to the left, hence x = -32.
    EXPECT_EQ(settings->imgProfile()->frame(), (ui::Rect{-32, 0, 384, 180}));
    table->endDragging(false, std::nullopt);
    EXPECT_EQ(settings->imgProfile()->frame(), (ui::Rect{0, 0, 320, 150}));
    // Scrolled up, it follows the list.
    table->setContentOffset({0, 40});
    // Scrolling up by 40 moves the picture by -40 and leaves its size alone; it stretches on a
    // pull but does not shrink.
    EXPECT_EQ(settings->imgProfile()->frame(), (ui::Rect{0, -40, 320, 150}));
}

TEST_F(SettingScreenTest, LogoutIsRefusedOffline) {
    show();
    app->setIsNetConnected(false);
    settings->tableView()->scrollToRowAtIndexPath({0, 11}, ui::TableViewScrollPosition::Top, false);
    ASSERT_TRUE(ui::test::tapText(settings->view(), "退出当前账号"));
    EXPECT_EQ(lastAlert(), "提示 / 无法连接服务器，注销失败，请联网后重试！");
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    // The click is recorded even though the logout is refused. The chat is not called and the
    // umcid stays, so the student remains logged in.
    EXPECT_EQ(clicks("s_set_exit"), 1u);
    EXPECT_TRUE(chat->calls.empty());
    EXPECT_EQ(facade->umcid(), 345);
}

TEST_F(SettingScreenTest, LogoutOnlineLeavesTheAccountAndUncoversTheLoginScreen) {
    // A saved session that opens the tabs (offline start), then the network comes.
    facade->setLoginpass(std::string("pw123456"));
    facade->setAutologin(std::string("YES"));
    facade->setIsInfomation(1.0);
    facade->saveUserData();
    app->setIsNetConnected(false);
    // Switches the reminder on before the tabs open, so that the logout has one to cancel.
    SettingHelper::sharedInstance()->setLoadSec(true);
    auto login = std::make_shared<PelxLoginViewController>();
    ui.show(login);
    settle();
    ASSERT_TRUE(login->m_vctrMain());
    // Has to come before the logout, which is refused while offline.
    app->setIsNetConnected(true);
    ui.window()->layoutIfNeeded();
    ASSERT_TRUE(ui::test::tapText(ui.window(), "设置"));
    settle();
    ui.window()->layoutIfNeeded();
    auto screen = ui::test::frontmostController<SettingViewController>(ui.window());
    ASSERT_TRUE(screen);
    // Proves that a reminder exists; without this, the empty list expected after the logout could
    // have been empty all along.
    ASSERT_FALSE(ui::Application::sharedApplication().scheduledLocalNotifications().empty());

    screen->tableView()->scrollToRowAtIndexPath({0, 11}, ui::TableViewScrollPosition::Top, false);
    ASSERT_TRUE(ui::test::tapText(screen->view(), "退出当前账号"));
    auto sheet = ui::test::frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "退出账号会清除个人信息、学校通知等缓存数据，确定退出？");
    EXPECT_EQ(sheet->tag(), 950);
    ASSERT_TRUE(ui::test::pressActionSheetButton("确定"));
    settle();

    // The whole list is compared: one connect from the session before, then the logout message,
    // then the end of the stream that carried it.
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"connect", "sendLogout", "teardownStream"}));
    // The tab controller still exists after the logout; what counts is that its view no longer
    // covers the login screen.
    EXPECT_FALSE(login->m_vctrMain()->view()->superview());
    EXPECT_TRUE(ui::test::findReachable(login->view(), "输入您的密码"));
    EXPECT_FALSE(std::filesystem::exists(sessionFileOnDisk()));
    // The password is kept apart from the session file, so its removal is checked separately, as
    // is that of the settings file below.
    EXPECT_EQ(device::SecretStore::shared().secret(PELXWebServiceHelper::kPasswordSecretName), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(fnd::Paths::inDocuments(SettingHelper::kFileName)));
    EXPECT_TRUE(ui::Application::sharedApplication().scheduledLocalNotifications().empty());
    // The facade's values in memory have to go as well as the files, or the running program would
    // still act for the old account.
    EXPECT_EQ(facade->umcid(), std::nullopt);
    EXPECT_EQ(facade->autologin(), "NO");
}

TEST_F(SettingScreenTest, TheHeaderShowsTheAvatarTheSchoolHas) {
    ui::Image avatar(8, 8);
    // Each pixel has four bytes; setting the first and the fourth gives full red at full opacity.
    for (std::size_t i = 0; i < avatar.rgba.size(); i += 4) avatar.rgba[i] = avatar.rgba[i + 3] = 255;
    server.enqueueFor("/head/345.jpg", Answer::ok(net::encodePNG(avatar), "image/png"));
    // Queued a second time so that a repeated request for the avatar is answered too.
    server.enqueueFor("/head/345.jpg", Answer::ok(net::encodePNG(avatar), "image/png"));
    show();
    const auto shown = [this] { return settings->headImage()->imageForState(ui::ControlStateNormal); };
    // The width of 8 tells the school's picture from whatever the button showed before. The null
    // check comes first because the button may have no image yet.
    ASSERT_TRUE(waitFor([&] { return shown() && shown()->width == 8; }));
    // Waited for separately, since the picture may be on screen before it has been written to the
    // disk cache.
    EXPECT_TRUE(
        waitFor([&] { return net::ImageCache::shared().diskImageExistsWithKey(facade->main().headImageKey()); }));
}

TEST_F(SettingScreenTest, APickedAvatarIsShownUploadedAndAnnounced) {
    show();
    int announced = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("headImageChanged",
                                                                      [&](const fnd::Notification&) { ++announced; });
    const std::string key = facade->main().headImageKey();
    auto& cache = net::ImageCache::shared();
    auto picked = std::make_shared<ui::Image>(640, 480);
    struct UploadCase {
        const char* answer;
        std::string alert;
        int announced;
        bool cacheKept;
    };
    // The refusal comes first, so its zero announcements cannot be blurred by those of a success.
    for (const UploadCase& c :
         {UploadCase{"false", "提示 / 头像上传失败", 0, true}, UploadCase{"true", "提示 / 头像上传成功", 1, false}}) {
        SCOPED_TRACE(c.answer);
        // Puts an old avatar under the student's key in each round. A refused upload must leave it
        // there; an accepted one must remove it, because it no longer matches what the school
        // holds.
        cache.storeImage(std::make_shared<ui::Image>(2, 2), key);
        server.enqueueFor(accounttest::kOrclPath, accounttest::mainAnswer("saveFileOfPic", c.answer));
        ASSERT_TRUE(ui::test::tap(settings->headImage()));
        ASSERT_TRUE(ui::test::pressActionSheetButton("从相册选择"));
        ASSERT_TRUE(ui::test::presentedImagePicker());
        ASSERT_TRUE(ui::test::pickImage(picked));
        // The picked picture shows at once, at the avatar's size, whatever the school says.
        const auto shown = settings->headImage()->imageForState(ui::ControlStateNormal);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, 200);
        // No clock step is needed here: the announcement is expected once pending work is done,
        // unlike on the profile form, where it follows a second later.
        settle();
        EXPECT_EQ(lastAlert(), c.alert);
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(cache.diskImageExistsWithKey(key), c.cacheKept);
        // Compares pointers: the button must still hold the very image set at picking, even after
        // a refusal.
        EXPECT_EQ(settings->headImage()->imageForState(ui::ControlStateNormal), shown);
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        // Each case states its own number of announcements, so the counter starts over.
        announced = 0;
    }
    // Counted here, before the camera check below taps the avatar a third time.
    EXPECT_EQ(clicks("s_set_avatar"), 2u);  // once per tap
    const auto uploads = bodiesOf("saveFileOfPic");
    // Must hold before uploads[1] is read. The file name in that body is the umcid, 345, with
    // .jpg, the same name the avatar is fetched under.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(uploads[1].find("<PELXMainService:fileName>345.jpg</PELXMainService:fileName>"), std::string::npos);

    // Without a camera the sheet's second button says so.
    ASSERT_TRUE(ui::test::tap(settings->headImage()));
    ASSERT_TRUE(ui::test::pressActionSheetButton("使用手机拍照"));
    EXPECT_EQ(lastAlert(), "提示 / 相机不可用！");
    EXPECT_FALSE(ui::test::presentedImagePicker());
}

TEST_F(SettingScreenTest, Picture) {
    // Has to be set before show(), so that the screen opens with the switch on and the subtitle in
    // place.
    file().setLoadSec(true);  // with the reminder's time under its row
    show();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    // Names each picture the renderer could not find, which says more than the mismatch against
    // the reference image that would follow.
    for (const auto& m : missing) ADD_FAILURE() << "missing picture " << m;
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/settings.png", "settings"));
}
