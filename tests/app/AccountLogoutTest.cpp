#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/AccountLogout.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/Application.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"
#include "support/facade/FacadeTestSupport.h"

using facadetest::FacadeTest;

namespace {

// Whether the file is there once the writes on their way to it are done.
bool exists(const std::string& path) {
    fnd::FilesWrittenLater::shared().synchronize();
    return std::filesystem::exists(path);
}

class AccountLogoutTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        facade->setUmcid(345);
        facade->setAutologin(std::string("YES"));
        facade->setLoginpass(std::string("pw"));
        facade->saveUserData();
        SettingHelper::sharedInstance()->setSound(false);
        ui::LocalNotification reminder;
        reminder.alertBody = "reminder";
        ui::Application::sharedApplication().scheduleLocalNotification(reminder);
        DBManager::sharedInstance()->deleteAllTable();
        SchoolNotifyXMPP notify;
        notify.umcid = 345;
        notify.title = std::string("通知");
        DBManager::sharedInstance()->insertSchoolNotifyTable(notify);
        net::ImageCache::shared().storeImage(std::make_shared<ui::Image>(1, 1), "avatar");
    }

    std::size_t rows(const std::string& table) { return DBManager::sharedInstance()->selectFromTable(table).size(); }
    std::string settingsFile() { return fnd::Paths::inDocuments(SettingHelper::kFileName); }
};

}  // namespace

TEST_F(AccountLogoutTest, RefusedOfflineWithItsAlertAndNothingChanges) {
    bool removed = false;
    if (AccountLogout::mayLogOut(false)) AccountLogout::run([&] { removed = true; });

    auto alert = ui::test::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "无法连接服务器，注销失败，请联网后重试！");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alert->tag(), 800);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(chat->calls.empty());
    EXPECT_TRUE(exists(facade->dataFilePath()));
    EXPECT_TRUE(exists(settingsFile()));
    EXPECT_EQ(facade->umcid(), 345);
    EXPECT_EQ(rows("T_SCHOOL_NOTIFY"), 1u);
    EXPECT_EQ(ui::Application::sharedApplication().scheduledLocalNotifications().size(), 1u);
}

TEST_F(AccountLogoutTest, OnlineEveryStepRunsInOrder) {
    ASSERT_TRUE(AccountLogout::mayLogOut(true));
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());

    std::vector<std::string> seen;
    chat->onCall = [&](const std::string& call) {
        seen.push_back(call);
        if (call == "sendLogout") {
            // Reminders are gone; the files, the user and the caches are still there.
            EXPECT_TRUE(ui::Application::sharedApplication().scheduledLocalNotifications().empty());
            EXPECT_TRUE(exists(settingsFile()));
            EXPECT_TRUE(exists(facade->dataFilePath()));
            EXPECT_EQ(facade->umcid(), 345);
            EXPECT_EQ(rows("T_SCHOOL_NOTIFY"), 1u);
            EXPECT_TRUE(net::ImageCache::shared().diskImageExistsWithKey("avatar"));
        } else if (call == "teardownStream") {
            EXPECT_FALSE(exists(settingsFile()));
            EXPECT_FALSE(exists(facade->dataFilePath()));
            EXPECT_EQ(facade->autologin(), "NO");
            EXPECT_EQ(facade->umcid(), std::nullopt);
            EXPECT_EQ(rows("T_SCHOOL_NOTIFY"), 0u);
            EXPECT_EQ(rows("T_CLICK_ONE"), 1u);  // the click records stay
            EXPECT_FALSE(net::ImageCache::shared().diskImageExistsWithKey("avatar"));
        }
    };
    AccountLogout::run([&] { seen.push_back("removeTabContainerView"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"sendLogout", "teardownStream", "removeTabContainerView"}));
    EXPECT_EQ(device::SecretStore::shared().secret("loginpass"), std::nullopt);
}

TEST_F(AccountLogoutTest, CancellingTheProfileCompletionKeepsTheRemindersAndTheSettings) {
    std::vector<std::string> seen;
    chat->onCall = [&](const std::string& call) { seen.push_back(call); };
    AccountLogout::runFromProfileCompletion([&] { seen.push_back("removeView"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"sendLogout", "teardownStream", "removeView"}));
    EXPECT_FALSE(exists(facade->dataFilePath()));
    EXPECT_EQ(facade->umcid(), std::nullopt);
    EXPECT_EQ(rows("T_SCHOOL_NOTIFY"), 0u);
    EXPECT_FALSE(net::ImageCache::shared().diskImageExistsWithKey("avatar"));
    EXPECT_TRUE(exists(settingsFile()));
    EXPECT_FALSE(SettingHelper::sharedInstance()->sound());
    EXPECT_EQ(ui::Application::sharedApplication().scheduledLocalNotifications().size(), 1u);
}

// Logout says the student's data is cleared: after it no file of the documents folder
// (the store, its write-ahead journal and index, the session and settings files, the
// pictures) holds a byte of what the store and the session held.
TEST_F(AccountLogoutTest, AfterLogoutNoFileOfTheDocumentsFolderHoldsTheStudentsData) {
    const std::string name = "林晓雨", privateMessage = "周五下午三点到办公室来一趟",
                      groupMessage = "小组作业改到周三交", course = "离散数学荣誉课程", phone = "0571-86914433",
                      newsTitle = "图书馆夜间开放试行通知";
    facade->setLoginusername(name);
    facade->saveUserData();
    DBManager& store = *DBManager::sharedInstance();
    HeadLineXMPP direct;
    direct.umcid = 345;
    direct.umcidsender = 77;
    direct.msgid = std::string("m1");
    direct.username = std::string("王老师");
    direct.content = privateMessage;
    store.insertHeadLineMsgTable(direct);
    GroupMsgXMPP group;
    group.groupid = 9;
    group.msgid = std::string("g1");
    group.content = groupMessage;
    group.senderName = name;
    store.insertGroupMsgTable(group);
    GroupMemberXMPP member;
    member.umcid = 345;
    member.groupid = 9;
    member.cname = name;
    store.insertGroupMemberTable(member);
    PelxStudentMarkModel mark;
    mark.courseName = course;
    mark.courseMark = std::string("96");
    store.insertStudentMark(mark);
    PelxSchoolNewsModel news;
    news.newsId = 41;
    news.newsTitle = newsTitle;
    store.insertSchoolNews(news);
    store.insertContentTableContentTime("T_DEPTPHONE", "{\"bname\":\"教务处\",\"intr\":\"" + phone + "\"}",
                                        "2026-03-02 08:00:00");
    ASSERT_EQ(rows("STUDENT_MARKS_SELECT"), 1u);

    AccountLogout::run({});
    // The journal, folded into the file and emptied as the disk answers.
    ASSERT_TRUE(store.journalEmptied(30));

    for (const auto& entry : std::filesystem::recursive_directory_iterator(fnd::Paths::documents())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& text : {name, privateMessage, groupMessage, course, phone, newsTitle})
            EXPECT_EQ(bytes.find(text), std::string::npos) << entry.path() << " still holds " << text;
    }
    EXPECT_EQ(rows("T_CLICK_ONE"), 1u);  // the click records stay
}
