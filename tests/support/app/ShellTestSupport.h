/*
 * Builds canned SOAP 1.1 answers for the fake school server and a fixture that starts each case as
 * a newly installed program would. SetUp first clears what an earlier case left in files, defaults
 * and process-wide singletons, then creates the delegate and hands it the chat link the facade
 * already has, so both record into one list. A test queues answers, drives the app, and then reads
 * back the click row in the store, the requests the server received or the recorded exit status.
 */
#pragma once
// The ground of the shell's tests: the facade's ground (manual clock, scripted route, fake
// school server, clean UI, recording chat link), plus a fresh store, the main storyboard's
// scenes, the device stand-ins reset, and an AppDelegate as the application's delegate.
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "platform/device/Location.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/map/MapManager.h"
#include "platform/ui/Storyboard.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/soap/ServiceClientTesting.h"

namespace shelltest {

inline const std::string kMainServicePath = "/PelxWebService/PELXMainService.asmx";
inline const std::string kSoap11Type = "text/xml; charset=utf-8";

// The items go into the XML as they stand, unescaped, in the order given: {"1", "2"} becomes two
// string elements inside the result, and an empty list leaves the result element empty.
inline testsupport::Answer versionAnswer(const std::vector<std::string>& items) {
    std::string inner = "<ververify_BResult>";
    for (const auto& i : items) inner += "<string>" + i + "</string>";
    inner += "</ververify_BResult>";
    return testsupport::Answer::ok(testsupport::soap11Answer("ververify_B", inner), kSoap11Type)
        .forOperation("ververify_B");
}

inline testsupport::Answer clickAnswer(bool accepted) {
    return testsupport::Answer::ok(
               testsupport::soap11Answer("insertFunctionrecords_B", std::string("<insertFunctionrecords_BResult>") +
                                                                        (accepted ? "true" : "false") +
                                                                        "</insertFunctionrecords_BResult>"),
               kSoap11Type)
        .forOperation("insertFunctionrecords_B");
}

class ShellTest : public facadetest::FacadeTest {
protected:
    void SetUp() override {
        // Comes first because it creates the facade and installs the chat link, which the lines
        // below build on.
        FacadeTest::SetUp();
        std::error_code ec;
        // The shared store is let go before its file is removed, so that the next sharedInstance()
        // opens a new file instead of working on a deleted one.
        DBManager::resetSharedInstanceForTesting();
        std::filesystem::remove(fnd::Paths::inDocuments("teacherCache.sqlite"), ec);
        SettingHelper::sharedInstance()->resetDefault();  // the file and what the helper held of it
        fnd::UserDefaults::standard().remove(AppDelegate::kFirstNotiResignKey);
        fnd::UserDefaults::standard().remove("currentCity");
        device::LocationManager::resetForTesting();
        device::Geocoder::resetForTesting();
        mapkit::MapManager::resetForTesting();
        ui::Storyboard::resetRegistry();
        MainTabbarViewController::registerScene();
        app = std::make_shared<AppDelegate>();
        app->setChatSession(chat);
        app->setIsNetConnected(true);
        ui::Application::sharedApplication().setDelegate(app);
        // Stays -1 until the exit handler runs, so a test can tell "no exit asked for" from an
        // exit with status 0.
        exitStatus = -1;
        ui::Application::sharedApplication().setExitHandler([this](int status) { exitStatus = status; });
    }
    void TearDown() override {
        // The application lets go of the delegate before the fixture does, and the base goes last.
        ui::Application::sharedApplication().setDelegate(nullptr);
        app.reset();
        ui::Storyboard::resetRegistry();
        DBManager::resetSharedInstanceForTesting();
        FacadeTest::TearDown();
    }

    // A logged-in student.
    void logIn() {
        // Sets the account directly on the facade instead of calling login, so no login answer has
        // to be queued.
        facade->setUmcid(345);
        facade->setMcid(12);
        facade->setBname(server.url("/"));
        facade->setLoginusername(std::string("张三"));
    }

    // Looked up anew at each call; don't keep the reference across a reset of the shared instance.
    DBManager& store() { return *DBManager::sharedInstance(); }
    DBRow clickRow() {
        const auto rows = store().selectFromTable("T_CLICK_ONE");
        return rows.empty() ? DBRow{} : rows.front();
    }
    std::string clickColumn(const std::string& key) {
        const auto row = clickRow();
        const auto it = row.find(key);
        const std::string* t = it != row.end() ? it->second.text() : nullptr;
        return t ? *t : std::string("<none>");
    }
    // The colon and the bracket keep longer names out: "ververify_B" does not match
    // ":ververify_BResult>". A request counts once, though its opening and closing tags may both
    // match.
    std::size_t requestsTo(const std::string& operation) const {
        std::size_t n = 0;
        for (const auto& r : server.requests())
            if (r.body.find(":" + operation + ">") != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<AppDelegate> app;
    int exitStatus = -1;
};

}  // namespace shelltest
