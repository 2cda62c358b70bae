/*
 * Exercises the feedback screen and the about screen against the fake school server. The feedback
 * tests open the screen on top of another one, type into its text box and press the send button,
 * then read the alert, the navigation stack and the opinion that arrived. The crash report is a
 * real file in the documents directory, shared by the tests, so it is removed before each of them.
 * The text sent is also checked directly through the function that joins its parts.
 */
#include <fstream>

#include "AccountTestSupport.h"
#include "account/AboutViewController.h"
#include "account/SuggestionViewController.h"
#include "app/Scenes.h"
#include "common/AppException.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Storyboard.h"
#include "support/facade/FacadeTestSupport.h"

using accounttest::AccountTest;

namespace {

class FeedbackTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        std::error_code ec;
        // A report left by an earlier test would change what is attached. The error_code form
        // reports a failure instead of throwing.
        std::filesystem::remove(reportPath(), ec);
    }
    // Opened from a screen below it, as the settings row does.
    std::shared_ptr<SuggestionViewController> open() {
        // The screen below gives a successful send something to go back to; as the root, the
        // feedback screen couldn't be popped.
        auto below = showInNavigation(std::make_shared<ui::ViewController>());
        auto screen = std::dynamic_pointer_cast<SuggestionViewController>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                ->instantiateViewControllerWithIdentifier(scenes::kSuggestionVctr));
        nav->pushViewControllerAnimated(screen, false);
        settle();
        feedback = screen;
        return screen;
    }
    static std::string reportPath() { return fnd::Paths::inDocuments(kCrashReportFileName); }
    std::string placeholder() const { return feedback->hoderPlaceLabel()->text(); }
    std::string counter() const {
        // Tells a hidden counter apart from a visible one with an empty text.
        return feedback->textCountLabel()->isHidden() ? "<hidden>" : feedback->textCountLabel()->text();
    }
    bool send() { return ui::test::tapText(ui.window(), "发送"); }
    // The text the school received, as sent (the opinion kept to plain characters).
    std::string sentOpinion() {
        const auto bodies = bodiesOf("AddOpinion_B");
        if (bodies.empty()) return "<nothing>";
        const auto fields = facadetest::sentOperation(bodies.back(), "PELXMainService").fields;
        // Any other number of fields is spelled out, so a failed comparison shows what went wrong
        // instead of reading past the end.
        return fields.size() == 2 ? fields[0] + " " + fields[1] : "<" + std::to_string(fields.size()) + " fields>";
    }

    std::shared_ptr<SuggestionViewController> feedback;
};

}  // namespace

TEST_F(FeedbackTest, TypingStopsAt200CharactersWhileDeletionsGoOnWithPlaceholderAndCounter) {
    open();
    EXPECT_EQ(feedback->title(), "意见反馈");
    EXPECT_TRUE(feedback->suggestionField()->isFirstResponder());  // the keyboard opens at once
    EXPECT_EQ(placeholder(), "您的反馈将帮助我们更快的成长");
    EXPECT_EQ(counter(), "<hidden>");

    auto field = feedback->suggestionField();
    // One Chinese character takes three bytes in UTF-8 but counts as 1 towards the limit.
    EXPECT_EQ(ui::test::type(field, "好"), 1);
    EXPECT_EQ(placeholder(), "");
    EXPECT_EQ(counter(), "1/200");
    // One character is already there, so of these 200 the first 199 fit and the final "c" is
    // refused.
    EXPECT_EQ(ui::test::type(field, std::string(198, 'a') + "bc"), 199);  // the 201st is refused
    EXPECT_EQ(counter(), "200/200");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(counter(), "199/200");
    // One place is free after the deletion: "x" fills it and "y" is refused.
    EXPECT_EQ(ui::test::type(field, "xy"), 1);
    // A paste that starts before the limit is taken whole; one at the limit is not.
    field->setSelectedRange({10, 0});
    // What counts is where the text goes in, not how long the result gets: six characters put in
    // at position 10 make 206. At position 200 the next paste is refused.
    EXPECT_TRUE(field->insertText("粘贴的一段话"));
    EXPECT_EQ(counter(), "206/200");
    field->setSelectedRange({200, 0});
    EXPECT_FALSE(field->insertText("再来"));
    // Emptied again from the end, as backspace deletes before the caret: the placeholder
    // returns, the counter goes.
    field->setSelectedRange({206, 0});
    // Ends when nothing is left before the caret, which is why the caret was put at the end first.
    while (field->deleteBackward()) {
    }
    EXPECT_EQ(placeholder(), "您的反馈将帮助我们更快的成长");
    EXPECT_EQ(counter(), "<hidden>");
}

// An opinion longer than its box: the box scrolls to keep the line typed and the caret in
// view, and the counter keeps a place of its own, over none of the text.
TEST_F(FeedbackTest, ALongOpinionKeepsItsCaretInViewAndTheCounterClearOfIt) {
    open();
    auto field = feedback->suggestionField();
    for (int line = 1; line <= 12; ++line) {
        ui::test::type(field, "第" + std::to_string(line) + "行：课表和通知都很好用\n");
        const ui::Rect caret = field->caretRect(), shown = field->bounds();
        // Checked after each line, since a box that scrolls too late would pass a single check at
        // the end.
        EXPECT_TRUE(caret.y() >= shown.y() && caret.maxY() <= shown.maxY()) << line;
    }
    // Proves that the twelve lines really outgrew the box; otherwise the caret checks above would
    // say little.
    EXPECT_GT(field->contentOffset().y, 0);
    EXPECT_FALSE(feedback->textCountLabel()->isHidden());
    EXPECT_EQ(feedback->textCountLabel()->text(), "171/200");
    EXPECT_FALSE(feedback->textCountLabel()->frame().intersects(field->frame()));
}

TEST_F(FeedbackTest, TheFeedbackTextJoinsTheOpinionTheClientAndTheChosenReport) {
    struct TextCase {
        bool attach;
        std::optional<std::string> report;
        std::string text;
    };
    // The parts are joined with "@", and the report comes last and only when asked for: the first
    // case has a report but doesn't attach it. A report that is absent or empty is replaced by the
    // word "errormessage", so the place after the version is still filled.
    const TextCase cases[] = {
        {false, "==异常崩溃报告==", "很好用@iOS@QD_STU@2.0.0"},
        {true, "==异常崩溃报告==\ntime:x", "很好用@iOS@QD_STU@2.0.0@==异常崩溃报告==\ntime:x"},
        {true, std::nullopt, "很好用@iOS@QD_STU@2.0.0@errormessage"},
        {true, "", "很好用@iOS@QD_STU@2.0.0@errormessage"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(SuggestionViewController::feedbackText("很好用", c.attach, c.report), c.text);
    // The opinion goes as typed, "@" and blanks included.
    EXPECT_EQ(SuggestionViewController::feedbackText(" a@b ", false, std::nullopt), " a@b @iOS@QD_STU@2.0.0");

    // The report is the documents' "Exception.txt" when it reads as UTF-8.
    EXPECT_EQ(SuggestionViewController::crashReport(), std::nullopt);
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next line reads it.
    std::ofstream(reportPath()) << "==异常崩溃报告==\nname:\nboom";
    EXPECT_EQ(SuggestionViewController::crashReport(), "==异常崩溃报告==\nname:\nboom");
    // The bytes FF and FE can't occur in UTF-8. The whole report is then treated as absent, not
    // cut at the bad place.
    std::ofstream(reportPath()) << "bad \xff\xfe bytes";
    EXPECT_EQ(SuggestionViewController::crashReport(), std::nullopt);
}

TEST_F(FeedbackTest, SentFeedbackPopsTheScreenAndAFailureKeepsTheText) {
    open();
    // Nothing typed: nothing is sent.
    ASSERT_TRUE(send());
    EXPECT_EQ(lastAlert(), "提示 / 请输入反馈内容");
    EXPECT_TRUE(bodiesOf("AddOpinion_B").empty());
    ui::test::pressAlertButton("确定");

    // Refused, then taken; the report is attached when asked for.
    std::ofstream(reportPath()) << "report";
    ui::test::type(feedback->suggestionField(), "nice app");
    server.enqueueFor(shelltest::kMainServicePath, accounttest::mainAnswer("AddOpinion_B", "false"));
    ASSERT_TRUE(send());
    EXPECT_EQ(lastAlert(), "提示 / 意见反馈失败,请稍后重试");
    EXPECT_EQ(nav->topViewController(), feedback);
    EXPECT_EQ(feedback->suggestionField()->text(), "nice app");
    // The report file exists by now but isn't part of the text, because the student hasn't chosen
    // to attach it.
    EXPECT_EQ(sentOpinion(), "mcid=12 opinioncontent=nice app@iOS@QD_STU@2.0.0");
    ui::test::pressAlertButton("确定");

    ASSERT_TRUE(ui::test::tap(feedback->errorMessageButton()));
    EXPECT_TRUE(feedback->errorMessageButton()->isSelected());
    server.enqueueFor(shelltest::kMainServicePath, accounttest::mainAnswer("AddOpinion_B", "true"));
    ASSERT_TRUE(send());
    // Lets the queued results reach the main thread before the alert and the navigation stack are
    // read.
    settle();
    EXPECT_EQ(lastAlert(), "提示 / 意见反馈成功");
    // The fixture still holds the popped screen, so the pointer can be compared.
    EXPECT_NE(nav->topViewController(), feedback);
    EXPECT_EQ(sentOpinion(), "mcid=12 opinioncontent=nice app@iOS@QD_STU@2.0.0@report");
    EXPECT_TRUE(std::filesystem::exists(reportPath()));  // sending leaves the report alone
}

TEST_F(FeedbackTest, TheKeyboardGoingAwayNamesTheSendButtonAndABackgroundTapClosesIt) {
    open();
    auto item = feedback->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    // A different title put here first makes sure that the one read at the end was set when the
    // keyboard went away.
    item->setTitle("…");
    ASSERT_TRUE(ui::test::tap(feedback->view(), ui::Point{160, 400}));
    ui::test::runUntilIdle();
    EXPECT_FALSE(feedback->suggestionField()->isFirstResponder());
    EXPECT_EQ(item->title(), "发送");
}

TEST_F(AccountTest, AboutOpensTheMakersSiteFromItsSetting) {
    for (const std::string address : {"http://www.pelx.example/", "https://campus.example/about"}) {
        SCOPED_TRACE(address);
        // The setting has to be written before the screen is opened. An address that is already in
        // force is left alone, so a default is tested as it stands.
        if (address != AboutViewController::companyAddress()) fnd::Settings::instance().set("about.address", address);
        auto about = showInNavigation(std::dynamic_pointer_cast<ui::ViewController>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                ->instantiateViewControllerWithIdentifier(scenes::kAboutVctr)));
        ASSERT_TRUE(about);
        EXPECT_EQ(about->title(), "关于");
        fnd::LogCapture log;
        // The address is found by its text, so this checks both that the screen shows it and that
        // tapping it opens the same address.
        ASSERT_TRUE(ui::test::tapText(about->view(), address));
        EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), address);
        EXPECT_TRUE(log.contains("Update :::" + address));
    }
}
