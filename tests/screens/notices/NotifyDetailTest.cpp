// The notification detail: its rows and footer for each kind and state, marking options,
// sending answers and receipts, and the counts of closed surveys and votes.
#include <gtest/gtest.h>

#include "NoticesTestSupport.h"
#include "app/AccountLogout.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/notices/PelxNotifyDetailViewController.h"
#include "support/render/ImageCompare.h"

#include <set>

using noticestest::kOrclPath;
using noticestest::noRecord;
using noticestest::smsAnswer;

namespace {

// Inside, so that it is found before the global namespace of notification names.
using noticestest::notification;

// Each test sets up the server's answers, opens a screen and reads what it shows, what the store
// holds and what the server received. The helpers below work on whichever controller detail holds,
// so after a second open they speak of the new screen, while cells fetched earlier still belong to
// the old one.
class NotifyDetailTest : public noticestest::NoticesTest {
protected:
    std::shared_ptr<PelxNotifyDetailViewController> open(const SchoolNotifyXMPP& n, int type) {
        // The row goes into the store before the screen opens, because the tests read it back with
        // stored() to see what the screen wrote.
        store().insertSchoolNotifyTable(n);
        return show(n, type);
    }
    // The detail of a record already stored.
    std::shared_ptr<PelxNotifyDetailViewController> show(const SchoolNotifyXMPP& n, int type) {
        // A fresh controller for every showing, so that nothing seen afterwards can come from the
        // state of the screen before. It has its record and type before the window shows it.
        detail = std::make_shared<PelxNotifyDetailViewController>();
        detail->setNotify(n);
        detail->setNotifyType(type);
        nav = std::make_shared<ui::NavigationController>(detail);
        ui.show(nav);
        // Opening a closed poll sends a count request by itself. Settling here runs it to its end,
        // so a test must enqueue the answer before it calls open or show.
        settle();
        detail->tableView()->layoutIfNeeded();
        return detail;
    }
    // Lays the table out first so that the cells reflect the last change. A row whose cell is not
    // a PelxNotifyCell gives a null entry, which keeps the indexes equal to the row numbers.
    std::vector<std::shared_ptr<PelxNotifyCell>> cells() {
        detail->tableView()->layoutIfNeeded();
        std::vector<std::shared_ptr<PelxNotifyCell>> out;
        for (int row = 0; row < detail->tableView()->numberOfRowsInSection(0); ++row)
            out.push_back(
                std::dynamic_pointer_cast<PelxNotifyCell>(detail->tableView()->cellForRowAtIndexPath({0, row})));
        return out;
    }
    // A null cell counts as -1, so a wrong row shows up as a failed comparison instead of a crash.
    std::vector<int> kinds() {
        std::vector<int> k;
        for (const auto& c : cells()) k.push_back(c ? c->cellType : -1);
        return k;
    }
    // Only result rows count, so an empty list means that the poll does not show its counts.
    std::vector<std::string> shares() {
        std::vector<std::string> s;
        for (const auto& c : cells())
            if (c && c->cellType == PelxNotifyCell::kResult) s.push_back(c->label3()->text());
        return s;
    }
    bool tapFooter() { return ui::test::tap(detail->footerButton()); }
    // A finger finds the marks as drawn after the last change.
    bool tapOption(int n) {
        detail->tableView()->layoutIfNeeded();
        return ui::test::tapText(detail->view(), "选项" + std::to_string(n));
    }

    // The test and the navigation controller both own the screen. A test in which the screen must
    // die has to let go of both, not only of detail.
    std::shared_ptr<PelxNotifyDetailViewController> detail;
    std::shared_ptr<ui::NavigationController> nav;
};

// The id is fixed at 1002, which is the key the tests give to stored(). Options are written as
// number|text and joined by "#". With multif 0 one option can be marked and with 1 several; expire
// 0 is an open poll and 1 a closed one.
SchoolNotifyXMPP poll(const std::string& kind, std::int64_t multif, std::int64_t expire,
                      const std::string& answerinfo = "1|非常满意#2|比较满意#3|一般") {
    auto n = notification("1002", kind, multif, expire);
    n.answerinfo = answerinfo;
    return n;
}

TEST_F(NotifyDetailTest, RowsAndFooterFollowTheKindAndState) {
    using C = PelxNotifyCell;
    struct Case {
        const char* name;
        SchoolNotifyXMPP n;
        int type;
        std::vector<int> kinds;
        std::string footer;
        bool enabled;
    };
    // Same kind, type and multif as the notice that asks for a receipt: the title alone turns the
    // footer from "已读" to "前去评测".
    auto evaluation = notification("1", "通知", 3);
    evaluation.title = "[教学测评]";
    auto evaluationDone = evaluation;
    evaluationDone.multif = 4;
    // For notices multif 3 means that a receipt is still asked and 4 that it was given; the
    // activity's 0 asks for none, so its footer is off. A vote with a single option gets no choice
    // rows, yet its footer stays enabled. Type 7 is left with the title row alone.
    const Case cases[] = {
        {"notice asking a receipt",
         notification("1", "通知", 3),
         0,
         {C::kTitle, C::kSource, C::kTime, C::kContent},
         "已读",
         true},
        {"notice read",
         notification("1", "通知", 4, 1),
         0,
         {C::kTitle, C::kSource, C::kTime, C::kContent},
         "已读",
         false},
        {"evaluation", evaluation, 0, {C::kTitle, C::kSource, C::kTime, C::kContent}, "前去评测", true},
        {"evaluation done", evaluationDone, 0, {C::kTitle, C::kSource, C::kTime, C::kContent}, "前去评测", false},
        {"open survey",
         poll("调研", 0, 0),
         1,
         {C::kTitle, C::kTime, C::kContent, C::kChoice, C::kChoice, C::kChoice},
         "提交",
         true},
        {"open vote",
         poll("投票", 1, 0),
         2,
         {C::kTitle, C::kTime, C::kContent, C::kChoice, C::kChoice, C::kChoice},
         "提交",
         true},
        {"vote with one option", poll("投票", 0, 0, "1|唯一"), 2, {C::kTitle, C::kTime, C::kContent}, "提交", true},
        {"lecture",
         notification("5", "讲座", 3),
         3,
         {C::kTitle, C::kSpeaker, C::kTime, C::kPlace, C::kContent},
         "已读",
         true},
        {"activity",
         notification("4", "会议及活动", 0),
         4,
         {C::kTitle, C::kHost, C::kTime, C::kPlace, C::kContent},
         "已读",
         false},
        {"unknown type", notification("9", "其他"), 7, {C::kTitle}, "已读", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.n, c.type);
        EXPECT_EQ(kinds(), c.kinds);
        ASSERT_TRUE(detail->footerButton());
        EXPECT_EQ(detail->footerButton()->currentTitle(), c.footer);
        EXPECT_EQ(detail->footerButton()->isEnabled(), c.enabled);
        EXPECT_EQ(detail->title(), c.n.spname.value_or(""));
    }
    // The notice already read has expire 1 as well, so this also shows that such a notice asks for
    // no counts.
    EXPECT_TRUE(bodiesOf("getPelxSmsRecv").empty());  // none of them was closed
}

TEST_F(NotifyDetailTest, RowsShowTheRecordsTexts) {
    open(notification("5", "讲座", 3), 3);
    auto c = cells();
    // Stops the test here if a row is lacking, since the lines below index the cells directly.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0]->label1()->text(), "标题5");
    EXPECT_EQ(c[1]->label1()->text(), "主讲");
    EXPECT_EQ(c[1]->label2()->text(), "校团委");
    EXPECT_EQ(c[2]->label3()->text(), "结束时间:2026-03-02 10:00:00");
    EXPECT_EQ(c[3]->label2()->text(), "教二101");
    EXPECT_EQ(c[4]->label2()->text(), "内容5");
    // The lecture's time row shows the end time in label3 and is 45 high. The notice below hides
    // label3, and its row shrinks to 30.
    EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath({0, 2}).height(), 45);

    // A notice shows when it starts, not when it ends.
    open(notification("1", "通知", 3), 0);
    // The cells must be fetched again: c still holds those of the lecture's screen.
    c = cells();
    EXPECT_EQ(c[2]->label2()->text(), "开始时间:2026-03-02 08:00:00");
    EXPECT_TRUE(c[2]->label3()->isHidden());
    EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath({0, 2}).height(), 30);
}

TEST_F(NotifyDetailTest, MarksMoveForOneChoiceAndToggleForSeveral) {
    open(poll("调研", 0, 0), 1);
    // Looks up the cells at each call, so it also serves the second poll opened below.
    const auto marked = [&] {
        std::vector<bool> m;
        for (const auto& c : cells())
            if (c->cellType == PelxNotifyCell::kChoice) m.push_back(c->checkButton()->isSelected());
        return m;
    };
    ASSERT_TRUE(tapOption(2));
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(tapOption(2));  // a marked option stays marked
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(tapOption(3));
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, true}));

    // With multif 1 each tap changes its own option only: after 1 and 3 both are marked, and a
    // second tap on 1 leaves just 3.
    open(poll("投票", 1, 0), 2);
    ASSERT_TRUE(tapOption(1));
    ASSERT_TRUE(tapOption(3));
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(tapOption(1));
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, true}));
}

TEST_F(NotifyDetailTest, NothingMarkedSendsNothing) {
    for (const auto& [kind, type] : {std::pair{"调研", 1}, std::pair{"投票", 2}}) {
        // Shown alerts are collected across rounds, so they are cleared for the count of one below
        // to mean this round.
        ui::AlertView::clearShownAlerts();
        open(poll(kind, 1, 0), type);
        ASSERT_TRUE(tapFooter());
        // Checked without settling: the refusal comes within the tap itself, before anything is
        // sent.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->title(), "提示");
        EXPECT_EQ(alerts()[0]->message(), "至少要选择一项");
        EXPECT_TRUE(detail->footerButton()->isEnabled());
        ui::test::pressAlertButton("确定");
    }
    EXPECT_TRUE(bodiesOf("savePelxSmsRecv").empty());
}

TEST_F(NotifyDetailTest, AnAcceptedAnswerClosesThePollAndShowsTheCounts) {
    struct Case {
        const char* kind;
        int type;
        std::int64_t multif;
        std::vector<int> options;
        std::string sent;
        std::string title;
    };
    // A single choice is sent as its bare number. Several are sent with "#" after each number, the
    // last one too, so taps on 3 and 1 become 1#3#. The expected texts run up to the closing tag,
    // so that extra characters at the end would fail.
    const Case cases[] = {
        {"调研", 1, 0, {3}, ":value>3</", "(单选)标题1002"},
        {"投票", 2, 1, {3, 1}, ":value>1#3#</", "(多选)标题1002"},  // ascending, whatever the order of the taps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        server.clearRequests();
        open(poll(c.kind, c.multif, 0), c.type);
        EXPECT_EQ(cells()[0]->label1()->text(), c.title);
        for (int option : c.options) ASSERT_TRUE(tapOption(option));
        // Both answers are lined up before the tap, because an accepted answer is followed at once
        // by a count request that the student does not trigger. Each answer is tied to its
        // operation.
        server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", "1|3#2|0#3|1"));
        server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|3#2|0#3|1"));
        ASSERT_TRUE(tapFooter());
        settle();
        const auto sent = bodiesOf("savePelxSmsRecv");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find(c.sent), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(":id>1002</"), std::string::npos);
        EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 1u);
        EXPECT_EQ(ui::ProgressHUD::HUDForView(detail->view()), nullptr);

        const auto n = stored("1002");
        EXPECT_EQ(n.expire, 1);
        EXPECT_EQ(n.multif, c.multif);  // the choice mode is kept
        EXPECT_EQ(n.state, 1);
        EXPECT_EQ(n.replycontent, "1|3#2|0#3|1");
        // Each share is the option's count over the sum of all counts. Here 3 + 0 + 1 makes 4
        // people, so 3 gives 75.0%, 0 gives 0.0% and 1 gives 25.0%.
        EXPECT_EQ(shares(), (std::vector<std::string>{"75.0% (3人)", "0.0% (0人)", "25.0% (1人)"}));
        EXPECT_EQ(detail->footerButton()->currentTitle(), "已提交");
        EXPECT_FALSE(detail->footerButton()->isEnabled());
        // Answered, and opened again from the list: the title still tells the kind.
        EXPECT_EQ(cells()[0]->label1()->text(), c.title);
        // The poll is now closed, so showing it again sends another count request, which needs its
        // own answer.
        server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|3#2|0#3|1"));
        // Uses show and not open: the row the screen wrote is displayed as it is, without being
        // inserted again.
        show(n, c.type);
        EXPECT_EQ(cells()[0]->label1()->text(), c.title);
        EXPECT_EQ(shares().size(), 3u);
    }
}

TEST_F(NotifyDetailTest, ARefusedAnswerChangesNothingAndMayBeSentAgain) {
    // Three ways to fail: a good HTTP answer without the result record, a server error and a
    // dropped connection. All must end alike, with the alert, an unchanged row and an enabled
    // footer.
    for (const auto& refusal : {noRecord("savePelxSmsRecv"), testsupport::Answer::withStatus(500, "fault"),
                                testsupport::Answer::closeWithoutAnswer()}) {
        ui::AlertView::clearShownAlerts();
        open(poll("投票", 0, 0), 2);
        ASSERT_TRUE(tapOption(1));
        server.enqueueFor(kOrclPath, refusal);
        ASSERT_TRUE(tapFooter());
        settle();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->message(), "提交失败，请稍后重试!");
        ui::test::pressAlertButton("确定");
        const auto n = stored("1002");
        EXPECT_EQ(n.expire, 0);
        EXPECT_EQ(n.multif, 0);
        EXPECT_TRUE(detail->footerButton()->isEnabled());
        EXPECT_EQ(shares().size(), 0u);
        // The requests are not cleared between rounds, so this covers all rounds so far: counts
        // are asked for only after an accepted answer.
        EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 0u);
    }
}

TEST_F(NotifyDetailTest, AReceiptCountsOnlyWhenTheSchoolAnswered) {
    struct Case {
        const char* kind;
        int type;
        testsupport::Answer answer;
        bool taken;
        const char* clickKey;
    };
    // What decides is whether the result record is there, not what it holds: an empty Subcount
    // still counts as taken.
    const Case cases[] = {
        {"通知", 0, smsAnswer("savePelxSmsRecv", ""), true, "s_school_notice_notice_notify_to_reply"},
        {"讲座", 3, smsAnswer("savePelxSmsRecv", ""), true, "s_school_notice_notice_lecture_to_reply"},
        {"会议及活动", 4, noRecord("savePelxSmsRecv"), false, "s_school_notice_notice_exercise_to_reply"},
        {"通知", 0, testsupport::Answer::closeWithoutAnswer(), false, "s_school_notice_notice_notify_to_reply"},
    };
    int conid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.taken ? " taken" : " not taken"));
        ui::AlertView::clearShownAlerts();
        server.clearRequests();
        // Each round gets its own id, from 11 to 14, so a row changed by one round cannot be taken
        // for that of another.
        const std::string id = std::to_string(++conid);
        open(notification(id, c.kind, 3), c.type);
        server.enqueueFor(kOrclPath, c.answer);
        ASSERT_TRUE(tapFooter());
        // Must stand before settle(), while the answer is still out. The disabled footer keeps a
        // second tap from sending the receipt twice.
        EXPECT_FALSE(detail->footerButton()->isEnabled());  // while the call runs
        settle();
        const auto sent = bodiesOf("savePelxSmsRecv");
        ASSERT_EQ(sent.size(), 1u);
        // A receipt has no options to send, so its value is a single space.
        EXPECT_NE(sent[0].find(":value> </"), std::string::npos) << sent[0];
        // The click is recorded for refused receipts too, as it tells of the tap and not of its
        // success.
        EXPECT_NE(clickColumn(c.clickKey), "<none>");
        const auto n = stored(id);
        // A taken receipt moves multif from 3 to 4 and expire from 0 to 1. Otherwise both keep
        // their values and the footer can be tapped again.
        EXPECT_EQ(n.multif, c.taken ? 4 : 3);
        EXPECT_EQ(n.expire, c.taken ? 1 : 0);
        EXPECT_EQ(detail->footerButton()->isEnabled(), !c.taken);
        EXPECT_EQ(detail->footerButton()->currentTitle(), "已读");
        ASSERT_EQ(alerts().size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_EQ(alerts()[0]->message(), "提交失败，请稍后重试!");
        }
    }
}

TEST_F(NotifyDetailTest, ANotificationThatCameWithoutSpnoKeepsWhatTheStudentSent) {
    // Stored without spno, handed over as the pages read it back (spno "").
    auto notice = notification("31", "通知", 3);
    // The store gets no spno while the screen holds an empty one. A write that told the two apart
    // would miss the row and leave multif at 3.
    notice.spno = std::nullopt;
    auto vote = poll("投票", 0, 0);
    vote.conid = 32;
    vote.spno = std::nullopt;
    for (auto n : {notice, vote}) store().insertSchoolNotifyTable(n);

    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", ""));
    open(stored("31"), 0);
    ASSERT_TRUE(tapFooter());
    settle();
    EXPECT_EQ(stored("31").multif, 4);
    EXPECT_EQ(stored("31").expire, 1);
    // Opened from the stored row, so the disabled footer comes from what was saved and not from
    // the state of the earlier screen.
    open(stored("31"), 0);  // "已读" is not offered again
    EXPECT_FALSE(detail->footerButton()->isEnabled());

    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", ""));
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|1#2|0#3|0"));
    open(stored("32"), 2);
    ASSERT_TRUE(tapOption(1));
    ASSERT_TRUE(tapFooter());
    settle();
    const auto answered = stored("32");
    EXPECT_EQ(answered.expire, 1);
    EXPECT_EQ(answered.state, 1);
    EXPECT_EQ(answered.replycontent, "1|1#2|0#3|0");
}

TEST_F(NotifyDetailTest, OfflineOrEvaluationTheFooterSendsNothing) {
    open(notification("1", "通知", 3), 0);
    // Offline the tap ends quietly: no request, no alert, and the footer stays ready for when the
    // connection is back.
    app->setIsNetConnected(false);
    ASSERT_TRUE(tapFooter());
    settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(detail->footerButton()->isEnabled());

    app->setIsNetConnected(true);
    auto evaluation = notification("2", "通知", 3);
    evaluation.title = "[教学测评]";
    open(evaluation, 0);
    int jumps = 0;
    // Delivery on the posting thread runs the block inside the post itself, so the counter needs
    // no queue of its own.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        "EvaluationJump", [&](const fnd::Notification&) { ++jumps; }, fnd::Delivery::PostingThread);
    ASSERT_TRUE(tapFooter());
    settle();
    EXPECT_EQ(jumps, 1);
    // Going to the evaluation is no receipt, so multif stays 3.
    EXPECT_EQ(stored("2").multif, 3);
    EXPECT_TRUE(bodiesOf("savePelxSmsRecv").empty());
}

TEST_F(NotifyDetailTest, AClosedPollAsksForTheCountsWhenOpened) {
    // Options without "|" keep their place; a text with a second "|" ends there.
    auto n = poll("调研", 0, 1, "1|非常满意|备注#没有竖线#3|一般");
    // These older counts cover only two options. They must give way to the three in the server's
    // answer, on screen and in the store.
    n.replycontent = "1|5#2|5";
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|2#2|1#3|1"));
    open(n, 1);
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 1u);
    // The second option has no "|" and becomes an empty text instead of being dropped. Otherwise
    // "一般" would move up and take the count of option 2.
    EXPECT_EQ(detail->selectItems(), (std::vector<std::string>{"非常满意", "", "一般"}));
    EXPECT_EQ(shares(), (std::vector<std::string>{"50.0% (2人)", "25.0% (1人)", "25.0% (1人)"}));
    EXPECT_EQ(stored("1002").replycontent, "1|2#2|1#3|1");
    EXPECT_EQ(detail->footerButton()->currentTitle(), "已提交");

    // Without an answer the counts stored last stay on show, and in the store.
    server.enqueueFor(kOrclPath, testsupport::Answer::closeWithoutAnswer());
    open(stored("1002"), 1);
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 2u);
    EXPECT_EQ(shares(), (std::vector<std::string>{"50.0% (2人)", "25.0% (1人)", "25.0% (1人)"}));
    EXPECT_EQ(stored("1002").replycontent, "1|2#2|1#3|1");
}

TEST_F(NotifyDetailTest, CountsArrivingAfterTheScreenWentTouchNothing) {
    // The delay holds the answer back until the controller below is gone.
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|2#2|1").delay(0.2));
    auto n = poll("投票", 0, 1);
    store().insertSchoolNotifyTable(n);
    {
        // Loading the view is enough to send the count request. No window or navigation controller
        // holds this screen, so it dies at the end of the block.
        auto gone = std::make_shared<PelxNotifyDetailViewController>();
        gone->setNotify(n);
        gone->setNotifyType(2);
        (void)gone->view();
    }
    settle();
    EXPECT_EQ(bodiesOf("getPelxSmsRecv").size(), 1u);
    // Counts that find no screen are dropped, not stored. Nothing is lost by it, as a closed poll
    // asks again when opened; a sent answer is treated differently in the next test.
    EXPECT_EQ(stored("1002").replycontent, "");
}

TEST_F(NotifyDetailTest, WhatTheSchoolTookIsStoredThoughTheStudentLeftBeforeItsAnswer) {
    // A receipt: sent off the main thread, the student goes back at once.
    open(notification("21", "通知", 3), 0);
    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", ""));
    ASSERT_TRUE(tapFooter());
    // Takes the screen off the window before its answer is handled. With detail and nav released
    // below, nothing in the test owns it any more.
    ui.show(std::make_shared<ui::ViewController>());
    std::weak_ptr<PelxNotifyDetailViewController> gone = detail;
    detail.reset();
    nav.reset();
    settle();
    // The running call must not keep the screen alive, and the row must still be written without
    // it.
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(bodiesOf("savePelxSmsRecv").size(), 1u);
    EXPECT_EQ(stored("21").multif, 4);
    EXPECT_EQ(stored("21").expire, 1);

    // An answer: sent under the overlay, while the screen is taken away.
    const auto n = poll("投票", 0, 0);
    store().insertSchoolNotifyTable(n);
    // The vote is pushed onto a plain root screen, so that it can be popped while its answer is on
    // the way.
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui.show(nav);
    detail = std::make_shared<PelxNotifyDetailViewController>();
    detail->setNotify(n);
    detail->setNotifyType(2);
    nav->pushViewControllerAnimated(detail, false);
    settle();
    ASSERT_TRUE(tapOption(2));
    gone = detail;
    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", "").delay(0.2));
    std::function<void()> leave = [&] {
        // Puts itself back on the main queue until the server has the second save request, the
        // first being the receipt above. Only then does the student leave, so the answer is surely
        // sent but not yet answered.
        if (bodiesOf("savePelxSmsRecv").size() < 2) return fnd::mainQueue().async(leave);
        nav->popViewControllerAnimated(false);
        detail.reset();
    };
    fnd::mainQueue().async(leave);
    // Only the button is held here. A strong pointer to the controller would keep it alive and
    // gone would never expire.
    const auto button = gone.lock()->footerButton();
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(stored("1002").expire, 1);
    EXPECT_EQ(stored("1002").multif, 0);  // still one choice
    EXPECT_EQ(stored("1002").state, 1);
}

TEST_F(NotifyDetailTest, AReceiptAnsweredAfterALogoutLeavesTheNextStudentsNoticeAsking) {
    // A class notice: the same kind and id for every student. The first student's receipt is
    // on its way when he logs out.
    open(notification("41", "通知", 3), 0);
    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", "").delay(0.3));
    ASSERT_TRUE(tapFooter());
    // The receipt has to reach the server before the logout, so that it really belongs to the
    // first student.
    ASSERT_TRUE(server.waitForRequests(1));
    AccountLogout::run([this] { ui.window()->setRootViewController(nullptr); });
    detail.reset();
    nav.reset();
    // The next student logs in and gets the same notice before the school answers.
    facade->setUmcid(346);
    // Same id, kind and multif as the first student's notice; only umcid tells the two rows apart.
    auto next = notification("41", "通知", 3);
    next.umcid = 346;
    store().insertSchoolNotifyTable(next);
    // The delayed answer arrives here, when the store already holds the next student's row.
    settle();
    EXPECT_EQ(bodiesOf("savePelxSmsRecv").size(), 1u);

    const auto rows = store().querySchoolNotify(346);
    ASSERT_EQ(rows.size(), 1u);
    // A write that looked for the id and kind alone would have turned this row into 4 and 1.
    EXPECT_EQ(rows[0].multif, 3);
    EXPECT_EQ(rows[0].expire, 0);
    show(rows[0], 0);  // the school never had a receipt from this student: it is still offered
    EXPECT_EQ(detail->footerButton()->currentTitle(), "已读");
    EXPECT_TRUE(detail->footerButton()->isEnabled());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(NotifyDetailTest, AClosedVoteLooksAsDrawn) {
    auto n = poll("投票", 2, 1,
                  "1|张晓雨《追光者》#2|李想《平凡之路》#3|王一鸣《夜空中最亮的星》#4|赵一然《起风了》#5|刘洋《少年》");
    n.title = "校园十佳歌手网络投票";
    n.content = "第十二届校园十佳歌手决赛网络投票开始啦，最多可选三位你喜欢的选手。";
    // The counts add up to 131, so the first singer's 59 is about 45%.
    server.enqueueFor(kOrclPath, smsAnswer("getPelxSmsRecv", "1|59#2|31#3|13#4|22#5|6"));
    open(n, 2);
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    // Images that could not be found are reported first, as they would also spoil the comparison
    // below. The message is built only on failure, so begin() is not read from an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/closed-vote.png", "closed-vote"));
}

}  // namespace
