// The logout notice reaches the chat server: the stream is torn down right after it is
// handed over, from the settings screen's logout and from the profile completion's cancel,
// against the local school and its real chat server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/AccountScreens.h"
#include "account/PelxLoginViewController.h"
#include "account/SettingViewController.h"
#include "app/AppDelegate.h"
#include "app/BaseViewController.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "chat-server/ProsodyServer.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "messaging/XMPPSession.h"
#include "platform/driver/UiDriver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "support/road/SchoolStart.h"

namespace {

// The limit belongs to one wait and not to a whole test, so a test with several waits can take
// several times this long before it fails.
constexpr double kStepPatience = 20;  // seconds; every wait ends as soon as its step is seen

// Each test runs with its own school, chat server, application and session, started by start() and
// taken down in TearDown(). Members are destroyed in reverse order after TearDown(), so the
// session and the application go before the chat server, and the server before the school.
class LogoutNoticeRoadTest : public ::testing::Test {
protected:
    // The sample student's saved session starts the application; `profileDone` decides
    // whether the login goes to the tabs or to the profile completion.
    void start(bool profileDone) {
        // The profile is completed before the school and the chat server are built from the data,
        // so both start from the same student.
        data = localschool::sampleData();
        if (profileDone) data.completeProfile();
        school = std::make_unique<localschool::LocalSchool>(data);
        std::string error;
        chat = localschool::startChat(data, &error);
        ASSERT_TRUE(chat) << error;
        ASSERT_TRUE(roadtest::startAgainst(*school, data, chat.get()));
        // Observing begins before the launch, so a session that comes online early is not missed.
        // Delivery on the main queue means the flag changes while until() runs the loop.
        onlineToken = fnd::NotificationCenter::defaultCenter().addObserver(
            notification::kXMPPIsOnline, [this](const fnd::Notification&) { online = true; }, fnd::Delivery::MainQueue);
        // Scenes left by an earlier test are dropped first, and the new ones must be registered
        // before launch() asks for the storyboard.
        ui::Storyboard::resetRegistry();
        PelxLoginViewController::registerScene();
        MainTabbarViewController::registerScene();
        account::registerScreens();
        app = std::make_shared<AppDelegate>();
        session = std::make_shared<XMPPSession>();
        XMPPSession::setCurrent(session);
        app->setChatSession(session);
        ASSERT_TRUE(ui::Application::sharedApplication().launch(app, scenes::kStoryboard));
        login = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
        ASSERT_TRUE(login);
    }
    void TearDown() override {
        // The delegate is released first and the stream is closed while its server still runs. The
        // session is checked for null because start() can end at a failed assertion before making
        // one.
        ui::Application::sharedApplication().setDelegate(nullptr);
        if (session) session->teardownStream();
        XMPPSession::setCurrent({});
        onlineToken.reset();
        BaseViewController::setSettingScreenFactory(nullptr);
        PelxLoginViewController::setCompleteInfoFactory(nullptr);
        if (HasFailure() && chat) std::cerr << chat->log();
    }

    bool until(const std::function<bool()>& pred) { return fnd::RunLoop::main().runUntil(pred, kStepPatience); }
    // The server writes the sender's full address, so the text searched for ends at the slash and
    // any resource matches. For student 345 it begins "campus: expansion2 from 345@".
    bool noticeArrived() const {
        return chat->log().find("campus: expansion2 from " + data.umcid() + "@" + chat->domain() + "/") !=
               std::string::npos;
    }

    localschool::SampleData data;
    std::unique_ptr<localschool::LocalSchool> school;
    localschool::ChatServerPtr chat;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<XMPPSession> session;
    std::shared_ptr<PelxLoginViewController> login;
    fnd::ObserverToken onlineToken;
    bool online = false;
};

TEST_F(LogoutNoticeRoadTest, TheSettingsLogoutNoticeArrives) {
    start(true);
    ASSERT_TRUE(until([&] { return login->m_vctrMain() && login->m_vctrMain()->isVisible(); }));
    ASSERT_TRUE(until([&] { return online; })) << chat->log();
    ASSERT_TRUE(app->isNetConnected());

    app->window()->layoutIfNeeded();
    ASSERT_TRUE(ui::driver::tapText(app->window(), "设置"));
    std::shared_ptr<SettingViewController> settings;
    // The predicate stores the controller it finds, so settings is set once the wait succeeds.
    // Layout is repeated on each poll while the screen is still arriving.
    ASSERT_TRUE(until([&] {
        app->window()->layoutIfNeeded();
        settings = ui::driver::frontmostController<SettingViewController>(app->window());
        return settings != nullptr;
    }));
    // Scrolling without animation lets the tap follow directly, with no wait for the table to
    // settle.
    settings->tableView()->scrollToRowAtIndexPath({0, 11}, ui::TableViewScrollPosition::Top, false);
    ASSERT_TRUE(ui::driver::tapText(settings->view(), "退出当前账号"));
    ASSERT_TRUE(ui::driver::pressActionSheetButton("确定"));

    // No wait stands between the button and this check, so the stream must be gone when the press
    // returns. Whether the notice got out can then be read only from the server's log.
    EXPECT_FALSE(session->xmppStream());  // torn down at once
    EXPECT_TRUE(until([&] { return noticeArrived(); })) << chat->log();
}

TEST_F(LogoutNoticeRoadTest, TheProfileCompletionsCancelNoticeArrives) {
    start(false);
    // With the profile left incomplete, the login presents this navigation controller and not the
    // tab container, so the test connects the chat itself.
    ASSERT_TRUE(until([&] { return login->m_navSelfInfo() && login->m_navSelfInfo()->isVisible(); }));
    // Online while the profile is asked for, as after a return to the foreground.
    ASSERT_TRUE(app->connect());
    // Cancel is tapped only after the session is online, so that there is an open stream to carry
    // the notice.
    ASSERT_TRUE(until([&] { return online; })) << chat->log();

    app->window()->layoutIfNeeded();
    ASSERT_TRUE(ui::driver::tapText(app->window(), "取消"));

    EXPECT_FALSE(session->xmppStream());
    EXPECT_TRUE(until([&] { return noticeArrived(); })) << chat->log();
}

}  // namespace
