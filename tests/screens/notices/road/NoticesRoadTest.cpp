// The notices tab against the local school and its chat server (a real Prosody): the
// notifications the server sends after the chat login show on the tab, opening one marks it
// read, a lecture's receipt, a survey's and a vote's answers reach the school as sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "chat-server/ProsodyServer.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "messaging/XMPPSession.h"
#include "platform/driver/UiDriver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/notices/NoticeCell.h"
#include "screens/notices/NoticeTableViewController.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/notices/PelxNotifyCell.h"
#include "screens/notices/PelxNotifyDetailViewController.h"
#include "store/DBManager.h"
#include "support/road/SchoolStart.h"

namespace {

constexpr double kPatience = 20;  // seconds; every wait ends as soon as its step is seen

SchoolNotifyXMPP stored(const std::string& conid) {
    for (auto& n : DBManager::sharedInstance()->querySchoolNotify(345))
        if (n.conid == std::stoll(conid)) return n;
    return {};
}

TEST(NoticesRoad, NotificationsFromTheChatServerAreShownReadAndAnswered) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    std::string error;
    auto chatServer = localschool::startChat(data, &error);
    ASSERT_TRUE(chatServer) << error;
    ASSERT_TRUE(roadtest::startAgainst(school, data, chatServer.get()));

    ui::Storyboard::resetRegistry();
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    notices::registerScreens();
    auto app = std::make_shared<AppDelegate>();
    auto session = std::make_shared<XMPPSession>();
    XMPPSession::setCurrent(session);
    app->setChatSession(session);
    auto& main = fnd::RunLoop::main();
    ASSERT_TRUE(ui::Application::sharedApplication().launch(app, scenes::kStoryboard));
    auto login = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(main.runUntil([&] { return login->m_vctrMain() && login->m_vctrMain()->isVisible(); }, kPatience));
    auto tabs = std::dynamic_pointer_cast<MainTabbarViewController>(login->m_vctrMain());
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(ui::driver::tapTab(tabs, 2));
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[2]);
    ASSERT_TRUE(nav);
    auto tab = std::dynamic_pointer_cast<NoticeTableViewController>(nav->viewControllers().front());
    ASSERT_TRUE(tab);

    // The notice arrives while the tab is shown and appears on its page, marked new.
    const auto page = [&](int n) { return tab->viewControllers()[static_cast<std::size_t>(n)]; };
    const auto settle = [&] {
        main.runUntil([] { return false; }, 0.3);
        app->window()->layoutIfNeeded();
    };
    ASSERT_TRUE(ui::driver::tap(tab->buttonArray()[1]));
    ASSERT_TRUE(main.runUntil([&] { return !page(1)->dataArray().empty(); }, kPatience)) << chatServer->log();
    settle();
    auto row = std::dynamic_pointer_cast<NoticeCell>(page(1)->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->n_contentLabel()->text(), "各位同学：本学期期末考试安排已发布，请按时参加考试。");
    EXPECT_FALSE(row->msgNewImage()->isHidden());

    // Opening it marks it read in the store.
    ASSERT_TRUE(ui::driver::tapRow(page(1)->tableView(), {0, 0}));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<PelxNotifyDetailViewController>(nav->topViewController()));
    EXPECT_EQ(stored("1001").state, 1);
    ASSERT_TRUE(ui::driver::tapBackButton(nav));
    settle();

    // A lecture that asks for a receipt: one blank goes to the school, then it is stored as sent.
    const auto open = [&](int n) {
        ASSERT_TRUE(main.runUntil([&] { return tab->isVisible(); }, kPatience));
        ASSERT_TRUE(ui::driver::tap(tab->buttonArray()[static_cast<std::size_t>(n)]));
        settle();
        ASSERT_TRUE(ui::driver::tapRow(page(n)->tableView(), {0, 0}));
        settle();
    };
    const auto detail = [&] {
        return std::dynamic_pointer_cast<PelxNotifyDetailViewController>(nav->topViewController());
    };
    const auto tapText = [&](const std::string& text) {
        app->window()->layoutIfNeeded();
        return ui::driver::tapText(app->window(), text);
    };
    open(4);
    ASSERT_TRUE(detail());
    ASSERT_TRUE(tapText("已读"));
    ASSERT_TRUE(main.runUntil([&] { return stored("1005").multif == 4; }, kPatience));
    EXPECT_EQ(stored("1005").expire, 1);
    EXPECT_EQ(school.remembered("answer.1005"), " ");
    ASSERT_TRUE(ui::driver::tapBackButton(nav));
    settle();

    // A survey with one choice and a vote with two reach the school with their texts.
    struct Poll {
        int page;
        const char* conid;
        std::vector<int> options;
        std::string sent;
        std::int64_t multif;  // as the school sent it: one choice or several
    };
    for (const Poll& p : {Poll{2, "1002", {2}, "2", 0}, Poll{3, "1003", {3, 1}, "1#3#", 1}}) {
        SCOPED_TRACE(p.conid);
        open(p.page);
        ASSERT_TRUE(detail());
        // The time row tells when it opened.
        const auto time = std::dynamic_pointer_cast<PelxNotifyCell>(
            detail()->tableView()->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(time);
        EXPECT_EQ(time->cellType, PelxNotifyCell::kTime);
        EXPECT_FALSE(stored(p.conid).begintime.value_or("").empty());
        EXPECT_EQ(time->label2()->text(), "开始时间:" + stored(p.conid).begintime.value_or(""));
        for (int option : p.options) ASSERT_TRUE(tapText("选项" + std::to_string(option)));
        ASSERT_TRUE(tapText("提交"));
        ASSERT_TRUE(
            main.runUntil([&] { return stored(p.conid).expire == 1 && !detail()->selectResult().empty(); }, kPatience));
        EXPECT_EQ(school.remembered(std::string("answer.") + p.conid), p.sent);
        EXPECT_EQ(stored(p.conid).multif, p.multif);
        EXPECT_FALSE(stored(p.conid).replycontent.value_or("").empty());
        ASSERT_TRUE(ui::driver::tapBackButton(nav));
        settle();
    }

    ui::Application::sharedApplication().setDelegate(nullptr);
    session->teardownStream();
    XMPPSession::setCurrent({});
}

}  // namespace
