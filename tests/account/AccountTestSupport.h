#pragma once
// The ground of the account screens' tests: the shell's ground with a logged-in student,
// the account screens registered, the school's main service on the fake server, and the
// ways a student reaches and reads the screens.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "account/AccountScreens.h"
#include "account/PelxLoginViewController.h"
#include "app/BaseViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "support/app/ShellTestSupport.h"

namespace accounttest {

inline const std::string kOrclPath = "/ORCL/PELXMainService.asmx";

// A main-service answer whose result element holds inner.
inline testsupport::Answer mainAnswer(const std::string& operation, const std::string& inner) {
    return testsupport::Answer::ok(
               testsupport::soap11Answer(operation, "<" + operation + "Result>" + inner + "</" + operation + "Result>"),
               shelltest::kSoap11Type)
        .forOperation(operation);
}

class AccountTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setLoginname(std::string("20260001"));
        facade->setPELXMainServiceUrl_ORCL(server.url(kOrclPath));
        account::registerScreens();
    }
    void TearDown() override {
        settle();
        BaseViewController::setSettingScreenFactory(nullptr);
        PelxLoginViewController::setCompleteInfoFactory(nullptr);
        ShellTest::TearDown();
    }

    // The screen at the root of a navigation stack in the window, laid out.
    template <class Screen>
    std::shared_ptr<Screen> showInNavigation(std::shared_ptr<Screen> screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        ui.show(nav);
        settle();
        ui.window()->layoutIfNeeded();
        return screen;
    }
    // Lets background work finish and its results reach the main thread.
    static void settle() {
        for (int i = 0; i < 2; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }
    // Waits (a little real time at most) until a transfer that a screen started has ended
    // and its results reached the main thread.
    template <class Pred>
    static bool waitFor(Pred done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            fnd::drainQueuesForTesting(0.05);
            ui::test::runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The label of the toast or busy overlay on the view, "" without one.
    static std::string overlayText(const ui::ViewPtr& view) {
        auto hud = ui::ProgressHUD::HUDForView(view);
        return hud ? hud->labelText() : std::string();
    }
    // How often a click key was recorded.
    std::size_t clicks(const std::string& key) {
        const std::string column = clickColumn(key);
        if (column == "<none>" || column.empty()) return 0;
        return static_cast<std::size_t>(std::count(column.begin(), column.end(), '|')) + 1;
    }
    // The last alert shown as "title / message".
    std::string lastAlert() const {
        const auto& shown = ui::AlertView::shownAlerts();
        return shown.empty() ? std::string() : shown.back()->title() + " / " + shown.back()->message();
    }
    // The bodies the school received for an operation, in order.
    std::vector<std::string> bodiesOf(const std::string& operation) const {
        std::vector<std::string> bodies;
        for (const auto& r : server.requests())
            if (r.body.find(":" + operation + ">") != std::string::npos) bodies.push_back(r.body);
        return bodies;
    }

    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace accounttest
