// The main road against the local school and its chat server (a real Prosody): a saved
// session starts the application, logs in, shows the tab container, brings the chat
// session online, checks the version, uploads the clicks, and takes the school notification
// the server sends after the chat login.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "chat-server/ProsodyServer.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "store/DBManager.h"
#include "support/road/SchoolStart.h"

namespace {

constexpr double kPatience = 20;  // seconds; every wait ends as soon as its step is seen

std::ptrdiff_t positionOf(const std::vector<std::string>& operations, const std::string& operation) {
    const auto it = std::find(operations.begin(), operations.end(), operation);
    return it == operations.end() ? -1 : it - operations.begin();
}

TEST(MainRoad, SavedSessionReachesTabsChatVersionCheckClickUploadAndNotice) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    std::string error;
    auto chatServer = localschool::startChat(data, &error);
    ASSERT_TRUE(chatServer) << error;

    // The program's own way in, a saved session that asks for the automatic login, and
    // clicks last sent long ago.
    ASSERT_TRUE(roadtest::startAgainst(school, data, chatServer.get()));
    DBManager::sharedInstance()->ClearClickTable();
    DBManager::sharedInstance()->updateClickTableTime("2000-01-01 00:00:00");
    DBManager::sharedInstance()->saveClickNumByKey(MainTabbarViewController::tabClickKeys()[1]);

    bool online = false;
    auto onlineToken = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kXMPPIsOnline, [&](const fnd::Notification&) { online = true; }, fnd::Delivery::MainQueue);

    ui::Storyboard::resetRegistry();
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    auto app = std::make_shared<AppDelegate>();
    auto session = std::make_shared<XMPPSession>();
    XMPPSession::setCurrent(session);
    app->setChatSession(session);
    auto& main = fnd::RunLoop::main();
    ASSERT_TRUE(ui::Application::sharedApplication().launch(app, scenes::kStoryboard));

    // The login screen logs in by itself and lays the tab container over its view.
    auto login = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(main.runUntil([&] { return login->m_vctrMain() && login->m_vctrMain()->isVisible(); }, kPatience))
        << "the tab container was not shown; main " << (login->m_vctrMain() ? "made" : "not made")
        << ", asked: " << school.operations().size() << ", net " << app->isNetConnected();
    auto tabs = std::dynamic_pointer_cast<MainTabbarViewController>(login->m_vctrMain());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(PELXWebServiceHelper::getSingletonInstance()->umcid().value_or(0), 345.0);

    // Its first appearance connected the chat session, checked the version and sent the
    // clicks, in that order.
    ASSERT_TRUE(main.runUntil([&] { return online; }, kPatience)) << chatServer->log();
    EXPECT_TRUE(session->isXmppConnected());
    ASSERT_TRUE(main.runUntil([&] { return school.waitForOperation("insertFunctionrecords_B", 0); }, kPatience));
    const auto operations = school.operations();
    const auto loginAt = positionOf(operations, "loginverifystudent_V2");
    const auto versionAt = positionOf(operations, "ververify_B");
    const auto uploadAt = positionOf(operations, "insertFunctionrecords_B");
    EXPECT_GE(loginAt, 0);
    EXPECT_GT(versionAt, loginAt);
    EXPECT_GT(uploadAt, versionAt);

    // The school notifications: stored for the student, announced on the notices tab (not
    // selected), and each acknowledged to the server with its id.
    std::vector<SchoolNotifyXMPP> notices;
    ASSERT_TRUE(main.runUntil(
        [&] {
            notices = DBManager::sharedInstance()->querySchoolNotify(345);
            return notices.size() >= data.schoolNotices.size();
        },
        kPatience))
        << chatServer->log();
    ASSERT_EQ(notices.size(), data.schoolNotices.size());
    const auto first = std::find_if(notices.begin(), notices.end(),
                                    [&](const SchoolNotifyXMPP& n) { return n.conid == 1001; });
    ASSERT_NE(first, notices.end());
    EXPECT_EQ(first->title, "期末考试安排");
    EXPECT_EQ(first->spname, "通知");
    EXPECT_EQ(PELXWebServiceHelper::getSingletonInstance()->newSchoolMsg(), 1u);
    ASSERT_TRUE(main.runUntil([&] { return tabs->tabBar()->items()[2]->badgeValue().has_value(); }, kPatience));
    EXPECT_EQ(*tabs->tabBar()->items()[2]->badgeValue(), "new");
    EXPECT_FALSE(tabs->tabBar()->items()[0]->badgeValue().has_value());
    const std::string receipt = "campus: webreply from 345@" + chatServer->domain() + "/";
    ASSERT_TRUE(main.runUntil(
        [&] {
            const std::string log = chatServer->log();
            const auto at = log.find(receipt);
            return at != std::string::npos && log.find(": 1001", at) != std::string::npos;
        },
        kPatience))
        << chatServer->log();

    // The stream goes before its server does.
    ui::Application::sharedApplication().setDelegate(nullptr);
    session->teardownStream();
    XMPPSession::setCurrent({});
    onlineToken.reset();
}

}  // namespace
