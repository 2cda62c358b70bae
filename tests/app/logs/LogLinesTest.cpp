// What a hostile school's values leave in the log: each place that writes a value it was
// given, driven by answers of the fake school that carry values of more than 100,000
// characters with line breaks, an escape, a line separator, a right-to-left override and a
// next-line character. Every line stays short and on its line (a document's own lines
// aside), with no control or direction character, and what someone wrote shows only as
// its length.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "facade/EvaluationCalls.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/Engine.h"
#include "screens/notices/PelxNotifyDetailViewController.h"
#include "screens/notices/VQNewsWebViewController.h"
#include "screens/timetable/WeekScheduleViewController.h"
#include "soap/evaluation/documents/ResultDocument.h"
#include "support/app/ShellTestSupport.h"

using testsupport::Answer;

namespace {

const std::string kNewsPath = "/key/PELXNewsService.asmx";
const std::string kEvaluationPath = "/KEY/PELXJxpcService.asmx";

// The most a line may hold: a document's few kilobytes and the words around them.
constexpr std::size_t kMostBytes = 5000;

std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A value more than 100,000 characters long, its mark first. What each way can carry: an
// XML text takes no escape, a header field and an address no line break, an address no
// escape either (and a header field at most 100 KB, which the transport holds to).
struct Carries {
    bool lineFeed = true, escape = true;
};
std::string hostile(const std::string& mark, Carries carries = {}) {
    const std::string stretch = std::string(carries.lineFeed ? "\n" : "") + (carries.escape ? "\x1b[2J" : "") +
                                "\u2028\u202Egnp.exe\u0085假的一行-";
    std::string out = mark + "-";
    for (std::size_t n = characters(out); n < 100000; n += characters(stretch)) out += stretch;
    return out;
}

// The characters no line may carry: the controls but the line feed (a document's lines, or
// the one a line's form ends with), the breaks beyond it, the direction controls.
std::string unsafeIn(std::string_view line, bool linesAllowed) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && !(linesAllowed && b == '\n')) || b == 0x7F) return "the control " + std::to_string(b);
    }
    for (const char* mark : {"\u2028", "\u2029", "\u0085", "\u202E", "\u202D", "\u2066", "\u200F", "\uFEFF"})
        if (line.find(mark) != std::string_view::npos) return "a break or direction control";
    return {};
}

// The exchange of a SOAP call is logged as documents: their lines stay.
bool isExchangeLine(const std::string& line) {
    for (const char* head : {"OutputHeaders:\n", "OutputBody:\n", "ResponseStatus: ", "ResponseHeaders:\n",
                             "ResponseError:\n", "ResponseBody:\n"})
        if (line.rfind(head, 0) == 0) return true;
    return false;
}

class LogLinesTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
    }
    void TearDown() override {
        ui::WebView::setEngineFactory(nullptr);
        nav.reset();
        ShellTest::TearDown();
    }
    void show(std::shared_ptr<ui::ViewController> screen) {
        nav = std::make_shared<ui::NavigationController>(std::move(screen));
        ui.show(nav);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }

    std::shared_ptr<ui::NavigationController> nav;
};

struct Place {
    const char* name;
    std::function<void()> drive;
    std::vector<std::string> shown;    // each is in a line: a value's beginning, cut short
    std::vector<std::string> written;  // someone's words: only their lengths
};

TEST_F(LogLinesTest, AHostileSchoolsValuesReachTheLogShortOnTheirLinesAndWordsAsLengths) {
    const std::string title = hostile("TITLE"), content = hostile("CONTENT");
    const std::string tables = [] {
        std::string html = "<!DOCTYPE html><html><body>";
        for (int i = 0; i < 20; ++i) html += "<table><tr><td>";
        return html + "字</body></html>";
    }();
    const Place places[] = {
        {"a notice's detail",
         [&] {
             SchoolNotifyXMPP n;
             n.conid = 7;
             n.spno = "20267";
             n.spname = "通知";
             n.umcid = 345;
             n.title = title;
             n.content = content;
             n.source = hostile("ORIGIN");
             n.begintime = hostile("START");
             store().insertSchoolNotifyTable(n);
             auto detail = std::make_shared<PelxNotifyDetailViewController>();
             detail->setNotify(n);
             detail->setNotifyType(0);
             show(detail);
         },
         {"{top = [", "{origin = ORIGIN-", "{startTime = START-", "{info = ["},
         {title, content}},
        {"the term calendar's week and start",
         [&] {
             auto root = std::make_shared<BaseViewController>();
             root->view();  // follows the calendar from here on
             const std::string calendar = "<PublicStruct><XiaoLi_XueNian>2025-2026-2</XiaoLi_XueNian><Week>" +
                                          hostile("WEEK", {.escape = false}) + "</Week><XiaoLi_TermStart>" +
                                          hostile("TERM", {.escape = false}) + "</XiaoLi_TermStart></PublicStruct>";
             server.enqueueFor(kNewsPath, Answer::ok(testsupport::soap11Answer("GetScheduleList",
                                                                               "<GetScheduleListResult>" + calendar +
                                                                                   "</GetScheduleListResult>"),
                                                     shelltest::kSoap11Type));
             show(std::make_shared<ThisWeekScheduleViewController>());
             ASSERT_TRUE(app->WEEK());
             root.reset();
         },
         {"MYAPPDELEGATE.WEEK WEEK-", "TERM-"},
         {}},
        {"an evaluation list's member name",
         [&] {
             nlohmann::json document = {{"resHea", {{"ErrorCode", "SUCCESS"}, {"ErrorMsg", "ok"}}}};
             document[hostile("KEY")] = std::vector<int>(ResultDocument::kMaxListItems + 1, 0);
             server.enqueueFor(kEvaluationPath, Answer::ok(testsupport::soap11Answer(
                                                               "JxpcXskplb", "<JxpcXskplbResult>" + document.dump() +
                                                                                 "</JxpcXskplbResult>"),
                                                           shelltest::kSoap11Type));
             facade->evaluation().JxpcXskplbOfPagenow(1);
         },
         {"ResultDocument: \"KEY-"},
         {}},
        {"an answer's header fields, type and body",
         [&] {
             server.enqueueFor(kEvaluationPath,
                               Answer::ok(hostile("BODY"), shelltest::kSoap11Type)
                                   .header("X-Note", hostile("NOTE", {.lineFeed = false}).substr(0, 90000)));
             facade->evaluation().JxpcXskplbOfPagenow(1);
             server.enqueueFor(kEvaluationPath,
                               Answer::ok("<a/>", "text/" + hostile("TYPE", {.lineFeed = false}).substr(0, 90000)));
             facade->evaluation().JxpcXskplbOfPagenow(1);
             Answer manyFields = Answer::ok("<a/>", shelltest::kSoap11Type);
             for (int i = 0; i < 300; ++i) manyFields.header("X-Field-" + std::to_string(i), std::string(200, 'f'));
             server.enqueueFor(kEvaluationPath, manyFields);
             facade->evaluation().JxpcXskplbOfPagenow(1);
         },
         {"\nX-Note: NOTE-?[2J??gnp.exe?", "ResponseBody:\nBODY-\n?[2J??gnp.exe?", "MIME type to SOAP call:text/type-",
          " fields in all, the first "},
         {}},
        {"an article given up",
         [&] {
             web::install();
             server.enqueueFor("/article.html", Answer::ok(tables, "text/html"));
             auto reader = std::make_shared<VQNewsWebViewController>();
             reader->setVqUrl(server.url("/article.html?") + hostile("ARTICLE", {.lineFeed = false, .escape = false}));
             show(reader);
             ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return !reader->newsWebView()->isLoading(); }, 20.0));
         },
         {"web: " + server.url("/article.html?ARTICLE-"), "given up"},
         {}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        fnd::LogCapture log;
        place.drive();
        settle();
        const auto lines = log.lines();
        std::vector<bool> shown(place.shown.size());
        for (const std::string& line : lines) {
            SCOPED_TRACE(line.substr(0, 200));
            EXPECT_LE(line.size(), kMostBytes);
            EXPECT_EQ(unsafeIn(line, isExchangeLine(line)), "");
            for (const std::string& words : place.written)
                EXPECT_EQ(line.find(words.substr(0, words.find('-'))), std::string::npos);
            for (std::size_t i = 0; i < shown.size(); ++i)
                shown[i] = shown[i] || line.find(place.shown[i]) != std::string::npos;
        }
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i]) << "no line shows " << place.shown[i];
        for (const std::string& words : place.written)
            EXPECT_TRUE(log.contains("[" + std::to_string(characters(words)) + " characters]"));
    }
}

}  // namespace
