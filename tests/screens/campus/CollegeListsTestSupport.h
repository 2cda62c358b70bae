#pragma once
// The ground of the campus services' list screens' tests: the shell's ground with a
// logged-in student, the news service and the project-registration service on the fake
// server, a navigation stack to push the screens on, and the school's answers of rows.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "support/app/ShellTestSupport.h"
#include "support/soap/OperationTable.h"

namespace collegetest {

inline const std::string kNewsPath = "/key/PELXNewsService.asmx";
inline const std::string kProjectPath = "/bm/PELXBmService.asmx";

// One record: its elements in order.
using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string elements(const std::string& element, const std::vector<Fields>& rows) {
    std::string xml;
    for (const auto& row : rows) {
        xml += "<" + element + ">";
        for (const auto& [name, value] : row) xml += "<" + name + ">" + value + "</" + name + ">";
        xml += "</" + element + ">";
    }
    return xml;
}

// The news service's list answer to an operation, each row an element of that name.
inline testsupport::Answer newsList(const std::string& operation, const std::vector<Fields>& rows,
                                    const std::string& element = "PublicStruct") {
    return testsupport::Answer::ok(
               testsupport::soap11Answer(
                   operation, "<" + operation + "Result>" + elements(element, rows) + "</" + operation + "Result>"),
               shelltest::kSoap11Type)
        .forOperation(operation);
}

// The project service's answer of the student's projects.
inline testsupport::Answer projectList(const std::vector<Fields>& rows) {
    return testsupport::Answer::ok(
               testsupport::soapAnswer(soap::SoapVersion::Soap12, "studentBMOK",
                                       "<studentBMOKResult>" + elements("Prog", rows) + "</studentBMOKResult>"),
               facadetest::kSoap12Type)
        .forOperation("studentBMOK");
}

class CollegeListsTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
        facade->setPELXBmServiceUrl(server.url(kProjectPath));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<NormalBaseViewController>());
        ui.show(nav);
        ui::test::runUntilIdle();
    }

    // Pushes the screen, as its opener does, and lets it load.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        while (nav->viewControllers().size() > 1) nav->popViewControllerAnimated(false);
        nav->pushViewControllerAnimated(screen, false);
        ui::test::runUntilIdle();
        return screen;
    }

    // Runs `look` on the main thread while the screen's next request waits for its answer,
    // which does not come: after looking, the call runs into its time-out.
    void whileTheCallWaits(std::function<void()> look) {
        server.enqueue(testsupport::Answer::silent());
        const std::size_t before = server.requestCount();
        look_ = std::move(look);
        poll_ = [this, before] {
            if (server.requestCount() == before) {
                fnd::mainQueue().async([this] { poll_(); });
                return;
            }
            look_();
            clock->advance(60);
        };
        fnd::mainQueue().async([this] { poll_(); });
    }

    // The fields of the n-th request's operation, as "name=value".
    std::vector<std::string> fieldsSent(std::size_t n, const std::string& prefix = "PELXNewsService") const {
        const auto requests = server.requests();
        return n < requests.size() ? facadetest::sentOperation(requests[n].body, prefix).fields
                                   : std::vector<std::string>{};
    }
    std::string operationSent(std::size_t n, const std::string& prefix = "PELXNewsService") const {
        const auto requests = server.requests();
        return n < requests.size() ? facadetest::sentOperation(requests[n].body, prefix).name : std::string();
    }

    std::shared_ptr<ui::NavigationController> nav;

private:
    std::function<void()> look_, poll_;
};

}  // namespace collegetest
