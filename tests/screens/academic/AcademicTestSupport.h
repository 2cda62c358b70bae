#pragma once
// The ground of the academic screens' tests: the shell's ground with a logged-in student,
// the JSON answers of the evaluation, registration and deferral services on the fake
// server, a navigation stack to push screens on, and readers of what the school was asked.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextMetrics.h"
#include "support/app/ShellTestSupport.h"

namespace academictest {

inline const std::string kEvaluationPath = "/KEY/PELXJxpcService.asmx";
inline const std::string kRegistrationPath = "/KEY/PelxXkbmService.asmx";
inline const std::string kDeferralPath = "/KEY/PelxhksqService.asmx";

// A service's answer holding one result text.
inline testsupport::Answer textAnswer(const std::string& op, const std::string& text) {
    return testsupport::Answer::ok(testsupport::soap11Answer(op, "<" + op + "Result>" + text + "</" + op + "Result>"),
                                   shelltest::kSoap11Type)
        .forOperation(op);
}
// A successful document with the payload members given as JSON text ("\"kcs\":[...]").
inline std::string success(const std::string& members = "", const std::string& message = "") {
    return R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":")" + message + "\"}" +
           (members.empty() ? "" : "," + members) + "}";
}
inline std::string failure(const std::string& code, const std::string& message) {
    return R"({"resHea":{"ErrorCode":")" + code + R"(","ErrorMsg":")" + message + "\"}}";
}

// A text as it went out: the engine writes characters beyond ASCII and markup as references,
// twice over; this reads both layers.
inline std::string unescaped(std::string text) {
    for (int layer = 0; layer < 2; ++layer) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto end = text.find(';', i);
            if (text[i] != '&' || end == std::string::npos) {
                out += text[i];
                continue;
            }
            const std::string entity = text.substr(i + 1, end - i - 1);
            char32_t c = 0;
            if (entity.rfind("#x", 0) == 0) c = static_cast<char32_t>(std::stoul(entity.substr(2), nullptr, 16));
            else if (entity.rfind("#", 0) == 0) c = static_cast<char32_t>(std::stoul(entity.substr(1)));
            else if (entity == "amp") c = '&';
            else if (entity == "lt") c = '<';
            else if (entity == "gt") c = '>';
            else if (entity == "quot") c = '"';
            else if (entity == "apos") c = '\'';
            if (!c) {
                out += text[i];
                continue;
            }
            out += ui::encodeUtf8(std::u32string(1, c));
            i = end;
        }
        text = out;
    }
    return text;
}

class AcademicTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        server.setDefault(testsupport::Answer::withStatus(404));
    }

    void answer(const std::string& path, const std::string& op, const std::string& text) {
        server.enqueueFor(path, textAnswer(op, text));
    }
    // An HTTP failure: the facade hands on nothing.
    void answerNothing(const std::string& path) { server.enqueueFor(path, testsupport::Answer::withStatus(500)); }

    // The fields ("name=value", in wire order) of every request of the operation, in order.
    std::vector<std::vector<std::string>> sent(const std::string& operation) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : server.requests()) {
            auto op = facadetest::sentOperation(r.body, "PELXJxpcService");
            for (const char* prefix : {"Xkbm", "PELXHksqService"})
                if (op.name.empty()) op = facadetest::sentOperation(r.body, prefix);
            if (op.name != operation) continue;
            for (auto& field : op.fields) field = unescaped(field);
            out.push_back(op.fields);
        }
        return out;
    }

    // Shows the screen as the root of a navigation stack.
    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        ui.show(nav);
        settle();
        return screen;
    }
    // The screen on top of the stack, as its class.
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(nav->topViewController());
    }

    // Lets background calls finish and their results reach the main thread.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }
    std::string lastAlert() const {
        const auto shown = alerts();
        return shown.empty() ? "<none>" : shown.back()->title() + "/" + shown.back()->message();
    }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> out;
        for (const auto& a : alerts()) out.push_back(a->title() + "/" + a->message());
        return out;
    }
    static void clearAlerts() {
        for (const auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndexAnimated(0, false);
        ui::AlertView::clearShownAlerts();
    }

    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace academictest
