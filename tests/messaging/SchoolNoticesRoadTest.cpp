// The school's notices through the local school's chat server (a real Prosody), at three
// chat logins of the sample student: the school sends each notice until its receipt comes
// back, and the client stores each once, whatever comes again.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "ChatServerClient.h"
#include "chat-server/ProsodyServer.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "messaging/XMPPSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

class SchoolNoticesRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        chat = localschool::startChat(data, &error);
        ASSERT_TRUE(chat) << error;
        previous = messagingtest::pointAt(*chat, dir.path(), std::stoll(data.umcid()), facade, data.chatPassword);
        session = std::make_shared<XMPPSession>();
        XMPPSession::setCurrent(session);
        session->setUser(facade->chatUser());
        for (const char* name : {notification::kGetGroupListOver, notification::kReceiveSchoolNotify})
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, [this](const fnd::Notification& n) { seen.push_back(n.name); }));
    }
    void TearDown() override {
        if (session) session->teardownStream();
        XMPPSession::setCurrent({});
        session.reset();
        tokens.clear();
        messagingtest::putBack(previous);
        if (HasFailure() && chat) std::cerr << chat->log();
    }

    bool until(const std::function<bool()>& done) { return fnd::RunLoop::main().runUntil(done, 20); }
    int count(const std::string& name) const { return static_cast<int>(std::count(seen.begin(), seen.end(), name)); }

    // Logs the chat in and waits for the group list, which the server answers after the
    // notices it sends at the login: those have been handled by then.
    ::testing::AssertionResult login() {
        session->teardownStream();
        const int lists = count(notification::kGetGroupListOver);
        if (!session->connect()) return ::testing::AssertionFailure() << "no attempt";
        if (!until([&] { return count(notification::kGetGroupListOver) > lists; }))
            return ::testing::AssertionFailure() << "no group list";
        return ::testing::AssertionSuccess();
    }
    // How often the server's log has a line with this text.
    int logged(const std::string& text) const {
        const std::string log = chat->log();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    int receipts() const { return logged("campus: webreply from " + data.umcid() + "@"); }
    std::size_t stored() const { return DBManager::sharedInstance()->querySchoolNotify(345).size(); }

    const localschool::SampleData data = localschool::sampleData();
    localschool::ChatServerPtr chat;
    campus_test::TempDir dir;
    std::string previous;
    std::shared_ptr<PELXWebServiceHelper> facade;
    std::shared_ptr<XMPPSession> session;
    std::vector<fnd::ObserverToken> tokens;
    std::vector<std::string> seen;
};

// The first login's notices find the store refusing them: none is stored or answered, so the
// school sends them all again at the next login, where each is stored and answered; at the
// third the school sends none, and each notice is still there once.
TEST_F(SchoolNoticesRoadTest, EachNoticeIsStoredOnceAndSentUntilItIsAnswered) {
    const int notices = static_cast<int>(data.schoolNotices.size());
    ASSERT_GT(notices, 0);
    DBManager::sharedInstance()->dropTable("T_SCHOOL_NOTIFY");
    ASSERT_TRUE(login());
    EXPECT_EQ(count(notification::kReceiveSchoolNotify), 0);
    EXPECT_EQ(receipts(), 0);
    DBManager::resetSharedInstanceForTesting();  // the table is made again

    ASSERT_TRUE(login());
    EXPECT_EQ(stored(), static_cast<std::size_t>(notices));
    EXPECT_TRUE(until([&] { return receipts() == notices; })) << receipts();
    EXPECT_EQ(count(notification::kReceiveSchoolNotify), notices);

    ASSERT_TRUE(login());
    EXPECT_EQ(stored(), static_cast<std::size_t>(notices));
    EXPECT_EQ(count(notification::kReceiveSchoolNotify), notices);
    EXPECT_EQ(logged("campus: 0 school notices sent to " + data.umcid() + "@"), 1);
    EXPECT_EQ(receipts(), notices);
}

}  // namespace
