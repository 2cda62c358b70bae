// Exam deferral: the query form with its choices and wheel, what it hands the course list,
// the list's pages, and applying, sending on and deleting from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AcademicTestSupport.h"
#include "screens/academic/VQHuanKaoViewController.h"
#include "screens/academic/VQHunaKaoCourseViewController.h"

namespace {

using academictest::failure;
using academictest::kDeferralPath;
using academictest::success;
using Fields = std::vector<std::string>;
using DeferralList = VQHunaKaoCourseViewController;

// Default answer for the form. Order matters: the first entry of each list becomes current, and
// the tests pick by row, so activity row 2 is 重修缓考 with C3 and state row 1 is 待送审 with 3.
const std::string kQuery = success(
    R"("xnxqs":["2026-2027-1","2025-2026-2"],"hkhd":[{"hdmc":"期末缓考","cjid":"C1"},{"hdmc":"补考缓考","cjid":"C2"},)"
    R"({"hdmc":"重修缓考","cjid":"C3"}],"hkzt":[{"dmmc":"可申请","dm":"0"},{"dmmc":"待送审","dm":"3"},{"dmmc":"已批准","dm":"7"}])");

// A page of n rows "课程<from>"... with their application ids "Q<i>".
std::string rows(int n, int from = 1) {
    // The course number and the application id share one counter, so rows(20, 21) yields 课程21 to
    // 课程40 with Q21 to Q40. That lets a test tell a second page from a repeated first one. With n
    // = 0 the array is empty but the answer is still a success.
    std::string out;
    for (int i = from; i < from + n; ++i)
        out += std::string(out.empty() ? "" : ",") + R"({"kcmc":"课程)" + std::to_string(i) +
               R"(","ksfs":"闭卷","cjbs":"正常",)" + R"("hkyy":"比赛冲突","ksqid":"Q)" + std::to_string(i) +
               R"(","xnxq":"2026-2027-1"})";
    return success(R"("hkkc":[)" + out + "]");
}

// Fixture whose helpers queue the server's answer before the screen that asks for it is shown,
// then settle so that the reply has been handled when the test goes on.
class DeferralTest : public academictest::AcademicTest {
protected:
    // The answer has to be queued first because showing the form is what starts its load. The
    // layout pass afterwards lets the form's buttons be found by tag with the loaded titles.
    std::shared_ptr<VQHuanKaoViewController> query(const std::string& answerText = kQuery) {
        answer(kDeferralPath, "Hksq_hdmcshzt", answerText);
        auto q = show(std::make_shared<VQHuanKaoViewController>());
        settle();
        q->tableView()->layoutIfNeeded();
        return q;
    }
    // Tag 200 is the term, 201 the activity and 203 the state. A missing button is recorded as a
    // failure, and a fresh unattached one is returned so that callers can dereference the result
    // without a null check.
    std::shared_ptr<ui::Button> formButton(VQHuanKaoViewController& q, long tag) {
        q.tableView()->layoutIfNeeded();
        auto button = std::dynamic_pointer_cast<ui::Button>(q.tableView()->viewWithTag(tag));
        EXPECT_TRUE(button) << tag;
        return button ? button : std::make_shared<ui::Button>();
    }
    // The pages the list asked for, in order ("pagenow=1", ...).
    Fields pagesAsked() const {
        Fields pages;
        // Index 5 relies on the field order of a list request: umcid, xnxq, cjid, dmmc, kcmc,
        // pagenow, pagesize. If a field is added before pagenow, this index has to move too.
        for (const auto& f : sent("Hkdq_Kclb")) pages.push_back(f[5]);
        return pages;
    }
    // Opens the list without going through the form, so the choices the form would hand over are
    // set by hand before the push that makes the list load. Any state id but "0" gets the name
    // 待送审, so tests with "1" or "7" differ from "3" by id alone.
    std::shared_ptr<DeferralList> list(const std::string& stateId, const std::string& firstPage) {
        answer(kDeferralPath, "Hkdq_Kclb", firstPage);
        auto l = std::make_shared<DeferralList>();
        l->setXnxqStr("2026-2027-1");
        l->setHdId("C1");
        l->setCourseNameStr("");
        l->setStateNameStr(stateId == "0" ? "可申请" : "待送审");
        l->setStateId(stateId);
        show(std::make_shared<ui::ViewController>());
        nav->pushViewControllerAnimated(l, false);
        settle();
        return l;
    }
};

// ---- the query

TEST_F(DeferralTest, TheFormLoadsOnceOnlineWithTheFirstEntriesCurrent) {
    auto q = query();
    EXPECT_EQ(sent("Hksq_hdmcshzt"), (std::vector<Fields>{{"umcid=345", "xnxq="}}));
    EXPECT_EQ(formButton(*q, 200)->currentTitle(), "2026-2027-1");
    EXPECT_EQ(formButton(*q, 201)->currentTitle(), "期末缓考");
    EXPECT_EQ(formButton(*q, 203)->currentTitle(), "可申请");
    // The term button changes nothing; coming back does not load again.
    ui::test::tap(formButton(*q, 200));
    // A hidden wheel background is the sign that the tap opened nothing.
    EXPECT_TRUE(q->vqPickerViewBgView()->isHidden());
    // Covering the form and uncovering it makes it appear a second time. The request count below
    // stays at 1, so the load is not repeated on each appearance.
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sent("Hksq_hdmcshzt").size(), 1u);
}

TEST_F(DeferralTest, OfflineOrRefusedTheFormStaysEmpty) {
    app->setIsNetConnected(false);
    auto q = show(std::make_shared<VQHuanKaoViewController>());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(alerts().empty());
    app->setIsNetConnected(true);
    // Two kinds of bad answer, a well-formed refusal and a text that cannot be parsed, must end
    // alike: no current term, 无数据 on the button and no alert.
    for (const std::string& bad : {failure("ERROR", "x"), std::string("不是文档")}) {
        answer(kDeferralPath, "Hksq_hdmcshzt", bad);
        // The form is already on screen and did not load while offline, so the load is called
        // directly here.
        q->loadHKHeaderData();
        settle();
        EXPECT_FALSE(q->xnxqString());
        EXPECT_EQ(formButton(*q, 201)->currentTitle(), "无数据");
        EXPECT_TRUE(alerts().empty());
    }
}

TEST_F(DeferralTest, MissingChoicesAreSaidWhenTheyAreNeeded) {
    // One activity but no states: the query gets past the activity and stops at the state, which
    // is what its alert names.
    auto q = query(success(R"("xnxqs":["2026-2027-1"],"hkhd":[{"hdmc":"期末缓考","cjid":"C1"}],"hkzt":[])"));
    EXPECT_EQ(formButton(*q, 203)->currentTitle(), "无数据");
    ui::test::tap(formButton(*q, 203));
    EXPECT_EQ(lastAlert(), "提示/当前无数据");
    EXPECT_TRUE(q->vqPickerViewBgView()->isHidden());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    ASSERT_TRUE(ui::test::tapText(q->view(), "查询"));
    EXPECT_EQ(lastAlert(), "无状态/请重新选择或获取～");
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    // The reverse case, a state but no activity, so the alert names the activity instead.
    auto none = query(success(R"("xnxqs":["2026-2027-1"],"hkhd":[],"hkzt":[{"dmmc":"可申请","dm":"0"}])"));
    ASSERT_TRUE(ui::test::tapText(none->view(), "查询"));
    EXPECT_EQ(lastAlert(), "无活动/请重新选择或获取～");
    // The form still being on top shows that the query pushed no course list.
    EXPECT_EQ(nav->topViewController(), none);
}

TEST_F(DeferralTest, TheWheelPicksAndCancelPutsTheChoiceBack) {
    auto q = query();
    ui::test::tap(formButton(*q, 201));
    ASSERT_FALSE(q->vqPickerViewBgView()->isHidden());
    EXPECT_EQ(q->vqPickerView()->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(q->vqPickerView()->titleForRowForComponent(2, 0), "重修缓考");
    // A pick reaches hdNameStr at once, before 确定 is tapped. Closing the wheel is therefore not
    // enough for a cancel; the earlier choice has to be put back.
    q->vqPickerView()->userPickRow(2);
    EXPECT_EQ(q->hdNameStr(), "重修缓考");
    ASSERT_TRUE(ui::test::tapText(q->view(), "确定"));
    EXPECT_TRUE(q->vqPickerViewBgView()->isHidden());
    EXPECT_EQ(formButton(*q, 201)->currentTitle(), "重修缓考");

    // "取消" restores what was current when the wheel opened.
    ui::test::tap(formButton(*q, 203));
    // Row 1 replaces row 0 as the current state, so the checks after 取消 need the name, the
    // selected row and the button title all to return to row 0.
    q->vqPickerView()->userPickRow(1);
    EXPECT_EQ(q->stateNameStr(), "待送审");
    ASSERT_TRUE(ui::test::tapText(q->view(), "取消"));
    EXPECT_EQ(q->stateNameStr(), "可申请");
    EXPECT_EQ(q->stateSelectRow(), 0);
    EXPECT_EQ(formButton(*q, 203)->currentTitle(), "可申请");

    // A refresh closes an open wheel and makes the first entries current again.
    ui::test::tap(formButton(*q, 201));
    // The wheel is open and the activity stands at row 2 from the earlier pick, so the reload has
    // both something to close and something to reset to row 0.
    answer(kDeferralPath, "Hksq_hdmcshzt", kQuery);
    q->loadHKHeaderData();
    settle();
    EXPECT_TRUE(q->vqPickerViewBgView()->isHidden());
    EXPECT_EQ(q->hdSelectRow(), 0);
    EXPECT_EQ(formButton(*q, 201)->currentTitle(), "期末缓考");
}

TEST_F(DeferralTest, TheQueryHandsItsChoicesToTheCourseList) {
    struct Case {
        std::string typed;  // "<untouched>": the field never edited
        int activity, state;
        Fields handed;  // term, activity id, course name, state name, state id; title
    };
    // The second case picks activity row 2 and state row 1, which kQuery maps to C3 and 3. Its
    // typed name keeps the spaces on both sides, so trimming anywhere on the way would fail it;
    // the first case expects an untouched field to arrive as an empty string.
    for (const Case& c : {Case{"<untouched>", 0, 0, {"2026-2027-1", "C1", "", "可申请", "0", "可申请"}},
                          Case{" 数据 ", 2, 1, {"2026-2027-1", "C3", " 数据 ", "待送审", "3", "待送审"}}}) {
        SCOPED_TRACE(c.typed);
        auto q = query();
        if (c.typed != "<untouched>") {
            auto field = ui::test::findReachable<ui::TextField>(q->view(), "请输入课程名字~");
            ASSERT_TRUE(field);
            ui::test::type(field, c.typed);
        }
        ui::test::tap(formButton(*q, 201));
        q->vqPickerView()->userPickRow(c.activity);
        ui::test::tap(formButton(*q, 203));
        q->vqPickerView()->userPickRow(c.state);
        // Queued before the tap, since the pushed list asks for its first page by itself.
        answer(kDeferralPath, "Hkdq_Kclb", rows(1));
        ASSERT_TRUE(ui::test::tapText(q->view(), "查询"));
        settle();
        auto l = top<DeferralList>();
        ASSERT_TRUE(l);
        EXPECT_EQ((Fields{l->xnxqStr(), l->hdId(), l->courseNameStr(), l->stateNameStr(), l->stateId(), l->title()}),
                  c.handed);
        // The activity travels by id in cjid, but the state travels by name in dmmc. The state id
        // is handed to the list and does not appear in this request.
        EXPECT_EQ(sent("Hkdq_Kclb").back(),
                  (Fields{"umcid=345", "xnxq=2026-2027-1", "cjid=" + c.handed[1], "dmmc=" + c.handed[3],
                          "kcmc=" + c.handed[2], "pagenow=1", "pagesize=20"}));
        server.clearRequests();
    }
}

// ---- the course list

TEST_F(DeferralTest, CoursesComeInPagesOfTwenty) {
    // Twenty rows fill a page exactly (pagesize=20), so the list cannot know it has ended and must
    // offer more.
    auto l = list("1", rows(20));
    ASSERT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->vqHuanKaoCourseTableView()->tableFooterView(), l->moreButton());
    EXPECT_EQ(l->moreButton()->currentTitle(), DeferralList::kMore);
    auto cell = std::dynamic_pointer_cast<VQHuanKaoCourseCell>(
        l->vqHuanKaoCourseTableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ((Fields{cell->titleLabel()->text(), cell->contentLabel(1)->text(), cell->contentLabel(2)->text(),
                      cell->contentLabel(3)->text(), cell->iconsImageView(1)->image()->name}),
              (Fields{"课程1", "考试方式:闭卷", "成绩标识:正常", "缓考原因:比赛冲突", "xkjiaofeizhuangtai.png"}));

    // A second tap while a page is on its way asks for nothing.
    answer(kDeferralPath, "Hkdq_Kclb", rows(20, 21));
    // Both taps happen before settle, so the second one meets a request still under way. The page
    // list checked further down would show an extra entry if it had been sent.
    l->moreDataClick();
    l->moreDataClick();
    settle();
    EXPECT_EQ(l->courseArray().size(), 40u);
    // Five rows are fewer than twenty, which marks the end: 40 + 5 = 45 rows, and the footer
    // changes to kNoMore.
    answer(kDeferralPath, "Hkdq_Kclb", rows(5, 41));
    l->moreDataClick();
    settle();
    EXPECT_EQ(l->courseArray().size(), 45u);
    EXPECT_EQ(l->moreButton()->currentTitle(), DeferralList::kNoMore);
    l->moreDataClick();
    settle();
    // Five taps on the footer or loads are not five requests: the doubled tap for page 2 and the
    // tap after the end have left no trace here.
    EXPECT_EQ(pagesAsked(), (Fields{"pagenow=1", "pagenow=2", "pagenow=3"}));

    // The next first page offers more again.
    answer(kDeferralPath, "Hkdq_Kclb", rows(20));
    // A reload replaces the 45 rows with the 20 new ones. It also has to lift the end mark, and
    // pagenow becomes 2 because it holds the next page to ask for, not the last one received.
    l->loadHKHeaderData();
    settle();
    EXPECT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->moreButton()->currentTitle(), DeferralList::kMore);
    EXPECT_EQ(l->pagenow(), 2);
}

TEST_F(DeferralTest, AShortFirstPageHasNoFooterAndFailuresAreSaid) {
    auto l = list("1", rows(7));
    EXPECT_EQ(l->courseArray().size(), 7u);
    // Seven rows are already the whole list, so the button is not installed as the footer at all,
    // unlike the kNoMore title shown when a later page comes up short.
    EXPECT_NE(l->vqHuanKaoCourseTableView()->tableFooterView(), l->moreButton());
    // An answer without the result header counts as a failure, so it raises an alert and keeps the
    // 7 rows. The refusal queued next is a real answer from the school and empties the list.
    answer(kDeferralPath, "Hkdq_Kclb", R"({"str":"x"})");
    l->loadHKHeaderData();
    settle();
    EXPECT_EQ(lastAlert(), "提示/获取数据失败～");
    EXPECT_EQ(l->courseArray().size(), 7u);
    answer(kDeferralPath, "Hkdq_Kclb", failure("ERROR", "x"));
    l->loadHKHeaderData();
    settle();
    EXPECT_TRUE(l->courseArray().empty());
}

TEST_F(DeferralTest, AnAnswerWithoutItsHeaderOrNoDocumentIsSaidAndNothingAtAllIsNot) {
    // A first page and a further one alike; the rows shown stay, and the footer offers the
    // page again.
    struct Case {
        const char* name;
        testsupport::Answer answer;
        Fields alerts;
    };
    // Any non-empty text that lacks the header gets the alert, whether it is JSON or not. An empty
    // text and an HTTP error change the footer without saying anything.
    const Case cases[] = {
        {"no header", academictest::textAnswer("Hkdq_Kclb", R"({"str":"x"})"), {"提示/获取数据失败～"}},
        {"not an object", academictest::textAnswer("Hkdq_Kclb", "[1]"), {"提示/获取数据失败～"}},
        {"an empty object", academictest::textAnswer("Hkdq_Kclb", "{}"), {"提示/获取数据失败～"}},
        {"a plain text", academictest::textAnswer("Hkdq_Kclb", "系统维护中"), {"提示/获取数据失败～"}},
        {"an empty text", academictest::textAnswer("Hkdq_Kclb", ""), {}},
        {"an HTTP error", testsupport::Answer::withStatus(500), {}},
    };
    // A full page is needed at the start so that the footer button is in place. The same list then
    // goes through all twelve rounds, each one starting from the state the last one left.
    auto l = list("1", rows(20));
    for (const bool more : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (more ? ", more" : ", first page"));
            server.enqueueFor(kDeferralPath, c.answer);
            if (more) l->moreDataClick();
            else l->loadHKHeaderData();
            settle();
            EXPECT_EQ(alertTexts(), c.alerts);
            EXPECT_EQ(l->courseArray().size(), 20u);
            EXPECT_EQ(l->moreButton()->currentTitle(), screenkit::kPageFailedTitle);
            // alertTexts is compared as a whole list, so an alert left from this round would fail
            // the next one.
            clearAlerts();
        }
    }
}

TEST_F(DeferralTest, MoreFollowsTheRowsShownWhateverAFirstPageBroughtOrIsBringing) {
    struct Case {
        const char* name;
        std::string state;
        // Brings the list into the state under test. An ASSERT inside it leaves only the lambda,
        // not the test, so the row count is checked again after the call.
        std::function<void(DeferralList&)> before;
    };
    const Case cases[] = {
        {"a refused deletion", "3",
         [this](DeferralList& l) {
             // State 3 is used because there a row tap opens the alert with 删除. The second 确定
             // closes the refusal's own alert.
             ASSERT_TRUE(ui::test::tapRow(l.vqHuanKaoCourseTableView(), {0, 0}));
             answer(kDeferralPath, "Hkdq_DelDss", failure("FAILED", "不能删除"));
             ASSERT_TRUE(ui::test::pressAlertButton("删除"));
             ASSERT_TRUE(ui::test::pressAlertButton("确定"));
         }},
        {"more tapped while a reload runs", "1",
         [this](DeferralList& l) {
             answer(kDeferralPath, "Hkdq_Kclb", rows(20));
             l.loadHKHeaderData();
             // Tapped before settle, while page 1 is still on its way. The expected 2 requests are
             // the list's opening load and the reload, so this tap sent none.
             l.moreDataClick();
             settle();
             EXPECT_EQ(sent("Hkdq_Kclb").size(), 2u) << "more asked while page 1 came";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's server keeps requests across cases, and the checks below count page 2 over
        // everything recorded.
        server.clearRequests();
        auto l = list(c.state, rows(20));
        c.before(*l);
        ASSERT_EQ(l->courseArray().size(), 20u);
        answer(kDeferralPath, "Hkdq_Kclb", rows(20, 21));
        l->moreDataClick();
        settle();
        const Fields pages = pagesAsked();
        // Page 2 must be asked for once and land behind the rows shown: index 20 holds 课程21 and
        // pagenow moves on to 3. A page counter disturbed by the refusal or the reload would
        // repeat or skip a page.
        EXPECT_EQ(pages.back(), "pagenow=2");
        EXPECT_EQ(std::count(pages.begin(), pages.end(), "pagenow=2"), 1);
        ASSERT_EQ(l->courseArray().size(), 40u);
        EXPECT_EQ(l->courseArray()[20].kcmc, "课程21");
        EXPECT_EQ(l->pagenow(), 3);
        clearAlerts();
    }
}

// The footer asks again for a first page that failed, in place of the rows it kept; a first
// page the school refused empties the list, and the footer asks for page 1 again; a next
// page refused ends the list there.
TEST_F(DeferralTest, AFirstPageThatFailedOrWasRefusedIsAskedForAgain) {
    auto l = list("1", rows(20));
    answerNothing(kDeferralPath);
    l->loadHKHeaderData();
    settle();
    EXPECT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->moreButton()->currentTitle(), screenkit::kPageFailedTitle);
    // Numbering from 21 tells replacement from appending: the result must be 20 rows beginning
    // with 课程21, not 40.
    answer(kDeferralPath, "Hkdq_Kclb", rows(20, 21));
    l->moreDataClick();
    settle();
    // In order: the opening load, the reload that got no answer, and the footer's retry, which
    // asks for page 1 and not page 2.
    EXPECT_EQ(pagesAsked(), (Fields{"pagenow=1", "pagenow=1", "pagenow=1"}));
    ASSERT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->courseArray()[0].kcmc, "课程21");
    EXPECT_EQ(l->pagenow(), 2);

    answer(kDeferralPath, "Hkdq_Kclb", failure("ERROR", "x"));
    l->loadHKHeaderData();
    settle();
    EXPECT_TRUE(l->courseArray().empty());
    EXPECT_EQ(lastAlert(), "<none>");
    // The footer stays even with no rows, since it is the way to ask for page 1 again.
    EXPECT_EQ(l->vqHuanKaoCourseTableView()->tableFooterView(), l->moreButton());
    EXPECT_EQ(l->moreButton()->currentTitle(), DeferralList::kMore);
    EXPECT_EQ(l->pagenow(), 1);
    answer(kDeferralPath, "Hkdq_Kclb", rows(20));
    l->moreDataClick();
    settle();
    EXPECT_EQ(pagesAsked().back(), "pagenow=1");
    EXPECT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->pagenow(), 2);

    // pagenow is 2 now, so this refusal hits a further page: the 20 rows stay and the footer
    // closes with kNoMore.
    answer(kDeferralPath, "Hkdq_Kclb", failure("ERROR", "x"));
    l->moreDataClick();
    settle();
    EXPECT_EQ(l->courseArray().size(), 20u);
    EXPECT_EQ(l->moreButton()->currentTitle(), DeferralList::kNoMore);
    l->moreDataClick();
    settle();
    // Six requests: opening, unanswered reload, retry, refused reload, retry, refused page 2. The
    // tap after kNoMore adds none.
    EXPECT_EQ(pagesAsked(), (Fields{"pagenow=1", "pagenow=1", "pagenow=1", "pagenow=1", "pagenow=1", "pagenow=2"}));
}

TEST_F(DeferralTest, AnApplicationNeedsAReasonAndSendsItAsTyped) {
    auto l = list("0", rows(2));
    // In state 0 a row tap opens the reason screen instead of an alert. Row 1 is the second row,
    // hence Q2 below.
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 1}));
    settle();
    auto reason = top<VQHuanKaoResonViewController>();
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->title(), "缓考原因");
    EXPECT_EQ(reason->ksqIDStr(), "Q2");
    EXPECT_TRUE(reason->textView()->isFirstResponder());

    ASSERT_TRUE(ui::test::tapText(ui.window(), "送审"));
    EXPECT_EQ(lastAlert(), "提示/请输入缓考原因！");
    // An empty reason is stopped on the screen before any request goes out.
    EXPECT_TRUE(sent("Hkdq_Tjsq").empty());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    // A single space counts as a reason and is sent untrimmed, as the "hkyy= " entries below show.
    ui::test::type(reason->textView(), " ");
    answer(kDeferralPath, "Hkdq_Tjsq", R"({"str":"x"})");
    ASSERT_TRUE(ui::test::tapText(ui.window(), "送审"));
    EXPECT_EQ(lastAlert(), "提示/提交送审失败～");
    EXPECT_EQ(top<VQHuanKaoResonViewController>(), reason);
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    // Two answers are queued because a successful sending also makes the list load page 1 again,
    // and the second one serves that load.
    answer(kDeferralPath, "Hkdq_Tjsq", success(R"("str":"缓考申请已保存")"));
    answer(kDeferralPath, "Hkdq_Kclb", rows(1));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "送审"));
    settle();
    // Both sendings carry the same id and text: the failed first one left the typed reason in
    // place for the retry.
    EXPECT_EQ(sent("Hkdq_Tjsq"),
              (std::vector<Fields>{{"umcid=345", "ksqid=Q2", "hkyy= "}, {"umcid=345", "ksqid=Q2", "hkyy= "}}));
    EXPECT_EQ(lastAlert(), "提示/缓考申请已保存");
    // Back on the list, page 1 again.
    EXPECT_EQ(top<DeferralList>(), l);
    EXPECT_EQ(l->courseArray().size(), 1u);
}

TEST_F(DeferralTest, AnApplicationOnRecordIsSentOnOrDeleted) {
    auto l = list("3", rows(3));
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 2}));
    auto shown = ui::test::frontAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "课程3");
    EXPECT_EQ(shown->message(), "比赛冲突");
    EXPECT_EQ((Fields{shown->buttonTitleAtIndex(0), shown->buttonTitleAtIndex(1), shown->buttonTitleAtIndex(2)}),
              (Fields{"取消", "送审", "删除"}));
    EXPECT_EQ(shown->tag(), 102);
    answer(kDeferralPath, "Hkdq_Tjsq", success(R"("str":"已送审")"));
    ASSERT_TRUE(ui::test::pressAlertButton("送审"));
    // Sending on asks for no new reason; it reuses the one stored in the row.
    EXPECT_EQ(sent("Hkdq_Tjsq"), (std::vector<Fields>{{"umcid=345", "ksqid=Q3", "hkyy=比赛冲突"}}));
    EXPECT_EQ(lastAlert(), "提示/已送审");
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_EQ(sent("Hkdq_Kclb").size(), 1u);  // sending on does not reload

    // A refused deletion keeps the list and says why; a deletion answers with page 1.
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 0}));
    answer(kDeferralPath, "Hkdq_DelDss", failure("FAILED", "已送审的申请不能删除"));
    ASSERT_TRUE(ui::test::pressAlertButton("删除"));
    EXPECT_EQ(lastAlert(), "提示/已送审的申请不能删除");
    EXPECT_EQ(l->courseArray().size(), 3u);
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 0}));
    // A successful deletion brings the list in its own answer, in the same hkkc form as a page, so
    // an empty array leaves no rows.
    answer(kDeferralPath, "Hkdq_DelDss", success(R"("hkkc":[])"));
    ASSERT_TRUE(ui::test::pressAlertButton("删除"));
    EXPECT_TRUE(l->courseArray().empty());
    // The deletion repeats the list's own query fields, with ksqid put in after umcid, so that the
    // school can answer with page 1 of the same query.
    EXPECT_EQ(sent("Hkdq_DelDss").back(), (Fields{"umcid=345", "ksqid=Q1", "xnxq=2026-2027-1", "cjid=C1", "dmmc=待送审",
                                                  "kcmc=", "pagenow=1", "pagesize=20"}));
}

TEST_F(DeferralTest, ASendingWaitingForTheSchoolLocksTheBarAndARefusalIsSaid) {
    auto l = list("0", rows(2));
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 0}));
    settle();
    auto reason = top<VQHuanKaoResonViewController>();
    ASSERT_TRUE(reason);
    ui::test::type(reason->textView(), "家中有事");
    answer(kDeferralPath, "Hkdq_Tjsq", failure("FAILED", "申请时间已过"));
    // A second tap on "送审" while the first waits for the school reaches nothing.
    bool tappedAgain = true;
    // Queued before the first tap, the block runs once the main queue gets its turn, after that
    // tap has begun the sending and while its answer is outstanding. It captures locals by
    // reference, so the settle below must run it before the test ends.
    fnd::mainQueue().async([&] { tappedAgain = ui::test::tapText(ui.window(), VQHuanKaoResonViewController::kSend); });
    ASSERT_TRUE(ui::test::tapText(ui.window(), VQHuanKaoResonViewController::kSend));
    settle();
    EXPECT_FALSE(tappedAgain);
    EXPECT_EQ(sent("Hkdq_Tjsq"), (std::vector<Fields>{{"umcid=345", "ksqid=Q1", "hkyy=家中有事"}}));
    // The school's refusal is said, and the screen stays with its bar unlocked.
    EXPECT_EQ(alertTexts(), Fields{"提示/申请时间已过"});
    EXPECT_EQ(top<VQHuanKaoResonViewController>(), reason);
    EXPECT_TRUE(reason->navigationItem()->rightBarButtonItem()->isEnabled());
    clearAlerts();

    // On the list, a refused sending on is said too.
    nav->popViewControllerAnimated(false);
    settle();
    // Changing the state id on the open list is enough to turn a row tap from the reason screen to
    // the alert with 送审.
    l->setStateId("3");
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 1}));
    answer(kDeferralPath, "Hkdq_Tjsq", failure("FAILED", "已过送审时间"));
    ASSERT_TRUE(ui::test::pressAlertButton("送审"));
    EXPECT_EQ(lastAlert(), "提示/已过送审时间");
}

TEST_F(DeferralTest, AFailedDeletionOrSendingOnSaysTheSchoolsReasonOrThatItFailed) {
    auto l = list("3", rows(3));
    // The school's words are used only when the refusal has some. An empty refusal, a missing
    // result header and each kind of missing answer fall back to the screen's own text, which is
    // the same for deleting and for sending on.
    const struct {
        Reply<Page<DeferralCourseRow>> answer;
        std::string said;
    } cases[] = {
        {Refusal{"不能删除"}, "不能删除"},
        {Refusal{}, "提交送审失败～"},
        {Refusal{"", kNoResultHeader}, "提交送审失败～"},
        {NoAnswer::NotReached, "提交送审失败～"},
        {NoAnswer::TimedOut, "提交送审失败～"},
        {NoAnswer::Unreadable, "提交送审失败～"},
    };
    for (const auto& c : cases) {
        clearAlerts();
        // The reply is handed straight to the handler, so each kind of failure can be tried
        // without staging it on the server.
        l->deleted(c.answer);
        EXPECT_EQ(alertTexts(), Fields{"提示/" + c.said});
        EXPECT_EQ(l->courseArray().size(), 3u);  // the list stays as it was
        // failureOf carries the failure over to a reply of another type, because sendingOutcome
        // takes a string reply and the case holds a page.
        const auto sending = sendingOutcome(Reply<std::string>::failureOf(c.answer));
        EXPECT_FALSE(sending.sent);
        EXPECT_EQ(sending.message, c.said);
    }
    // This local hides the fixture's sent() for the rest of the test.
    const auto sent = sendingOutcome(std::string("已送审"));
    EXPECT_TRUE(sent.sent);
    EXPECT_EQ(sent.message, "已送审");
}

// A reason of characters that draw nothing, or of marks with no letter to sit on, is none:
// the screen says its own words.
TEST_F(DeferralTest, AReasonThatDrawsNothingIsSaidAsAFailure) {
    auto l = list("3", rows(3));
    // Blank characters and combining marks are tried alone and mixed. The last two show that
    // neither a space nor a filler counts as a letter for a mark to sit on, so a check that only
    // trims spaces would let them through.
    for (const char* reason :
         {"\u2800", "\u3164\u2800\u200B", "\u115F\u2028\U000E0020", "\u0301", "\u0308", " \u0301 ", "\u3164\u0301"}) {
        SCOPED_TRACE(reason);
        ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 0}));
        answer(kDeferralPath, "Hkdq_DelDss", failure("FAILED", reason));
        ASSERT_TRUE(ui::test::pressAlertButton("删除"));
        EXPECT_EQ(lastAlert(), "提示/" + std::string(DeferralList::kSendFailed));
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    }
    EXPECT_EQ(l->courseArray().size(), 3u);
}

TEST_F(DeferralTest, OtherStatesOnlyList) {
    // The helper still names this state 待送审, so it is the id 7 that makes the tap do nothing: no
    // reason screen and no alert.
    auto l = list("7", rows(1));
    ASSERT_TRUE(ui::test::tapRow(l->vqHuanKaoCourseTableView(), {0, 0}));
    settle();
    EXPECT_EQ(top<DeferralList>(), l);
    EXPECT_TRUE(alerts().empty());
}

}  // namespace
