#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../store/HeldFlushes.h"
#include "app/AccountLogout.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/Application.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/store/TempDir.h"

using campus_test::anyFileHolds;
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
    ASSERT_TRUE(AccountLogout::waitUntilFinished(30));

    for (const std::string& text : {name, privateMessage, groupMessage, course, phone, newsTitle})
        EXPECT_FALSE(anyFileHolds(fnd::Paths::documents(), text)) << "a file still holds " << text;
    EXPECT_EQ(rows("T_CLICK_ONE"), 1u);  // the click records stay
}

namespace {

constexpr const char* kStudentText = "期中考试改在三号楼二零四教室";
constexpr const char* kPassword = "pw-7Qx-secret";

// A documents folder of its own, as a start finds it: the store opened there afresh.
void useDocuments(const std::string& dir) {
    fnd::FilesWrittenLater::shared().synchronize();
    fnd::Paths::setDocuments(dir);
    DBManager::resetSharedInstanceForTesting();
}

// n messages of the student's, each with the text.
void storeMessages(int n) {
    for (int i = 0; i < n; ++i) {
        HeadLineXMPP message;
        message.umcid = 345;
        message.umcidsender = 77;
        message.msgid = "m" + std::to_string(i);
        message.content = std::string(kStudentText) + std::to_string(i);
        ASSERT_TRUE(DBManager::sharedInstance()->insertHeadLineMsgTable(message));
    }
}

// A logged-in student with a password, settings and messages on the disk.
void logIn(PELXWebServiceHelper& facade) {
    facade.setUmcid(345);
    facade.setAutologin(std::string("YES"));
    facade.setLoginpass(std::string(kPassword));
    facade.saveUserData();
    SettingHelper::sharedInstance()->setSound(false);
    storeMessages(50);
    fnd::FilesWrittenLater::shared().synchronize();
}

// Where the process is killed: before the n-th change of a file, or as a statement of the
// store that starts with the text begins.
struct KillPoint {
    const char* name;
    int fileChange = 0;
    const char* statement = nullptr;
    bool undone = false;  // the mark was not on the disk yet: nothing is removed
};

std::atomic<int>& fileChanges() {
    static std::atomic<int> n{0};
    return n;
}
const char*& killStatement() {
    static const char* text = nullptr;
    return text;
}

void killAt(KillPoint point) {
    if (point.fileChange > 0)
        fnd::FilesWrittenLater::setWriteHookForTesting([n = point.fileChange](const std::string&) {
            if (++fileChanges() == n) ::raise(SIGKILL);
        });
    if (!point.statement) return;
    killStatement() = point.statement;
    DBManager::sharedInstance()->inDatabase([](SqliteConnection& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void*, void*, void* sql) -> int {
                if (std::strncmp(static_cast<const char*>(sql), killStatement(), std::strlen(killStatement())) == 0)
                    ::raise(SIGKILL);
                return 0;
            },
            nullptr);
    });
}

class LogoutKilledTest : public FacadeTest, public ::testing::WithParamInterface<KillPoint> {};

constexpr const char* kKilledDocuments = "CAMPUS_TEST_KILLED_LOGOUT_DOCUMENTS";

}  // namespace

// A logout killed at any of its steps (each change of a file, the store's rows) is finished
// by the next start: no password, no session, no settings, none of the student's rows or
// texts in any file, and no mark left. Killed before its mark is on the disk, it has removed
// nothing, and the student is still logged in, whole.
TEST_P(LogoutKilledTest, TheNextStartFinishesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The killed child runs this body again in a process of its own: the folder is handed
    // to it.
    const char* given = std::getenv(kKilledDocuments);
    const std::string dir = given ? std::string(given) : fnd::Paths::inDocuments("killed-logout");
    if (!given) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv(kKilledDocuments, dir.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            useDocuments(dir);
            logIn(*facade);
            killAt(GetParam());
            AccountLogout::run({});
            AccountLogout::waitUntilFinished(120);
            std::_Exit(0);  // the logout ended before the step
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ::unsetenv(kKilledDocuments);

    const std::string home = fnd::Paths::documents();
    useDocuments(dir);
    const bool finished = AccountLogout::finishCutShort();
    fnd::FilesWrittenLater::shared().synchronize();
    const bool left = !GetParam().undone;
    EXPECT_EQ(finished, left);
    EXPECT_NE(std::filesystem::exists(dir + "/Library/secrets.plist"), left);
    EXPECT_NE(std::filesystem::exists(dir + "/" + PELXWebServiceHelper::kSessionFileName), left);
    EXPECT_NE(std::filesystem::exists(dir + "/" + SettingHelper::kFileName), left);
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + AccountLogout::kMarkName));
    EXPECT_EQ(DBManager::sharedInstance()->selectFromTable("T_HEADLINE_MSG").size(), left ? 0u : 50u);
    DBManager::resetSharedInstanceForTesting();  // the journal folded in and removed
    EXPECT_NE(anyFileHolds(dir, kStudentText), left);
    EXPECT_NE(anyFileHolds(dir, kPassword), left);
    // A start without a logout to finish changes nothing.
    EXPECT_FALSE(AccountLogout::finishCutShort());
    useDocuments(home);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, LogoutKilledTest,
                         ::testing::Values(KillPoint{"BeforeTheMark", 1, nullptr, true},
                                           KillPoint{"BeforeThePassword", 2}, KillPoint{"BeforeTheSession", 3},
                                           KillPoint{"BeforeTheSettings", 4},
                                           KillPoint{"AsTheRowsAreDeleted", 0, "DELETE FROM"},
                                           KillPoint{"BeforeTheMarkGoes", 5}),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.name; });

// On a disk that holds the store's flushes the logout returns at once; the next login
// waits until the student's texts have left the store's file and its journal.
TEST_F(AccountLogoutTest, OnAHeldDiskTheNextLoginWaitsUntilTheTextsLeftTheStore) {
    storeMessages(300);
    auto held = std::make_unique<store_test::HeldFlushes>(DBManager::sharedInstance()->dbPath());
    AccountLogout::run({});
    ASSERT_TRUE(held->heldOne(30));
    EXPECT_FALSE(AccountLogout::waitUntilFinished(0)) << "a login would begin with the texts in the store's files";
    held->letGo();
    ASSERT_TRUE(AccountLogout::waitUntilFinished(60));
    EXPECT_FALSE(anyFileHolds(fnd::Paths::documents(), kStudentText));
}
