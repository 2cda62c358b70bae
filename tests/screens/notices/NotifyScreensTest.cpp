// The plain notification screens opened by their scene identifiers: the notice with its
// read receipt, the vote and the survey with their choices, answers and count charts, and
// the notification row laid out in code.
#include <gtest/gtest.h>

#include <set>

#include "NoticesTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/notices/PollScreen.h"
#include "screens/notices/TongZhiViewController.h"
#include "screens/notices/VQNoticeCell.h"
#include "support/render/ImageCompare.h"

using noticestest::kOrclPath;
using noticestest::noRecord;
using noticestest::smsAnswer;

namespace {

// Inside, so that it is found before the global namespace of notification names.
using noticestest::notification;

// Each test stores a notification, opens its screen through the storyboard, taps by visible text,
// and then compares the screen with the store, the alerts, the click table and the request bodies
// the server took. nav and poll hold the screen opened last, so a second open replaces the first.
// tapOption, tapSubmit and marks dereference poll, so openPoll has to come before them.
class NotifyScreensTest : public noticestest::NoticesTest {
protected:
    // The base fixture is set up first. The screens are registered here because open() asks the
    // storyboard for them by identifier.
    void SetUp() override {
        NoticesTest::SetUp();
        notices::registerScreens();
    }
    // The scene made by its identifier, handed the notification (stored first) and shown.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& identifier, const SchoolNotifyXMPP& n) {
        store().insertSchoolNotifyTable(n);
        auto screen = std::dynamic_pointer_cast<Screen>(ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                                                            ->instantiateViewControllerWithIdentifier(identifier));
        // EXPECT and not ASSERT, since a fatal assertion returns void and this function returns a
        // pointer. The null return below stops the rest instead.
        EXPECT_TRUE(screen) << identifier;
        if (!screen) return nullptr;
        // The record is handed over before the window shows the screen, so the first appearance
        // already works from it.
        screen->setNotify(n);
        nav = std::make_shared<ui::NavigationController>(screen);
        ui.show(nav);
        // This does not wait for a delayed answer from the server. A test that queues one finds
        // the spinner still turning here and calls settle() itself.
        ui::test::runUntilIdle();
        return screen;
    }
    // Null when the scene is missing or of another class; poll is then null too, and the helpers
    // below must not be called.
    std::shared_ptr<PollScreen> openPoll(const char* identifier, const SchoolNotifyXMPP& n) {
        poll = open<PollScreen>(identifier, n);
        return poll;
    }
    // Options are numbered from 1 on the screen, while marks() and items() count from 0:
    // tapOption(2) changes marks()[1].
    bool tapOption(int n) { return ui::test::tapText(poll->view(), "选项" + std::to_string(n)); }
    bool tapSubmit() { return ui::test::tapText(poll->view(), "提交"); }
    std::vector<bool> marks() const {
        std::vector<bool> m;
        for (const auto& item : poll->items()) m.push_back(item->isSelected());
        return m;
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<PollScreen> poll;
};

constexpr const char* kVote = "TouPiao";
constexpr const char* kSurvey = "DiaoYan";

// multif 0 means one choice, 1 several, and 2 neither; expire is 1 once the poll has been
// answered. In answerinfo "#" parts the options and the first "|" parts an option's number from
// its text. Every poll gets conid 1002 unless the test writes another into the record.
SchoolNotifyXMPP pollOf(const char* identifier, std::int64_t multif, std::int64_t expire = 0,
                        const std::string& answerinfo = "1|非常满意#2|比较满意#3|一般") {
    // The std::string makes this compare the characters; two const char* would compare addresses.
    auto n = notification("1002", identifier == std::string(kVote) ? "投票" : "调研", multif, expire);
    n.answerinfo = answerinfo;
    return n;
}

// The height of 10000 leaves the width as the sole limit, so the result is the full height of the
// wrapped text.
double measured(const std::string& text, double width, ui::LineBreakMode mode) {
    return ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(15), {width, 10000}, mode).height;
}

TEST_F(NotifyScreensTest, TheNoticeShowsSourceTimeAndText) {
    // A multif of 3 asks for a read receipt, which is why the button is expected below. An
    // accepted receipt turns it into 4.
    auto n = notification("1", "通知", 3);
    n.content = std::string(50, 'x');
    auto screen = open<TongZhiViewController>("TongZhi", n);
    EXPECT_EQ(screen->title(), "通知");
    EXPECT_EQ(screen->titleLabel()->text(), "标题1");
    EXPECT_EQ(screen->sourceLabel()->text(), "教务处");
    EXPECT_EQ(screen->timeLabel()->text(), "2026-03-02 08:00:00到\n2026-03-02 10:00:00");
    // 200 wide and 31 higher than the text, about the storyboard label's centre.
    const double h = measured(screen->timeLabel()->text(), 200, ui::LineBreakMode::WordWrap);
    EXPECT_EQ(screen->timeLabel()->frame().size, (ui::Size{200, h + 31}));
    // The storyboard's frame, checked further down, is 95, 88, 200 by 51. Its centre is 95 + 100 =
    // 195 and 88 + 25.5 = 113.5, and the label grows about that point.
    EXPECT_EQ(screen->timeLabel()->center(), (ui::Point{195, 113.5}));
    EXPECT_EQ(screen->contentLabel()->frame().size,
              (ui::Size{206, measured(n.content.value(), 206, ui::LineBreakMode::CharWrap)}));
    ASSERT_TRUE(screen->readButton());
    EXPECT_EQ(screen->readButton()->frame(), ui::Rect(85, 340, 150, 35));
    EXPECT_TRUE(screen->readButton()->isEnabled());

    // Without an end time, the begin time alone in the storyboard's frame; no receipt asked.
    n.endtime = "";
    n.multif = 0;
    screen = open<TongZhiViewController>("TongZhi", n);
    EXPECT_EQ(screen->timeLabel()->text(), "2026-03-02 08:00:00");
    EXPECT_EQ(screen->timeLabel()->frame(), ui::Rect(95, 88, 200, 51));
    EXPECT_FALSE(screen->readButton());
}

// multif going from 3 to 4, expire going from 0 to 1 and the button being disabled belong
// together: all three happen on an accepted receipt and none of them otherwise.
TEST_F(NotifyScreensTest, TheNoticesReceiptCountsOnlyWhenTheSchoolAnswered) {
    struct Case {
        const char* name;
        bool online;
        std::optional<testsupport::Answer> answer;
        bool stored;
    };
    // The offline case carries no answer because no request is expected. The checks below
    // therefore use c.answer to tell whether a request should have gone out.
    const Case cases[] = {
        {"answered", true, smsAnswer("savePelxSmsRecv", ""), true},
        {"refused", true, noRecord("savePelxSmsRecv"), false},
        {"no answer", true, testsupport::Answer::closeWithoutAnswer(), false},
        {"offline", false, std::nullopt, false},
    };
    // Each case gets its own record, 61 to 64, so a receipt stored by one case cannot show up in
    // the next.
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts and requests pile up over the loop, and the checks below count those of one case.
        ui::AlertView::clearShownAlerts();
        server.clearRequests();
        app->setIsNetConnected(c.online);
        const std::string conid = std::to_string(++id);
        auto screen = open<TongZhiViewController>("TongZhi", notification(conid, "通知", 3));
        // Queued after the screen has opened and before the tap, so that it answers the receipt's
        // request.
        if (c.answer) server.enqueueFor(kOrclPath, *c.answer);
        ASSERT_TRUE(ui::test::tapText(screen->view(), "已读"));
        const auto sent = bodiesOf("savePelxSmsRecv");
        ASSERT_EQ(sent.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // The value sent is a single blank, not an empty element; the pattern holds both its
            // edges.
            EXPECT_NE(sent[0].find(":value> </"), std::string::npos) << sent[0];
        }
        EXPECT_EQ(stored(conid).multif, c.stored ? 4 : 3);
        EXPECT_EQ(stored(conid).expire, c.stored ? 1 : 0);
        EXPECT_EQ(screen->readButton()->isEnabled(), !c.stored);
        // An alert is due when a request went out and was not accepted. Offline, the tap raises
        // none.
        ASSERT_EQ(alerts().size(), c.answer && !c.stored ? 1u : 0u);
        if (!alerts().empty()) {
            EXPECT_EQ(alerts()[0]->message(), "提交失败，请稍后重试!");
        }
        ui::test::pressAlertButton("确定");
    }
    // The click table is not cleared inside the loop, so this is the sum over all four cases; the
    // offline one adds nothing.
    EXPECT_EQ(clicks("s_school_notice_notice_notify_to_reply"), 3u);  // every try online
}

// Whether choices appear depends on multif and on the option text, and the vote and the survey
// differ in one case: a lone option without "#".
TEST_F(NotifyScreensTest, ChoicesFollowTheKindOfQuestion) {
    struct Case {
        const char* name;
        const char* screen;
        SchoolNotifyXMPP n;
        std::size_t choices;
        ui::Size button;
        double labelWidth;
        bool submit;
    };
    // A lone option without "#" gives the vote neither choices nor a submit button, while the
    // survey still builds one option. A multif of 2 leaves the vote without choices but with its
    // button. Radio buttons are 20 by 21 and check boxes 17 by 17.
    const Case cases[] = {
        {"vote, one choice", kVote, pollOf(kVote, 0), 3, {20, 21}, 180, true},
        {"vote, several", kVote, pollOf(kVote, 1), 3, {17, 17}, 180, true},
        {"vote, one option without #", kVote, pollOf(kVote, 0, 0, "1|唯一"), 0, {}, 0, false},
        {"vote, answered elsewhere", kVote, pollOf(kVote, 2), 0, {}, 0, true},
        {"survey, one choice", kSurvey, pollOf(kSurvey, 0), 3, {20, 21}, 206, true},
        {"survey, one option without #", kSurvey, pollOf(kSurvey, 0, 0, "1|唯一"), 1, {20, 21}, 206, true},
        {"survey, several", kSurvey, pollOf(kSurvey, 1), 3, {17, 17}, 206, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPoll(c.screen, c.n);
        ASSERT_EQ(poll->items().size(), c.choices);
        ASSERT_EQ(poll->options().size(), c.choices);
        // The cast is needed because a shared_ptr converts to bool only explicitly, and EXPECT_EQ
        // compares two plain values.
        EXPECT_EQ(static_cast<bool>(poll->submitButton()), c.submit);
        if (c.submit) {
            EXPECT_EQ(poll->submitButton()->frame(), ui::Rect(85, 340, 150, 35));
        }
        const ui::Rect text = poll->contentLabel()->frame();
        for (std::size_t i = 0; i < c.choices; ++i) {
            const ui::Rect button = poll->items()[i]->frame();
            // Rows are 27 apart and start 5 below the text: the buttons stand at maxY + 5, + 32
            // and + 59.
            EXPECT_EQ(button, ui::Rect(text.minX(), text.maxY() + 27.0 * static_cast<double>(i) + 5, c.button.width,
                                       c.button.height));
            // The label starts 20 from the button's left edge for both button sizes. It touches a
            // radio button and leaves a gap of 3 beside a check box.
            EXPECT_EQ(poll->options()[i]->frame(), ui::Rect(button.minX() + 20, button.minY(), c.labelWidth, 21));
        }
        // One choice starts on the first option; several start with none.
        if (c.choices) {
            EXPECT_EQ(marks()[0], c.n.multif == 0);
        }
        EXPECT_EQ(poll->title(), c.n.spname.value_or(""));
    }
    // poll is still the last case, the survey with several choices. Its third option came in as
    // "3|一般" and shows its text without the number.
    EXPECT_EQ(poll->options()[2]->text(), "一般");
    EXPECT_TRUE(bodiesOf("getPelxSmsRecv").empty());  // none of them was answered
}

// With one choice a tap moves the mark and can't clear it; with several, each tap flips its own
// option and leaves the others alone.
TEST_F(NotifyScreensTest, ARadioButtonTakesTheMarkAndACheckBoxToggles) {
    openPoll(kSurvey, pollOf(kSurvey, 0));
    ASSERT_TRUE(tapOption(2));
    // The first option was marked on opening, so the tap has both set the second and cleared the
    // first.
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(tapOption(2));  // a marked option stays marked
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));

    openPoll(kVote, pollOf(kVote, 1));
    ASSERT_TRUE(tapOption(1));
    ASSERT_TRUE(tapOption(3));
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(tapOption(1));
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
}

// An accepted answer leads to a second request, for the counts. The counts text is stored with the
// record and the chart is drawn where the choices were.
TEST_F(NotifyScreensTest, AnAcceptedAnswerIsStoredAndTheCountsTakeTheChoicesPlace) {
    struct Case {
        const char* screen;
        std::int64_t multif;
        std::vector<int> taps;
        std::string sent;
        const char* clickKey;
        std::size_t choiceClicks;
    };
    // Several choices are sent with a "#" after each, in the order of the options and not of the
    // taps: tapping 3 and then 1 sends "1#3#". One choice is sent as its bare number. The click
    // for single choices is counted in the vote with several choices and stays 0 in the other
    // rows.
    const Case cases[] = {
        {kVote, 1, {3, 1}, "1#3#", "s_school_notice_notice_vote_to_reply", 3},
        {kVote, 0, {2}, "2", "s_school_notice_notice_vote_to_reply", 0},
        {kSurvey, 0, {}, "1", "s_school_notice_notice_survey_to_reply", 0},  // the first, as it starts
        {kSurvey, 0, {3}, "3", "s_school_notice_notice_survey_to_reply", 0},
        {kSurvey, 1, {1, 3}, "1#3#", "s_school_notice_notice_survey_to_reply", 0},
    };
    int id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.sent);
        server.clearRequests();
        // Unlike the receipt test, this one expects one click for each case, so the table has to
        // be emptied every time.
        store().ClearClickTable();
        auto n = pollOf(c.screen, c.multif);
        const std::string conid = std::to_string(++id);
        // The record keeps the id as a number while stored() and the request body use its text, so
        // both are set from one value. The cases use 201 to 205.
        n.conid = std::stoll(conid);
        openPoll(c.screen, n);
        for (int option : c.taps) ASSERT_TRUE(tapOption(option));
        // The queue is used in order: the first answer goes to the submission and the second to
        // the request for counts that follows it. Swapping them would hand each request the
        // other's answer.
        server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", "1|3#2|0#3|1"));
        server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|3#2|0#3|1"));
        ASSERT_TRUE(tapSubmit());
        settle();
        const auto sent = bodiesOf("savePelxSmsRecv");
        ASSERT_EQ(sent.size(), 1u);
        // Both ends of the element are matched, so a sent "2" cannot pass for part of a longer
        // value such as "1#2#".
        EXPECT_NE(sent[0].find(":value>" + c.sent + "</"), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(":id>" + conid + "</"), std::string::npos);
        EXPECT_EQ(clicks(c.clickKey), 1u);
        EXPECT_EQ(clicks("s_school_notice_reply_choice_send"), c.choiceClicks);

        const auto s = stored(conid);
        EXPECT_EQ(s.expire, 1);
        EXPECT_EQ(s.multif, c.multif);  // one choice or several, still
        EXPECT_EQ(s.state, 1);
        // The counts are stored as the school wrote them. tallies() holds them taken apart:
        // "1|3#2|0#3|1" becomes 3, 0 and 1.
        EXPECT_EQ(s.replycontent, "1|3#2|0#3|1");
        // The choices and the submit button have gone; the chart shows everyone's counts.
        EXPECT_TRUE(poll->items().empty());
        EXPECT_FALSE(ui::test::findReachable(poll->view(), "提交"));
        EXPECT_FALSE(ui::test::findReachable(poll->view(), "选项1"));
        EXPECT_FALSE(ui::test::findViewWithText(poll->view(), "非常满意"));
        EXPECT_EQ(poll->tallies(), (std::vector<double>{3, 0, 1}));
        EXPECT_EQ(poll->optionNames(), (std::vector<std::string>{"1、非常满意", "2、比较满意", "3、一般"}));
        ASSERT_TRUE(poll->resultView());
        EXPECT_EQ(poll->resultView()->superview(), poll->view());
        // An option nobody chose still has its bar; the second count here is 0.
        EXPECT_EQ(poll->resultView()->bars().size(), 3u);
        // The spinner object outlives its use, so the check is that it has left the view, not that
        // the pointer is null.
        EXPECT_FALSE(poll->indicator()->superview());
    }
}

// The refusal happens on the client: an alert, no request, an unchanged record, and a button that
// can be pressed again.
TEST_F(NotifyScreensTest, NothingChosenIsRefusedAndSendsNothing) {
    // expire is 0 in all of these, so the submit button is there to be tapped even where no option
    // is.
    const std::pair<const char*, SchoolNotifyXMPP> cases[] = {
        {kVote, pollOf(kVote, 1)},
        {kSurvey, pollOf(kSurvey, 1)},
        {kVote, pollOf(kVote, 1, 0, "")},  // several choices of no option
        {kSurvey, pollOf(kSurvey, 2)},     // neither kind of choice
    };
    for (const auto& [screen, n] : cases) {
        SCOPED_TRACE(screen);
        ui::AlertView::clearShownAlerts();
        openPoll(screen, n);
        ASSERT_TRUE(tapSubmit());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->title(), "提示");
        EXPECT_EQ(alerts()[0]->message(), "至少要选择一项");
        ui::test::pressAlertButton("确定");
        EXPECT_TRUE(poll->submitButton()->isEnabled());
    }
    // Requests are not cleared between the cases, so this one check covers all four.
    EXPECT_TRUE(bodiesOf("savePelxSmsRecv").empty());
    EXPECT_EQ(stored("1002").expire, 0);
}

// Three kinds of failure must look the same to the user: a refusal by the school, a server error
// and a closed connection.
TEST_F(NotifyScreensTest, ARefusedAnswerKeepsTheChoicesForAnotherTry) {
    for (const char* screen : {kVote, kSurvey}) {
        auto n = pollOf(screen, 1);
        // The vote and the survey use different records, because the vote's ends up answered in
        // the store before the survey starts.
        const std::string conid = screen == std::string(kVote) ? "1002" : "1102";
        n.conid = std::stoll(conid);
        for (const auto& refusal : {noRecord("savePelxSmsRecv"), testsupport::Answer::withStatus(500, "fault"),
                                    testsupport::Answer::closeWithoutAnswer()}) {
            SCOPED_TRACE(screen);
            ui::AlertView::clearShownAlerts();
            server.clearRequests();
            // n still has expire 0, so each round opens an unanswered poll with no option marked.
            openPoll(screen, n);
            ASSERT_TRUE(tapOption(2));
            server.enqueueFor(kOrclPath, refusal);
            ASSERT_TRUE(tapSubmit());
            settle();
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0]->message(), "提交失败，请稍后重试!");
            ui::test::pressAlertButton("确定");
            EXPECT_EQ(stored(conid).expire, 0);
            EXPECT_EQ(stored(conid).multif, 1);
            EXPECT_TRUE(poll->submitButton()->isEnabled());
            EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
            EXPECT_FALSE(poll->resultView());
            // The counts are asked for after an accepted answer, so a refused one must not lead to
            // that request.
            EXPECT_TRUE(bodiesOf("getPelxSmsRecv").empty());
        }
        // Tried again, the answer is taken.
        server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", "1|0#2|1#3|0"));
        server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|0#2|1#3|0"));
        // No option is tapped again. The last screen of the inner loop still has option 2 marked,
        // and that mark is what is submitted.
        ASSERT_TRUE(tapSubmit());
        settle();
        EXPECT_EQ(stored(conid).expire, 1);
        EXPECT_EQ(poll->tallies(), (std::vector<double>{0, 1, 0}));
    }
}

TEST_F(NotifyScreensTest, AnAnsweredPollShowsItsCountsEachTimeItIsShown) {
    // The option text ends at a second "|", so "备注" is dropped, and an option without any "|" gets
    // an empty name, shown as "2、".
    auto n = pollOf(kVote, 2, 1, "1|非常满意|备注#没有竖线#3|一般");
    // The old counts differ from those the school will send, so a chart drawn from stale data
    // would be noticed.
    n.replycontent = "1|5#2|5";
    // Online, fresh counts: the spinner turns under the text until they come.
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|2#2|1#3").delay(0.2));
    openPoll(kVote, n);
    EXPECT_TRUE(poll->items().empty());
    EXPECT_FALSE(poll->submitButton());
    ASSERT_TRUE(poll->indicator());
    EXPECT_TRUE(poll->indicator()->isAnimating());
    const ui::Rect text = poll->contentLabel()->frame();
    // Being 40 wide at 140, the spinner has its middle at 160, the same as the submit button's, 85
    // + 75. It stands 20 below the place where the chart will start.
    EXPECT_EQ(poll->indicator()->frame(), ui::Rect(140, text.maxY() + 15 + 20, 40, 40));
    settle();
    EXPECT_EQ(poll->tallies(), (std::vector<double>{2, 1, 0}));  // a count without "|" counts 0
    EXPECT_EQ(poll->optionNames(), (std::vector<std::string>{"1、非常满意", "2、", "3、一般"}));
    EXPECT_EQ(poll->resultView()->frame().origin, (ui::Point{text.minX(), text.maxY() + 15}));
    EXPECT_EQ(stored("1002").replycontent, "1|2#2|1#3");

    // Shown again without an answer: the counts taken last stay, in the store too, and one
    // chart stands in place of the last.
    server.enqueueFor(kOrclPath, testsupport::Answer::closeWithoutAnswer());
    auto cover = std::make_shared<ui::ViewController>();
    // Covering and uncovering the poll makes the same screen appear a second time, which opening a
    // new one would not test.
    nav->pushViewControllerAnimated(cover, false);
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    settle();
    // Two requests for two appearances: counts already shown do not stop the screen from asking
    // for fresh ones.
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 2u);
    EXPECT_EQ(poll->tallies(), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(stored("1002").replycontent, "1|2#2|1#3");
    EXPECT_EQ(ui::test::findViewsOfClass(poll->view(), "ResultView").size(), 1u);

    // Offline, the stored counts without asking.
    app->setIsNetConnected(false);
    // The record is read back from the store, so the chart must come from the saved replycontent.
    // The count of requests below stays at 2.
    openPoll(kSurvey, stored("1002"));
    EXPECT_EQ(poll->tallies(), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 2u);
}

// The answer comes after its screen has been dropped. It must neither reach the screen nor write
// to the store.
TEST_F(NotifyScreensTest, CountsArrivingAfterTheScreenWentTouchNothing) {
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|2#2|1").delay(0.2));
    auto n = pollOf(kSurvey, 2, 1);
    store().insertSchoolNotifyTable(n);
    {
        // Built by hand and held in a local, because open() and openPoll() would keep the screen
        // alive in nav and poll.
        auto gone = std::make_shared<DiaoYanViewController>();
        gone->setNotify(n);
        ui.show(gone);
        ui::test::runUntilIdle();
        // Replaces the screen in the window; the end of this block then drops the test's own
        // reference.
        ui.show(std::make_shared<ui::ViewController>());
    }
    settle();
    // The request did go out, so the empty replycontent below is due to the screen being gone and
    // not to silence.
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 1u);
    EXPECT_EQ(stored("1002").replycontent, "");
}

TEST_F(NotifyScreensTest, TheScreensLookAsDrawn) {
    auto n = pollOf(kVote, 1, 0, "1|张晓雨《追光者》#2|李想《平凡之路》#3|王一鸣《夜空中最亮的星》");
    n.title = "校园十佳歌手网络投票";
    n.content = "第十二届校园十佳歌手决赛网络投票开始啦，最多可选三位你喜欢的选手。";
    openPoll(kVote, n);
    ASSERT_TRUE(tapOption(1));
    ASSERT_TRUE(tapOption(3));
    // One set gathers the missing pictures of all three renderings and is checked once at the end.
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/plain-vote.png", "plain-vote"));

    n = pollOf(kSurvey, 2, 1, "1|非常满意#2|比较满意#3|一般#4|不满意");
    n.title = "学生食堂满意度调查";
    n.content = "为进一步提升餐饮服务质量，后勤服务中心开展本学期食堂满意度调查，请同学们如实选择。";
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|46#2|83#3|21#4|7"));
    openPoll(kSurvey, n);
    settle();
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/plain-survey-counts.png", "plain-survey-counts"));

    n = notification("1", "通知", 3);
    n.title = "期末考试安排";
    n.content = "各位同学：本学期期末考试安排已发布，请按时参加考试。";
    open<TongZhiViewController>("TongZhi", n);
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/plain-notice.png", "plain-notice"));
    // The message after << is evaluated only on failure, when the set has a first element to name.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

// One cell takes several records in turn, as a reused row does, so whatever an earlier record left
// behind would show.
TEST_F(NotifyScreensTest, TheRowLaidOutInCodeFillsItselfAsTheNoticeRowDoes) {
    // Held by a shared pointer because the search through its views at the end starts from one.
    auto made = std::make_shared<VQNoticeCell>();
    VQNoticeCell& cell = *made;
    cell.setNotify(notification("5", "讲座", 3));
    EXPECT_EQ(cell.n_contentLabel()->text(), "标题5");  // a lecture shows its title
    EXPECT_EQ(cell.n_timeLabel()->text(), "2026-03-02 08:00:00");
    EXPECT_EQ(cell.n_timeLabel()->textColor(), ui::Color::white());
    ASSERT_TRUE(cell.n_headImage()->image());
    EXPECT_EQ(cell.n_headImage()->image()->name, "xinxizhongxin4.png");
    EXPECT_EQ(cell.n_headImage()->frame(), ui::Rect(9, 10, 40, 40));  // sized to its picture
    // The new mark sits on the icon's corner.
    ASSERT_TRUE(cell.msgNewImage());
    EXPECT_EQ(cell.msgNewImage()->superview(), cell.cardView());
    EXPECT_EQ(cell.msgNewImage()->image()->name, "notice_new.png");
    // The icon's frame is 9, 10, 40 by 40, so its upper right corner is at 9 + 40 = 49 and 10.
    EXPECT_EQ(cell.msgNewImage()->center(), (ui::Point{49, 10}));
    ASSERT_TRUE(cell.responseImage());
    EXPECT_TRUE(cell.responseImage()->isHidden());
    EXPECT_EQ(cell.responseImage()->frame(), ui::Rect(280, 53, 34, 16));

    // Another record: one reply mark still, and the notice's own text.
    cell.responseImage()->setHidden(false);
    cell.setNotify(notification("1", "通知", 0));
    EXPECT_EQ(cell.n_contentLabel()->text(), "内容1");
    // One of a kind the client does not know shows no text of the last one.
    cell.setNotify(notification("9", "公告", 0));
    EXPECT_EQ(cell.n_contentLabel()->text(), "");
    EXPECT_FALSE(cell.n_headImage()->image());
    cell.setNotify(notification("1", "通知", 0));
    EXPECT_TRUE(cell.responseImage()->isHidden());
    std::size_t marks = 0;
    for (const auto& view : ui::test::findViewsOfClass(made, "ImageView")) {
        const auto image = std::static_pointer_cast<ui::ImageView>(view)->image();
        // Image views without a picture are passed over before their name is read. After four
        // calls of setNotify a single mark must remain, not one for each call.
        marks += image && image->name == "cell_mark_back.png";
    }
    EXPECT_EQ(marks, 1u);
}

}  // namespace
