// A cold start with a saved session against a local school server: from the launch to the
// tab container on screen, the automatic login, version check and click upload included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/MainStoryboard.h"
#include "platform/ui/Storyboard.h"
#include "store/DBManager.h"
#include "support/http/FakeHttpServer.h"

namespace {

struct OnlineChat : ChatSessionLink {
    bool connect() override { return true; }
    void teardownStream() override {}
    void sendLogout() override {}
    bool isXmppConnected() const override { return true; }
};

std::string soap(const char* ns, const std::string& op, const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + ns +
           "\"><soap:Body><" + op + "Response xmlns=\"http://www.pelx.example/pelxwebservice/\">" + inner + "</" +
           op + "Response></soap:Body></soap:Envelope>";
}

void ColdStartToTabs(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    char tmpl[] = "/tmp/campus-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir) fnd::Paths::setDocuments(dir);
    fnd::Log::setSink([](const std::string&) {});
    testsupport::FakeHttpServer server;
    fnd::Settings::instance().set("school.host", server.hostAndPort());
    const std::string login = soap("http://www.w3.org/2003/05/soap-envelope", "loginverifystudent_V2",
                                   "<loginverifystudent_V2Result><bname>" + server.url("/") +
                                       "</bname><bid>12</bid><umcid>345</umcid><isinformation>1</isinformation>"
                                       "<ismail>1</ismail><username>张三</username></loginverifystudent_V2Result>");
    const std::string version = soap("http://schemas.xmlsoap.org/soap/envelope/", "ververify_B",
                                     "<ververify_BResult></ververify_BResult>");
    const std::string upload = soap("http://schemas.xmlsoap.org/soap/envelope/", "insertFunctionrecords_B",
                                    "<insertFunctionrecords_BResult>true</insertFunctionrecords_BResult>");
    auto chat = std::make_shared<OnlineChat>();

    for (auto _ : state) {
        state.PauseTiming();
        ui::Application::reset();
        ui::Storyboard::resetRegistry();
        PelxLoginViewController::registerScene();
        MainTabbarViewController::registerScene();
        auto facade = PELXWebServiceHelper::alloc();
        facade->setLoginname(std::string("20260001"));
        facade->setLoginpass(std::string("pw123456"));
        facade->setUmcid(345.0);
        facade->setAutologin(std::string("YES"));
        facade->saveUserData();
        PELXWebServiceHelper::alloc();
        DBManager::sharedInstance()->ClearClickTable();
        DBManager::sharedInstance()->updateClickTableTime("2000-01-01 00:00:00");
        server.enqueueFor("/PELXWebService/PELXMainServiceV2.asmx", testsupport::Answer::ok(login, "application/soap+xml"));
        server.enqueueFor("/PelxWebService/PELXMainService.asmx", testsupport::Answer::ok(version, "text/xml"));
        server.enqueueFor("/PelxWebService/PELXMainService.asmx", testsupport::Answer::ok(upload, "text/xml"));
        auto app = std::make_shared<AppDelegate>();
        app->setChatSession(chat);
        state.ResumeTiming();

        ui::Application::sharedApplication().launch(app, ui::scenes::kStoryboard);
        auto root = std::dynamic_pointer_cast<PelxLoginViewController>(app->window()->rootViewController());
        fnd::RunLoop::main().runUntil([&] { return root && root->m_vctrMain() && root->m_vctrMain()->isVisible(); },
                                      10.0);
        if (!root || !root->m_vctrMain()) state.SkipWithError("the tab container was not reached");

        state.PauseTiming();
        ui::Application::sharedApplication().setDelegate(nullptr);
        state.ResumeTiming();
    }
    fnd::Log::setSink(nullptr);
    if (dir) std::filesystem::remove_all(dir);
}
BENCHMARK(ColdStartToTabs)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
