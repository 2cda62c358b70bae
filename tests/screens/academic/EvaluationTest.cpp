// Teaching evaluation: the list of courses and its reload after a submission, the form's
// rows, levels, choices and suggestions and what it sends, and the result of a course.
#include <gtest/gtest.h>

#include "AcademicTestSupport.h"
#include "app/AppAlerts.h"
#include "common/Notifications.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextMetrics.h"
#include "screens/academic/VQJXPCCell.h"
#include "screens/academic/VQJXPCJGViewController.h"
#include "screens/academic/VQJXPCPJViewController.h"
#include "screens/academic/VQJXPCViewController.h"
#include "screens/academic/VQPKPSPingJiaCell.h"

namespace {

using academictest::failure;
using academictest::kEvaluationPath;
using academictest::success;
using Fields = std::vector<std::string>;

// The two rows differ where the tests need it. The first has yp "否", no zpf and the ids the form
// asks with; the second has yp "是", a zpf of 92 and, of the ids, just pj09id. The str beside them
// is the explanation the list hands on to the form.
const std::string kCourses = success(
    R"("jplbs":[{"kcmc":"数据结构","kch":"CS2101","skjs":"陈明","pjpcmc":"期末评教","kssj":"2026-12-01","jssj":"2026-12-20",)"
    R"("yp":"否","pj01id":"5","pj0502id":"31","pj09id":"901"},)"
    R"({"kcmc":"大学英语","kch":"EN2104","skjs":"李静","zpf":"92","pjpcmc":"期末评教","kssj":"2026-12-01","jssj":"2026-12-20",)"
    R"("yp":"是","pj09id":"903"}],"str":"请客观评价")");

// Options "<label>" with ids "<prefix><n>".
std::string options(std::initializer_list<const char*> labels, const std::string& prefix) {
    // Ids count from 1 in the order of the labels, so options({"满意", "一般"}, "b") gives b1 and b2.
    // With a prefix that is itself digits the number is simply appended: "10" gives 101, 102 and
    // so on.
    std::string out;
    int n = 0;
    for (const char* l : labels)
        out += std::string(out.empty() ? "" : ",") + R"({"mc":")" + l + R"(","pj0601id":")" + prefix +
               std::to_string(++n) + "\"}";
    return "[" + out + "]";
}

// The ids are those of the first row of kCourses. The form asks for its criteria with pj01id and
// pj0502id and submits with pj09id, so the expected requests below depend on these values.
JxpcCourseRow formRow() {
    JxpcCourseRow row;
    row.kcmc = "数据结构";
    row.skjs = "陈明";
    row.pj01id = "5";
    row.pj0502id = "31";
    row.pj09id = "901";
    return row;
}

class EvaluationTest : public academictest::AcademicTest {
protected:
    std::shared_ptr<VQJXPCViewController> list() { return show(std::make_shared<VQJXPCViewController>()); }
    // Opens the form on the given answer and returns it with its rows laid out. The answer is set
    // up and the course handed over before the push, because showing the screen starts the load,
    // which reads the course's ids.
    std::shared_ptr<VQJXPCPJViewController> form(const std::string& answerText) {
        answer(kEvaluationPath, "JxpcPjzblb", answerText);
        auto f = std::make_shared<VQJXPCPJViewController>();
        f->setLessonsDicts(formRow());
        f->setPjExplain(std::string("请客观评价"));
        // Over the list, as the student comes to it.
        show(std::make_shared<ui::ViewController>());
        // The plain screen beneath gives the form something to go back to, which the test of a
        // successful submission relies on when it checks that the form has left the top.
        nav->pushViewControllerAnimated(f, false);
        settle();
        f->tableView()->layoutIfNeeded();
        settle();
        return f;
    }
    // The rows of the form as the student reads them: the criterion or the prompt.
    static Fields formRows(VQJXPCPJViewController& f) {
        // Each row is scrolled into view before its cell is asked for, so rows below the visible
        // part are read too. A row that yields no cell adds nothing, and the comparison then fails
        // on a shorter list.
        Fields out;
        auto table = f.tableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            table->scrollToRowAtIndexPath({0, r}, ui::TableViewScrollPosition::None, false);
            auto cell = table->cellForRowAtIndexPath({0, r});
            if (auto score = std::dynamic_pointer_cast<VQPKPSPingJiaCell>(cell))
                out.push_back("score " + score->titleLabel()->text() + " " + score->valueLabel()->text());
            else if (auto choice = std::dynamic_pointer_cast<VQPKPSPingJiaKFCell>(cell))
                out.push_back("choice " + choice->titleLabel()->text());
            else if (cell) out.push_back("prompt " + ui::test::findViewsOfClass(cell, "Label").back()->displayedText());
        }
        return out;
    }
    // The row is the position in the table, not in the school's answer; score rows come first
    // whatever order the criteria arrived in. The result is null if the row holds another kind of
    // cell.
    std::shared_ptr<VQPKPSPingJiaCell> scoreCell(VQJXPCPJViewController& f, int row) {
        f.tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        return std::dynamic_pointer_cast<VQPKPSPingJiaCell>(f.tableView()->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<VQPKPSPingJiaKFCell> choiceCell(VQJXPCPJViewController& f, int row) {
        f.tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        auto cell = std::dynamic_pointer_cast<VQPKPSPingJiaKFCell>(f.tableView()->cellForRowAtIndexPath({0, row}));
        // The options are views of a table inside the cell. Laying it out here makes them exist
        // before option() looks for them by tag.
        if (cell) cell->itemTableView()->layoutIfNeeded();
        return cell;
    }
    // A score row's step button as the student sees it: the one with the plus or the minus
    // picture.
    static std::shared_ptr<ui::Button> plus(const std::shared_ptr<VQPKPSPingJiaCell>& cell) {
        return stepButton(cell, "vqpingjiajia.png");
    }
    static std::shared_ptr<ui::Button> minus(const std::shared_ptr<VQPKPSPingJiaCell>& cell) {
        return stepButton(cell, "vqpingjiajian.png");
    }
    // Finds the button by the name of its normal picture, so the tests don't depend on the order
    // of the buttons in the cell. Null means that no button shows that picture.
    static std::shared_ptr<ui::Button> stepButton(const std::shared_ptr<VQPKPSPingJiaCell>& cell,
                                                  const std::string& picture) {
        for (const auto& b : ui::findViews<ui::Button>(cell))
            if (const auto image = b->imageForState(ui::ControlStateNormal); image && image->name == picture) return b;
        return nullptr;
    }
    // Takes an index from 0, as chosen does, while the tags start at 1: option(cell, 2) looks for
    // tag 3, the third option.
    static std::shared_ptr<ui::Button> option(VQPKPSPingJiaKFCell& cell, int index) {
        return std::dynamic_pointer_cast<ui::Button>(cell.itemTableView()->viewWithTag(index + 1));
    }
};

// ---- the list

TEST_F(EvaluationTest, TheListShowsEachCourseAndWhatATapOpens) {
    answer(kEvaluationPath, "JxpcXskplb", kCourses);
    auto l = list();
    EXPECT_EQ(sent("JxpcXskplb"), (std::vector<Fields>{{"umcid=345"}}));
    ASSERT_EQ(l->pingjiaArray().size(), 2u);
    EXPECT_EQ(l->pingjiaExplain(), "请客观评价");
    EXPECT_EQ(l->moreBtn()->currentTitle(), VQJXPCViewController::kAllLoaded);
    const auto cell = [&](int r) {
        return std::dynamic_pointer_cast<VQJXPCCell>(l->vqJXPJTableView()->cellForRowAtIndexPath({0, r}));
    };
    ASSERT_TRUE(cell(0));
    EXPECT_EQ(l->vqJXPJTableView()->rectForRowAtIndexPath({0, 0}).height(), 132);
    // A course without a zpf keeps the bare "总评分:" label, and the time is kssj and jssj joined by
    // a hyphen.
    EXPECT_EQ((Fields{cell(0)->titleLael()->text(), cell(0)->content4Lael()->text(), cell(0)->content1Lael()->text(),
                      cell(0)->content2Lael()->text(), cell(0)->content3Lael()->text(), cell(0)->content5Lael()->text(),
                      cell(0)->jumpLael()->text()}),
              (Fields{"数据结构", "课程号:CS2101", "教师:陈明", "总评分:", "类型:期末评教",
                      "时间:2026-12-01-2026-12-20", "去评价"}));
    EXPECT_EQ(cell(1)->jumpLael()->text(), "查看详情");
    EXPECT_EQ(cell(1)->content2Lael()->text(), "总评分:92");

    ASSERT_TRUE(ui::test::tapRow(l->vqJXPJTableView(), {0, 0}));
    auto opened = top<VQJXPCPJViewController>();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title(), "评价");
    EXPECT_EQ(opened->pjExplain(), "请客观评价");
    // The form has to go before the second row is tapped, since top() looks at whatever screen is
    // uppermost.
    nav->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(ui::test::tapRow(l->vqJXPJTableView(), {0, 1}));
    auto result = top<VQJXPCJGViewController>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), "评价结果");
    EXPECT_EQ(result->lessonsDicts().pj09id, "903");
    nav->popViewControllerAnimated(false);
    settle();
    // Coming back loads nothing; the footer only says all is there.
    ui::test::tap(l->moreBtn());
    // The count runs from the start of the test, so 1 is the first load alone: neither of the two
    // returns nor the tap on the footer asked again.
    EXPECT_EQ(sent("JxpcXskplb").size(), 1u);
}

TEST_F(EvaluationTest, ARefusedReloadKeepsTheRowsAndASubmissionReloadsTheList) {
    answer(kEvaluationPath, "JxpcXskplb", kCourses);
    auto l = list();
    // "refreshList" loads again 0.1 s later, online or not, without the header.
    app->setIsNetConnected(false);
    // Set up after list() has used the first answer, so the refusal is what the reload gets.
    answer(kEvaluationPath, "JxpcXskplb", failure("NOROW", "没有数据"));
    fnd::NotificationCenter::defaultCenter().post(notification::kRefreshList);
    ui::test::advance(0.09);
    EXPECT_EQ(sent("JxpcXskplb").size(), 1u);
    // 0.09 s and 0.01 s make up the 0.1 s delay. The check between them shows that the request
    // waits for it instead of going out with the notification.
    ui::test::advance(0.01);
    settle();
    EXPECT_EQ(sent("JxpcXskplb").size(), 2u);
    // The student reads the app's own wording; the school's "没有数据" is not shown.
    EXPECT_EQ(lastAlert(), "提示/数据请求失败～");
    EXPECT_EQ(l->pingjiaArray().size(), 2u);
}

TEST_F(EvaluationTest, OnlyTheSchoolsNoIsToldAndAFailedReloadKeepsTheRows) {
    answer(kEvaluationPath, "JxpcXskplb", kCourses);
    auto l = list();
    struct Case {
        const char* name;
        testsupport::Answer answer;
        Fields alerts;
    };
    const Case cases[] = {
        {"refused", academictest::textAnswer("JxpcXskplb", failure("NOROW", "没有数据")), {"提示/数据请求失败～"}},
        {"no header", academictest::textAnswer("JxpcXskplb", R"({"str":"x"})"), {}},
        {"not a document", academictest::textAnswer("JxpcXskplb", "[1]"), {}},
        {"an HTTP error", testsupport::Answer::withStatus(500), {}},
        {"closed without an answer", testsupport::Answer::closeWithoutAnswer(), {}},
    };
    // All the cases run on one list, so the two rows of the first load have to survive five failed
    // reloads in a row. The alerts are cleared after each case, or a later one would be compared
    // with those of an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueueFor(kEvaluationPath, c.answer);
        l->xsLoadHeaderData();
        settle();
        EXPECT_EQ(alertTexts(), c.alerts);
        EXPECT_EQ(l->pingjiaArray().size(), 2u);
        // The "no header" answer carries a str of its own, "x". It must not replace the
        // explanation that came with the kept rows.
        EXPECT_EQ(l->pingjiaExplain(), "请客观评价");
        clearAlerts();
    }
}

TEST_F(EvaluationTest, ALongListShowsItsFirstFiveThousandAndSaysSoOnce) {
    // 6,000 rows in about 12 MB (the school's own blanks between them): past what a text
    // node of the answer's tree holds by default, and past what a list keeps. The school
    // sends the text as character data or as one CDATA section.
    constexpr int kRows = 6000;
    const std::string blanks(1800, ' ');
    std::string rows;
    for (int i = 0; i < kRows; ++i)
        rows += std::string(i ? "," : "") + blanks + R"({"kcmc":"课程)" + std::to_string(i) + R"(","kch":"CS)" +
                std::to_string(i) + R"(","skjs":"陈明","pjpcmc":"期末评教","yp":"否","pj09id":")" + std::to_string(i) +
                "\"}";
    // The blanks alone are 6,000 × 1,800 = 10,800,000 bytes. The assertion stops the test if
    // someone shortens the rows until the text no longer reaches the size it is meant to try.
    ASSERT_GT(rows.size(), 10'500'000u);
    const std::string text = success("\"jplbs\":[" + rows + "]", "");
    for (const std::string& sent : {text, "<![CDATA[" + text + "]]>"}) {
        SCOPED_TRACE(sent.substr(0, 12));
        answer(kEvaluationPath, "JxpcXskplb", sent);
        // Made inside the loop and before the list, so each pass counts just the lines of its own
        // load.
        fnd::LogCapture log;
        auto l = list();
        // The cut keeps the front of the list: rows 0 to 4999 stay and 5000 to 5999 are dropped,
        // in the order the school sent them.
        ASSERT_EQ(l->pingjiaArray().size(), 5000u);
        EXPECT_EQ(l->pingjiaArray().front().kcmc, "课程0");
        EXPECT_EQ(l->pingjiaArray().back().kcmc, "课程4999");
        EXPECT_EQ(l->vqJXPJTableView()->numberOfRowsInSection(0), 5000);
        // The cut is told in the log, in a single line that names both the 6000 received and the
        // 5000 kept. The student gets no alert about it.
        int told = 0;
        for (const auto& line : log.lines())
            if (line.find("6000") != std::string::npos) {
                ++told;
                EXPECT_NE(line.find("5000"), std::string::npos) << line;
            }
        EXPECT_EQ(told, 1);
        EXPECT_EQ(lastAlert(), "<none>");
    }
}

TEST_F(EvaluationTest, AListThatLeavesBeforeItsRowsComeIsLeftAlone) {
    answer(kEvaluationPath, "JxpcXskplb", kCourses);
    show(std::make_shared<ui::ViewController>());
    auto l = std::make_shared<VQJXPCViewController>();
    // With the screen popped and the test's own pointer reset, the weak pointer expires only if
    // nothing else holds the screen. A load under way that kept a strong reference would fail the
    // check below.
    std::weak_ptr<VQJXPCViewController> gone = l;
    nav->pushViewControllerAnimated(l, false);  // its load starts off the main thread
    nav->popViewControllerAnimated(false);
    // There is no settle() between the push and this line, so the answer has not been handled yet
    // when the screen goes.
    l.reset();
    EXPECT_TRUE(gone.expired());
    settle();  // the answer comes back to no screen
    // The request still went out. What is tested is that its answer finds the screen gone and
    // raises no alert.
    EXPECT_EQ(sent("JxpcXskplb").size(), 1u);
    EXPECT_EQ(lastAlert(), "<none>");
}

TEST_F(EvaluationTest, OfflineTheListSaysSoAndAsksNothing) {
    app->setIsNetConnected(false);
    auto l = list();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(ui::test::findViewWithTag(l->view(), AppAlerts::kNoNetworkBannerTag));
    // A pull shows the banner again and closes 1.2 s later.
    ui::test::pullDown(l->vqJXPJTableView(), 80);
    EXPECT_TRUE(l->refresher().isRefreshing());
    ui::test::advance(1.2);
    EXPECT_FALSE(l->refresher().isRefreshing());
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- the form

TEST_F(EvaluationTest, ScoreRowsComeFirstThenChoicesThenPrompts) {
    // The answer mixes the kinds on purpose: A, B, N, the empty one, C. The rows come out as A and
    // C, then B and N, so each kind keeps the school's order, and a criterion without options gets
    // no row. N has the JSON number 5 for its first label, not a string, and is shown as a choice.
    auto f = form(success(R"("pjzbs":[{"pjzbmc":"A","mxlist":)" + options({"10分", "8分", "6分", "4分", "2分"}, "a") +
                          R"(},{"pjzbmc":"B","mxlist":)" + options({"满意", "一般"}, "b") +
                          R"(},{"pjzbmc":"N","mxlist":[{"mc":5,"pj0601id":"n1"},{"mc":"一般","pj0601id":"n2"}]},)"
                          R"({"pjzbmc":"空","mxlist":[]},{"pjzbmc":"C","mxlist":)" +
                          options({"3", "2", "1"}, "c") +
                          R"(}],"pjjys":[{"jymc":"优点","pj03id":"1"},{"jymc":"建议","pj03id":"2"}])"));
    // A has five levels, so the fourth from the end is index 5 - 4 = 1, "8分". C has three, too few
    // for that, and starts on its first, "3".
    EXPECT_EQ(formRows(*f), (Fields{"score A 8分", "score C 3", "choice B", "choice N", "prompt 优点", "prompt 建议"}));
    EXPECT_EQ(sent("JxpcPjzblb"), (std::vector<Fields>{{"umcid=345", "pj01id=5", "pj0502id=31"}}));
    EXPECT_EQ(f->tableView()->tableFooterView(), f->footerView());
    EXPECT_EQ(f->tableView()->rectForRowAtIndexPath({0, 0}).height(), 72);
    // A choice row is 50 high plus 30 for each option; B has two, which makes 110.
    EXPECT_EQ(f->tableView()->rectForRowAtIndexPath({0, 2}).height(), 50 + 30 * 2);
    EXPECT_EQ(f->tableView()->rectForRowAtIndexPath({0, 4}).height(), 90);
}

TEST_F(EvaluationTest, LevelsStepWithinTheirOptions) {
    auto f = form(success(R"("pjzbs":[{"pjzbmc":"十级","mxlist":)" +
                          options({"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}, "t") +
                          R"(},{"pjzbmc":"两级","mxlist":)" + options({"2分", "1分"}, "w") + "}]"));
    // Ten levels start at index 10 - 4 = 6, which is the label "4" with the id t7.
    auto ten = scoreCell(*f, 0);
    ASSERT_TRUE(ten && plus(ten) && minus(ten));
    EXPECT_EQ(ten->valueLabel()->text(), "4");  // the fourth from the end
    // The school lists the levels from the highest down: plus raises, minus lowers.
    ASSERT_TRUE(ui::test::tap(plus(ten)));
    EXPECT_EQ(ten->valueLabel()->text(), "5");
    ASSERT_TRUE(ui::test::tap(minus(ten)));
    ASSERT_TRUE(ui::test::tap(minus(ten)));
    EXPECT_EQ(ten->valueLabel()->text(), "3");
    // Seven steps take the level from 3 to 10, the first option. The tap after the loop would step
    // before the start of the list if the level were not held there.
    for (int i = 0; i < 7; ++i) ui::test::tap(plus(ten));
    EXPECT_EQ(ten->valueLabel()->text(), "10");
    ui::test::tap(plus(ten));
    EXPECT_EQ(ten->valueLabel()->text(), "10");  // nothing above the highest
    auto two = scoreCell(*f, 1);
    EXPECT_EQ(two->valueLabel()->text(), "2分");  // fewer than four: the first
    ui::test::tap(minus(two));
    ui::test::tap(minus(two));
    EXPECT_EQ(two->valueLabel()->text(), "1分");  // nothing below the lowest
    // The ids chosen are joined by commas in row order: t1 is "10", the first of ten, and w2 is
    // "1分", the second of two.
    EXPECT_EQ(f->form().str_pj0601(), "t1,w2");
}

TEST_F(EvaluationTest, AChoiceStartsOnItsSecondOptionAndAnEmptiedOneStopsTheSubmission) {
    auto f = form(success(R"("pjzbs":[{"pjzbmc":"总体","mxlist":)" + options({"很好", "好", "一般", "差"}, "v") +
                          R"(},{"pjzbmc":"唯一","mxlist":)" + options({"同意"}, "o") + "}]"));
    auto four = choiceCell(*f, 0);
    ASSERT_TRUE(four);
    // The cell keeps one flag for each option and the form keeps the index of the chosen one, so
    // the tests check both sides. Index 1 is the second option, "好".
    EXPECT_EQ(four->selectIDArray(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(f->form().choiceCriteria[0].chosen, 1u);
    auto one = choiceCell(*f, 1);
    // A single option has no second to start on, so nothing is chosen until the student taps it.
    EXPECT_EQ(one->selectIDArray(), std::vector<bool>{false});
    EXPECT_FALSE(f->form().choiceCriteria[1].chosen);
    // This also fills the second criterion, so the refusal further down can come only from the
    // first. The form then holds index 0, which has to stay distinct from no choice.
    ASSERT_TRUE(ui::test::tap(option(*one, 0)));
    EXPECT_EQ(f->form().choiceCriteria[1].chosen, 0u);

    // The chosen one tapped again: no choice, and the form cannot go.
    four = choiceCell(*f, 0);
    // Option 1 is the default, so this tap takes the choice away instead of making it.
    ASSERT_TRUE(ui::test::tap(option(*four, 1)));
    EXPECT_FALSE(f->form().choiceCriteria[0].chosen);
    ASSERT_TRUE(ui::test::tapText(f->view(), "发表评价"));
    EXPECT_EQ(lastAlert(), "提示/还有选项未选择~");
    EXPECT_TRUE(sent("JxpcSubmit").empty());
    // The alert is closed before the form is used again.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // The third: only it is chosen; being made again reports nothing more.
    four = choiceCell(*f, 0);
    ASSERT_TRUE(ui::test::tap(option(*four, 2)));
    EXPECT_EQ(four->selectIDArray(), (std::vector<bool>{false, false, true, false}));
    // Reloading has the table ask for its cells anew. The form must still hold index 2 afterwards;
    // a cell that reported its default again would put it back to 1.
    f->tableView()->reloadData();
    choiceCell(*f, 0);
    EXPECT_EQ(f->form().choiceCriteria[0].chosen, 2u);
}

TEST_F(EvaluationTest, TheSubmissionSendsTheChosenIdsAndTheSuggestions) {
    // The school's order is score, choice, score, but the rows are 态度, 讲解, 总体, 优点, 建议, at
    // positions 0 to 4. The row numbers used below follow that order.
    auto f = form(success(R"("pjzbs":[{"pjzbmc":"态度","mxlist":)" +
                          options({"10分", "8分", "6分", "4分", "2分"}, "10") + R"(},{"pjzbmc":"总体","mxlist":)" +
                          options({"非常满意", "满意", "一般"}, "13") + R"(},{"pjzbmc":"讲解","mxlist":)" +
                          options({"10分", "8分", "6分", "4分", "2分"}, "11") +
                          R"(}],"pjjys":[{"jymc":"优点","pj03id":"1"},{"jymc":"建议","pj03id":"2"}])"));
    ui::test::tap(plus(scoreCell(*f, 0)));  // 10分
    choiceCell(*f, 2);                      // shown: its second option
    f->tableView()->scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::None, false);
    // The tag is 400 plus the row in the table, not the place among the suggestions: the first
    // suggestion is in row 3 here and has tag 403.
    auto box = std::dynamic_pointer_cast<ui::TextView>(f->tableView()->viewWithTag(400 + 3));
    ASSERT_TRUE(box);
    // The text holds a comma and a "#" on purpose. Both are separators in str_pj03, where each
    // suggestion goes as id, "#", text, and the suggestions are joined by commas.
    ui::test::type(box, "讲得清楚,例题多#很好");

    answer(kEvaluationPath, "JxpcSubmit", success("", "评教提交成功"));
    // What the screen shows while the school has the submission.
    std::string waiting;
    // Queued before the tap so that it runs while the tap is still waiting for the answer. Looking
    // afterwards would be too late, as the HUD is gone by then. If the block never ran, waiting
    // would stay empty and the check would fail.
    fnd::mainQueue().async([&] {
        if (auto hud = ui::ProgressHUD::HUDForView(f->view())) waiting = hud->labelText();
    });
    ASSERT_TRUE(ui::test::tapText(f->view(), "发表评价"));
    EXPECT_EQ(waiting, "提交中...");
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(f->view()));
    const auto submitted = sent("JxpcSubmit");
    ASSERT_EQ(submitted.size(), 1u);
    // The ids follow the rows: 态度 raised from 102 to 101, 讲解 on its default 112, 总体 on its second
    // option 132. In the suggestion the comma and the "#" arrive as their full-width forms, so
    // they can't be read as separators. The one left blank is still sent, as "2#".
    EXPECT_EQ(submitted[0],
              (Fields{"umcid=345", "pj09id=901", "str_pj0601=101,112,132", "str_pj03=1#讲得清楚，例题多＃很好,2#"}));
    EXPECT_EQ(lastAlert(), "提示/评教提交成功");

    bool told = false;
    // Observed only once the success alert is up, so told shows that the notification comes with
    // the press on "确定". It is the one on which the list loads itself again.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(notification::kRefreshList,
                                                                      [&](const fnd::Notification&) { told = true; });
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    EXPECT_TRUE(told);
    EXPECT_NE(nav->topViewController(), f);
}

// A suggestion longer than its box scrolls to keep the line typed in view.
TEST_F(EvaluationTest, ALongSuggestionKeepsItsCaretInView) {
    auto f = form(success(R"("pjzbs":[],"pjjys":[{"jymc":"建议","pj03id":"2"}])"));
    // With no criteria the suggestion is row 0, hence tag 400.
    auto box = std::dynamic_pointer_cast<ui::TextView>(f->tableView()->viewWithTag(400));
    ASSERT_TRUE(box);
    for (int line = 1; line <= 5; ++line) {
        ui::test::type(box, "第" + std::to_string(line) + "条建议：多讲例题\n");
        // The bounds of a scrolling view move with its offset, so the caret and the visible part
        // are in the same coordinates and can be compared directly. The text ends in a line break,
        // which puts the caret on the new, still empty line.
        const ui::Rect caret = box->caretRect(), shown = box->bounds();
        EXPECT_TRUE(caret.y() >= shown.y() && caret.maxY() <= shown.maxY()) << line;
    }
    // Makes sure the box did scroll. If all five lines fitted, the loop above would pass without
    // showing anything.
    EXPECT_GT(box->contentOffset().y, 0);
}

TEST_F(EvaluationTest, ARefusedSubmissionOrReloadKeepsTheForm) {
    auto f = form(success(R"("pjzbs":[{"pjzbmc":"态度","mxlist":)" +
                          options({"10分", "8分", "6分", "4分", "2分"}, "a") +
                          R"(}],"pjjys":[{"jymc":"建议","pj03id":"2"}])"));
    // Refused, unreadable or unanswered, the student is told and the form stays; a time-out
    // only when nothing came back.
    struct Case {
        const char* name;
        testsupport::Answer answer;
        const char* alert;
    };
    const Case submissions[] = {
        {"refused", academictest::textAnswer("JxpcSubmit", failure("FAILED", "已评")), "提示/提交失败~"},
        {"no header", academictest::textAnswer("JxpcSubmit", R"({"str":"x"})"), "提示/提交失败~"},
        {"not a document", academictest::textAnswer("JxpcSubmit", "评教成功"), "提示/提交失败~"},
        {"an HTTP error", testsupport::Answer::withStatus(500), "提示/提交失败~"},
        {"closed without an answer", testsupport::Answer::closeWithoutAnswer(), "提示/请求超时"},
    };
    // Each submission goes out from the same form, which works because a failed one leaves it on
    // top with its button usable.
    for (const Case& c : submissions) {
        SCOPED_TRACE(c.name);
        server.enqueueFor(kEvaluationPath, c.answer);
        ASSERT_TRUE(ui::test::tapText(f->view(), "发表评价"));
        EXPECT_EQ(alertTexts(), Fields{c.alert});
        EXPECT_EQ(nav->topViewController(), f);
        clearAlerts();
    }

    // A reload the school answered, even with a text that is no document, keeps the rows,
    // the levels back on their defaults, and only its no is told; one that brought nothing
    // leaves the form as it was.
    struct Reload {
        const char* name;
        testsupport::Answer answer;
        Fields alerts;
        // Whether the row is back on its default "8分" after the reload or still on the level the
        // student stepped to.
        bool levelsReset;
    };
    const Reload reloads[] = {
        {"refused", academictest::textAnswer("JxpcPjzblb", failure("FAILED", "x")), {"提示/数据请求失败～"}, true},
        {"no header", academictest::textAnswer("JxpcPjzblb", R"({"str":"x"})"), {}, true},
        {"not a document", academictest::textAnswer("JxpcPjzblb", "[1]"), {}, true},
        {"an empty object", academictest::textAnswer("JxpcPjzblb", "{}"), {}, true},
        {"an HTTP error", testsupport::Answer::withStatus(500), {}, false},
    };
    for (const Reload& c : reloads) {
        SCOPED_TRACE(c.name);
        // Moves the level off its default first. Otherwise a reset row and a kept one would both
        // read "8分", which the assertion below guards against. The level is read from the cell, so
        // a case doesn't depend on where the one before left it.
        ui::test::tap(minus(scoreCell(*f, 0)));
        const std::string chosen = scoreCell(*f, 0)->valueLabel()->text();
        ASSERT_NE(chosen, "8分");
        server.enqueueFor(kEvaluationPath, c.answer);
        f->xsLoadHeaderData();
        settle();
        EXPECT_EQ(alertTexts(), c.alerts);
        EXPECT_EQ(formRows(*f), (Fields{"score 态度 " + (c.levelsReset ? std::string("8分") : chosen), "prompt 建议"}));
        clearAlerts();
    }
}

// ---- the result

TEST_F(EvaluationTest, TheResultShowsEachCriterionAndTheSuggestion) {
    struct Case {
        std::string answer;
        std::size_t rows;
        std::string heading, suggestion;  // empty heading: no suggestion row
    };
    // The keys are not used as in the form's answer: here pjzbbh holds the name of the criterion
    // and pjzbmc the level given, while in the form pjzbmc is the name.
    const std::string criteria = R"("pjzbs":[{"pjzbbh":"教学态度","pjzbmc":"10分"},{"pjzbbh":"总体","pjzbmc":"满意"}])";
    // The suggestion row depends on xsjy: an empty text shows "暂无", while an empty object or none
    // at all gives no row. Without criteria the table stays empty even when there is a suggestion.
    for (const Case& c :
         {Case{success(criteria + R"(,"xsjy":{"jylb":"学生建议","xsjy":"多讲例题"})"), 3, "学生建议", "多讲例题"},
          Case{success(criteria + R"(,"xsjy":{"jylb":"学生建议","xsjy":""})"), 3, "学生建议", "暂无"},
          Case{success(criteria + R"(,"xsjy":{})"), 2, "", ""}, Case{success(criteria), 2, "", ""},
          Case{success(R"("pjzbs":[],"xsjy":{"jylb":"学生建议","xsjy":"x"})"), 0, "", ""}}) {
        SCOPED_TRACE(c.answer);
        answer(kEvaluationPath, "JxpcXsck", c.answer);
        answer(kEvaluationPath, "JxpcXsck", c.answer);  // the appearance loads twice
        auto r = std::make_shared<VQJXPCJGViewController>();
        JxpcCourseRow row = formRow();
        row.zpf = "92";
        row.pj09id = "903";
        r->setLessonsDicts(row);
        show(r);
        ui::test::advance(0.1);
        settle();
        auto table = r->vqPingjiaTableView();
        // Asserted, not just expected, because the lines below ask for cells by fixed positions.
        ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<int>(c.rows));
        if (c.rows == 0) continue;
        auto first = std::dynamic_pointer_cast<VQJXPCJGCell>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->titleLabel()->text(), "教学态度");
        EXPECT_EQ(first->valueLabel()->text(), "10分");
        EXPECT_TRUE(first->content1Label()->isHidden());
        EXPECT_TRUE(ui::test::findViewWithText(r->view(), "92"));
        if (c.heading.empty()) continue;
        // The suggestion follows the two criteria, so it is row 2. It uses the text and detail
        // labels of its cell, not those of VQJXPCJGCell.
        auto last = table->cellForRowAtIndexPath({0, 2});
        EXPECT_EQ(last->textLabel()->text(), c.heading);
        EXPECT_EQ(last->detailTextLabel()->text(), c.suggestion);
    }
    // The requests of all five cases add up in this list; the first stands for them, as each case
    // asks with the same ids.
    EXPECT_EQ(sent("JxpcXsck").front(), (Fields{"umcid=345", "pj09id=903"}));
}

TEST_F(EvaluationTest, ALongSuggestionGetsARowForAllItsLines) {
    const std::string longText(40, 'x');
    std::string words;
    // Eight times 15 characters makes 120, enough to wrap over several lines at the width of the
    // table.
    for (int i = 0; i < 8; ++i) words += "希望老师在课堂上多讲一些例题，";
    const std::string answerText = success(
        R"("pjzbs":[{"pjzbbh":"总体","pjzbmc":"满意"}],"xsjy":{"jylb":"学生建议","xsjy":")" + words + "\"}");
    answer(kEvaluationPath, "JxpcXsck", answerText);
    answer(kEvaluationPath, "JxpcXsck", answerText);
    auto r = std::make_shared<VQJXPCJGViewController>();
    r->setLessonsDicts(formRow());
    show(r);
    ui::test::advance(0.1);
    settle();
    // The row is measured at the table's width less 10, the heading at size 15 and the text at 14.
    // The expected height repeats that sum, so a change to the fonts or margins of the row has to
    // be made here too.
    const double width = r->vqPingjiaTableView()->bounds().width() - 10;
    const double expected = ui::TextMetrics::measure("学生建议", ui::Font::systemFont(15), width).height +
                            ui::TextMetrics::measure(words, ui::Font::systemFont(14), width).height;
    // Checks the test's own text: if it fitted on a line or two, the equality below would say
    // little about long suggestions.
    EXPECT_GT(expected, 3 * ui::TextMetrics::lineHeight(ui::Font::systemFont(14)));
    EXPECT_EQ(r->vqPingjiaTableView()->rectForRowAtIndexPath({0, 1}).height(), expected);
}

}  // namespace
