// The main road from a cold start: launch with a saved session, the automatic login, the
// tab container over the login form, the chat session asked to connect, then the version
// check and the day's click upload, all against the scripted school server.
#include "account/PelxLoginViewController.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "support/app/ShellTestSupport.h"

using facadetest::kLoginPath;
using shelltest::clickAnswer;
using shelltest::kMainServicePath;
using shelltest::ShellTest;
using shelltest::versionAnswer;
using testsupport::Answer;

TEST_F(ShellTest, ColdStartWithASavedSessionReachesTheTabsAndRunsTheDailyChain) {
    facade->setLoginname(std::string("20260001"));
    facade->setLoginpass(std::string("pw123456"));
    facade->setUmcid(345);
    facade->setMcid(12);
    facade->setAutologin(std::string("YES"));
    facade->saveUserData();
    facade = PELXWebServiceHelper::alloc();
    SettingHelper::sharedInstance()->setLoadSec(true);
    // Yesterday's clicks are waiting.
    store().ClearClickTable();
    store().updateClickTableTime("2026-03-01 07:00:00");
    store().saveClickNumByKey("s_school_news");

    server.enqueueFor(
        kLoginPath,
        Answer::ok(facadetest::loginAnswer("<bname>http://jw.school.example/</bname><bid>12</bid><umcid>345</umcid>"
                                           "<isinformation>1</isinformation><username>张三</username>"),
                   facadetest::kSoap12Type));
    server.enqueueFor(kMainServicePath, versionAnswer({}));
    server.enqueueFor(kMainServicePath, clickAnswer(true));

    PelxLoginViewController::registerScene();
    auto& application = ui::Application::sharedApplication();
    application.setDelegate(nullptr);
    ASSERT_TRUE(application.launch(app, scenes::kStoryboard));
    ui::test::runUntilIdle();

    auto login = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
    ASSERT_TRUE(login);
    auto tabs = std::dynamic_pointer_cast<MainTabbarViewController>(login->m_vctrMain());
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(chat->calls, std::vector<std::string>{"connect"});
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 1u);
    EXPECT_EQ(requestsTo("ververify_B"), 1u);
    EXPECT_EQ(requestsTo("insertFunctionrecords_B"), 1u);
    EXPECT_EQ(clickColumn("s_school_news"), "");
    EXPECT_EQ(application.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(facade->loginusername(), "张三");
}
