// A cold start with a saved session against the local school: from the launch to the tab
// container on screen, the automatic login, version check and click upload included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "store/DBManager.h"

namespace {

// Stands in for the chat link with no traffic behind it: connect() and isXmppConnected() both
// answer true and every other call does nothing, so the launch sees a working chat and the
// measured time holds none of its cost.
struct OnlineChat : ChatSessionLink {
    void setUser(std::optional<ChatUser>) override {}
    void setSessionHolder(std::shared_ptr<ChatSessionHolder>) override {}
    bool connect() override { return true; }
    void teardownStream() override {}
    void teardownStreamQuickly() override {}
    void reconnect() override {}
    void networkBecameReachable() override {}
    void sendLogout() override {}
    void getGroupList() override {}
    bool isXmppConnected() const override { return true; }
};

void ColdStartToTabs(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    // mkdtemp writes the final name over the X's, so this has to be a writable array. dir points
    // into it and is null on failure, hence the test here and again before the removal at the end.
    char tmpl[] = "/tmp/campus-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir) fnd::Paths::setDocuments(dir);
    fnd::Log::setSink([](const std::string&) {});
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    fnd::Settings::instance().set("school.host", school.hostAndPort());
    // One link serves all the launches, which it can because it keeps no state.
    auto chat = std::make_shared<OnlineChat>();

    for (auto _ : state) {
        state.PauseTiming();
        ui::Application::reset();
        // The registry is emptied before the two scenes are registered; the other way round the
        // launch would find neither of them.
        ui::Storyboard::resetRegistry();
        PelxLoginViewController::registerScene();
        MainTabbarViewController::registerScene();
        // The session is filled in first and saved last, so that what the launch reads back holds
        // the login name, the password and the automatic login flag together.
        auto facade = PELXWebServiceHelper::alloc();
        facade->setLoginname(data.loginname);
        facade->setLoginpass(data.password);
        facade->setUmcid(345);
        facade->setAutologin(std::string("YES"));
        facade->saveUserData();
        PELXWebServiceHelper::alloc();
        DBManager::sharedInstance()->ClearClickTable();
        DBManager::sharedInstance()->updateClickTableTime("2000-01-01 00:00:00");
        auto app = std::make_shared<AppDelegate>();
        app->setChatSession(chat);
        state.ResumeTiming();

        ui::Application::sharedApplication().launch(app, scenes::kStoryboard);
        auto root = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
        // root is tested first because the cast above gives null for another kind of controller;
        // the condition then stays false and the wait lasts to its limit of 10.
        fnd::RunLoop::main().runUntil([&] { return root && root->m_vctrMain() && root->m_vctrMain()->isVisible(); },
                                      10.0);
        if (!root || !root->m_vctrMain()) state.SkipWithError("the tab container was not reached");

        // Detaching the delegate is not part of a start, so it goes untimed. The timer has to run
        // again before the pass ends, since the next one opens by pausing it.
        state.PauseTiming();
        ui::Application::sharedApplication().setDelegate(nullptr);
        state.ResumeTiming();
    }
    fnd::Log::setSink(nullptr);
    if (dir) std::filesystem::remove_all(dir);
}
// The count is fixed at 20, so the library does not repeat the whole set-up in search of a
// suitable number of iterations.
BENCHMARK(ColdStartToTabs)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
