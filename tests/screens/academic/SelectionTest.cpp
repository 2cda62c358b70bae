// Course selection and registration: the entry of each kind with its stages and the credit
// requirement, and the six course lists with their pages, cards, confirmations, actions and
// the grade exam's phone dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AcademicTestSupport.h"
#include "screens/academic/VQXuanKeBaoMingViewController.h"
#include "screens/academic/VQXuanKeDetailViewController.h"
#include "screens/academic/VQXuankeDetailCell.h"

namespace {

using academictest::failure;
using academictest::kRegistrationPath;
using academictest::success;
using Detail = VQXuanKeDetailViewController;
using Fields = std::vector<std::string>;

// One course row with a value for each text the six kinds of card show, so a single answer serves
// them all and the differences come from the kind alone. Its fee values matter too: jfkz is "1"
// but qfje is "0", so the stage card reads 是否欠费控制:是 while a tap on the row is still let through to
// the confirmation.
const std::string kFullRow =
    R"({"kcmc":"数据结构","kcid":"K1","id":"I1","xsid":"S1","zxs":"48","xf":"3","jsxm":"陈明","skdd":"教二201",)"
    R"("sj":"周一 1-2节","xxrs":"60","xzrs":"58","kcsx":"公选","sfkt":"0","jfkz":"1","qfje":"0","clfs":"1",)"
    R"("xnxq":"2026-2027-2","xkjd":"第二轮选课","xklb":"必修","bmsj":"3月1日至3月9日","skdjmc":"英语六级","cxfy":"30元"})";

// A page of n rows "课程<from>"...; each with its own kcid and id.
std::string page(int n, int from = 1, const std::string& str = "") {
    // The rows are joined by hand, with a comma before each row but the first: page(2, 5) gives K5
    // and K6, and page(0, 1, "text") gives an empty list whose words are in str. The numbers in
    // names and ids let a test tell which page a row came from.
    std::string rows;
    for (int i = from; i < from + n; ++i)
        rows += std::string(rows.empty() ? "" : ",") + R"({"kcmc":"课程)" + std::to_string(i) + R"(","kcid":"K)" +
                std::to_string(i) + R"(","id":"I)" + std::to_string(i) + R"("})";
    return success(R"("kcs":[)" + rows + R"(],"str":")" + str + "\"");
}

// The list goes in as raw JSON, so a test can pass "null" as well as an array.
std::string stages(const std::string& list) { return success(R"("xkjd":)" + list); }

// Opens the two screens, reads back what their tables show and answers their alerts. A screen asks
// for its list as it is shown, so a test queues the school's answer first and opens the screen
// afterwards.
class SelectionTest : public academictest::AcademicTest {
protected:
    // The types are set before the screen is shown, because they decide which rows it lists and
    // whether it asks the school for stages.
    std::shared_ptr<VQXuanKeBaoMingViewController> entry(std::int64_t types) {
        auto screen = std::make_shared<VQXuanKeBaoMingViewController>();
        screen->setTypes(types);
        return show(screen);
    }
    // The category counts for kinds 0 and 2, whose list request carries it as xklb. The re-study
    // and grade exam kinds are opened with an empty one and send xklb=1.
    std::shared_ptr<Detail> detail(std::int64_t kind, const std::string& category = "") {
        auto screen = std::make_shared<Detail>();
        screen->setXkTypes(kind);
        screen->setXklbTypes(category);
        return show(screen);
    }
    // Queues an answer for Yxkc alone. Lists loaded through Kxkc (kinds 2, 5 and 8) need answer()
    // with that operation.
    void listAnswer(const std::string& text) { answer(kRegistrationPath, kind0Operation, text); }
    // A row without a cell is left out, so the result is shorter than expected and the comparison
    // fails instead of crashing.
    std::vector<std::string> rowTexts(VQXuanKeBaoMingViewController& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.typesTableView()->numberOfRowsInSection(0); ++i)
            if (auto c = s.typesTableView()->cellForRowAtIndexPath({0, i})) out.push_back(c->textLabel()->text());
        return out;
    }
    std::vector<std::string> rowIcons(VQXuanKeBaoMingViewController& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.typesTableView()->numberOfRowsInSection(0); ++i)
            if (auto c = s.typesTableView()->cellForRowAtIndexPath({0, i}))
                out.push_back(c->imageView()->image() ? c->imageView()->image()->name : "<none>");
        return out;
    }
    // What a course card shows: its texts and its icons, in their order on the card.
    static std::pair<std::vector<std::string>, std::vector<std::string>> card(ui::TableViewCell& cell) {
        // The order of the subviews is the order of the result, so the tests that compare cards
        // also pin the order in which a card adds its lines. A cell of another class gives two
        // empty lists, which no expected card matches.
        std::vector<std::string> texts, icons;
        auto* c = dynamic_cast<VQCourseCardCell*>(&cell);
        if (!c) return {};
        for (const auto& v : c->bgView()->subviews()) {
            if (v->isHidden() || v == c->marker()) continue;
            // Labels without text are skipped, so a line the card leaves blank counts as not
            // shown.
            if (auto l = std::dynamic_pointer_cast<ui::Label>(v); l && !l->text().empty()) texts.push_back(l->text());
            // The first subview is left out even if it carries an image; it is not one of the
            // icons beside the texts.
            if (auto i = std::dynamic_pointer_cast<ui::ImageView>(v);
                i && i->image() && i != c->bgView()->subviews()[0])
                icons.push_back(i->image()->name);
        }
        return {texts, icons};
    }
    // Taps row r of the list and presses the alert's button.
    void confirmRow(Detail& d, int r, const std::string& button = Detail::kYes) {
        // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
        // and may report further failures caused by the first one.
        ASSERT_TRUE(ui::test::tapRow(d.xkDetailTableView(), {0, r}));
        ASSERT_TRUE(ui::test::pressAlertButton(button)) << lastAlert();
        settle();
    }

    // The operation behind listAnswer(). Kinds 3 and 6 load their lists through it as well; the
    // type field of the request tells them apart.
    std::string kind0Operation = "Yxkc";
};

// ---- the entry

TEST_F(SelectionTest, RegistrationEntriesShowTheirTwoRowsWithoutAskingTheSchool) {
    struct Case {
        std::int64_t types;
        Fields rows;
        std::vector<std::pair<std::int64_t, std::string>> opens;  // detail kind and title per row
    };
    // The first row opens the kind one below the entry's type and the second the kind one above
    // it: type 4 leads to 3 and 5, type 7 to 6 and 8.
    for (const Case& c : {Case{4, {"已报重修", "可报重修"}, {{3, "已报重修"}, {5, "可报重修"}}},
                          Case{7, {"已报考级", "可报考级"}, {{6, "已报考级"}, {8, "可报考级"}}}}) {
        SCOPED_TRACE(c.types);
        auto s = entry(c.types);
        EXPECT_EQ(rowTexts(*s), c.rows);
        EXPECT_EQ(rowIcons(*s), (Fields{"vqxuanke11.png", "vqxuanke8.png"}));
        EXPECT_FALSE(s->navigationItem()->rightBarButtonItem());
        // Counted before a row is tapped, because the lists opened below do send requests.
        EXPECT_EQ(server.requestCount(), 0u);
        for (int row = 0; row < 2; ++row) {
            ASSERT_TRUE(ui::test::tapRow(s->typesTableView(), {0, row}));
            settle();
            auto opened = top<Detail>();
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->xkTypes(), c.opens[row].first);
            EXPECT_EQ(opened->title(), c.opens[row].second);
            EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
            nav->popViewControllerAnimated(false);
            settle();
            // Alerts raised by the opened list are dropped so that they do not stand over the
            // entry when its next row is tapped.
            clearAlerts();
        }
        // The opened lists have sent their own requests; without this the next entry's count would
        // not start at zero.
        server.clearRequests();
    }
}

// The rows have no detail under their titles: each title stands level with its icon.
TEST_F(SelectionTest, EveryEntryRowsTitleStandsLevelWithItsIcon) {
    for (const std::int64_t types : {4, 7}) {
        auto s = entry(types);
        ASSERT_EQ(s->typesTableView()->numberOfRowsInSection(0), 2);
        for (int row = 0; row < 2; ++row) {
            auto cell = s->typesTableView()->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->textLabel()->frame().midY(), cell->imageView()->frame().midY())
                << cell->textLabel()->text();
            // The level is also checked against the row's own middle, so a title and an icon that
            // are both off by the same amount still fail.
            EXPECT_EQ(cell->textLabel()->frame().midY(), VQXuanKeBaoMingViewController::kRowHeight / 2);
        }
    }
}

TEST_F(SelectionTest, CourseSelectionListsTheStagesBehindTheChosenCourses) {
    // Three stages give four rows, since the chosen courses take row 0. A stage at index i of the
    // answer therefore stands in row i + 1.
    answer(
        kRegistrationPath, "Xk_xfyq",
        stages(
            R"([{"xkjdmc":"第一轮","xkjdid":"301"},{"xkjdmc":"第二轮","xkjdid":"302"},{"xkjdmc":"补选","xkjdid":"303"}])"));
    auto s = entry(VQXuanKeBaoMingViewController::kCourseSelection);
    settle();
    EXPECT_EQ(rowTexts(*s), (Fields{"已选课程", "第一轮", "第二轮", "补选"}));
    EXPECT_EQ(rowIcons(*s), (Fields{"vqxuanke11.png", "vqxuanke8.png", "vqxuanke3.png", "vqxuanke2.png"}));
    EXPECT_EQ(sent("Xk_xfyq"), (std::vector<Fields>{{"umcid=345"}}));
    // The credit requirement's button belongs to this entry; types 4 and 7 have none.
    EXPECT_TRUE(s->navigationItem()->rightBarButtonItem());

    struct Tap {
        int row;
        std::int64_t kind;
        std::string category, title;
    };
    // Row 2 is the second stage, so its id 302 from the answer becomes the detail's category. Row
    // 0 passes 20, which is not in the answer. It is tapped second, so a category kept from the
    // stage would show.
    for (const Tap& t :
         {Tap{2, Detail::kStageCourses, "302", "第二轮"}, Tap{0, Detail::kSelectedCourses, "20", "已选课程"}}) {
        ASSERT_TRUE(ui::test::tapRow(s->typesTableView(), {0, t.row}));
        settle();
        auto opened = top<Detail>();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->xkTypes(), t.kind);
        EXPECT_EQ(opened->xklbTypes(), t.category);
        EXPECT_EQ(opened->title(), t.title);
        nav->popViewControllerAnimated(false);
        settle();
        clearAlerts();
    }
    // Back on the entry, the stages are not asked for again.
    EXPECT_EQ(sent("Xk_xfyq").size(), 1u);
}

TEST_F(SelectionTest, StagesComeOnceAndAreAskedAgainOnlyWhileNoAnswerCame) {
    struct Case {
        // The empty string and nullopt are separate cases with the same outcome: no rows, and a
        // new request at the next appearance.
        std::optional<std::string> answer;  // nullopt: the school cannot be reached
        Fields rows;
        bool asksAgain;
    };
    // Any text the school answers lists the chosen courses, a text that is no document too;
    // an empty one is no answer.
    for (const Case& c :
         {Case{std::nullopt, {}, true}, Case{std::string(), {}, true},
          Case{failure("NOROW", "无"), {"已选课程"}, false}, Case{stages("null"), {"已选课程"}, false},
          Case{stages("[]"), {"已选课程"}, false}, Case{std::string("[1]"), {"已选课程"}, false},
          Case{std::string("{}"), {"已选课程"}, false}, Case{std::string("选课未开放"), {"已选课程"}, false}}) {
        SCOPED_TRACE(c.answer.value_or("<nothing>"));
        // The cases share one server, and the count at the end of each is exact, so the requests
        // of the case before must go.
        server.clearRequests();
        if (c.answer) answer(kRegistrationPath, "Xk_xfyq", *c.answer);
        else answerNothing(kRegistrationPath);
        auto s = entry(VQXuanKeBaoMingViewController::kCourseSelection);
        settle();
        EXPECT_EQ(rowTexts(*s), c.rows);
        EXPECT_TRUE(alerts().empty());
        // Another appearance: a screen pushed over it and popped.
        nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
        // Popping makes the entry appear a second time without building a new one, so what it
        // remembers from the first answer is put to the test. Two requests then mean one for each
        // appearance.
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_EQ(sent("Xk_xfyq").size(), c.asksAgain ? 2u : 1u);
    }
}

TEST_F(SelectionTest, TheCreditRequirementFillsItsFormatInKeyOrder) {
    // The stages and the credit requirement are asked for with the same operation, so the answers
    // are told apart by their order: this one is for the screen's appearance, the one queued after
    // it for the tap on the button.
    answer(kRegistrationPath, "Xk_xfyq", stages("[]"));
    auto s = entry(VQXuanKeBaoMingViewController::kCourseSelection);
    answer(kRegistrationPath, "Xk_xfyq", success(R"("xfyqs":[{"yxgxxf":4,"gxxf":"8","yxzxxf":2,"zxxf":"6"}])"));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "学分要求"));
    settle();
    auto shown = ui::test::frontAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "学分要求");
    // The values land as 4, 8, 2, 6, which is yxgxxf, gxxf, yxzxxf, zxxf. Two of them come as JSON
    // numbers and two as strings, and both print alike.
    EXPECT_EQ(shown->message(), "要求公选学分：4分  已选学分：8分\n要求指选学分：2分  已选学分：6分");
    EXPECT_EQ(shown->buttonTitleAtIndex(0), "我知道了");
    ASSERT_TRUE(ui::test::pressAlertButton("我知道了"));

    // No answer, a refusal and an empty list all end in the same fixed words. The refusal's own
    // reason, "x", is not shown, unlike in the course lists.
    for (const std::optional<std::string>& bad : {std::optional<std::string>(), std::optional(failure("NOROW", "x")),
                                                  std::optional(success(R"("xfyqs":[])"))}) {
        clearAlerts();
        if (bad) answer(kRegistrationPath, "Xk_xfyq", *bad);
        else answerNothing(kRegistrationPath);
        ASSERT_TRUE(ui::test::tapText(ui.window(), "学分要求"));
        settle();
        EXPECT_EQ(lastAlert(), "提示/获取选课须知失败，请稍后再试～") << bad.value_or("<nothing>");
    }
}

// ---- the course lists

TEST_F(SelectionTest, EachKindAsksForItsListAndShowsItsCards) {
    struct Case {
        std::int64_t kind;
        const char* operation;
        Fields fields;
        double rowHeight;
        Fields texts, icons;
    };
    // The expected texts follow the order on the card, not that of the JSON row: zxs, xf, jsxm,
    // skdd, sj, xxrs, xzrs after the name.
    const Fields selection{"数据结构",     "学时:48",         "学分:3",      "教师:陈明",
                           "地点:教二201", "时间:周一 1-2节", "限选人数:60", "已选人数:58"};
    const Fields selectionIcons{"xueqi.png", "xkjiaoshi.png", "xkshijian.png", "xkxianxuan.png", "xkkecheng.png"};
    // The base is taken by value, so adding a kind's extra lines leaves the shared list as it was
    // for the next case.
    const auto plus = [](Fields base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    const Fields restudy{"数据结构", "学年学期:2026-2027-2", "性质:必修", "学时:48", "学分:3"};
    const Fields restudyIcons{"xueqi.png", "xkxianxuan.png", "xkxingzhi.png"};
    const Fields exam{"数据结构", "考级课程名称:英语六级", "考试时间:周一 1-2节", "报名金额:30元"};
    const Fields examIcons{"xkkecheng.png", "xkshijian.png", "xkjine.png"};
    // The type names the family: 9 for course selection, 10 for re-study, 11 for grade exams.
    // Within a family the operation tells registered (Yxkc) from open (Kxkc).
    const auto asked = [](const char* type, const char* xklb) {
        return Fields{"umcid=345", std::string("type=") + type, std::string("xklb=") + xklb, "pagenow=1",
                      "pagesize=20"};
    };
    // An open list shows the registered card plus its registration time, and the row grows by 20
    // for that line, from 90 to 110. For the selection cards, sfkt "0" reads as 不可退 and jfkz "1"
    // as 是.
    const Case cases[] = {
        {0, "Yxkc", asked("9", "20"), 188, plus(selection, {"是否可退选:不可退"}), selectionIcons},
        {2, "Kxkc", asked("9", "302"), 212, plus(selection, {"类型:公选", "是否欠费控制:是"}),
         plus(selectionIcons, {"xueqi.png"})},
        {3, "Yxkc", asked("10", "1"), 90, restudy, restudyIcons},
        {5, "Kxkc", asked("10", "1"), 110, plus(restudy, {"报名时间:3月1日至3月9日"}),
         plus(restudyIcons, {"xueqi.png"})},
        {6, "Yxkc", asked("11", "1"), 90, exam, examIcons},
        {8, "Kxkc", asked("11", "1"), 110, plus(exam, {"报名时间:3月1日至3月9日"}), plus(examIcons, {"xueqi.png"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Kinds 0, 3 and 6 share one operation, as do 2, 5 and 8, so requests left from an earlier
        // case would be counted in this one.
        server.clearRequests();
        answer(kRegistrationPath, c.operation, success(R"("kcs":[)" + kFullRow + "]"));
        auto d = detail(c.kind, c.kind == 0 ? "20" : c.kind == 2 ? "302" : "");
        // The comparison is with a list of one, so it proves the fields and also that opening the
        // screen asks just once.
        EXPECT_EQ(sent(c.operation), std::vector<Fields>{c.fields});
        EXPECT_EQ(d->xkDetailTableView()->rectForRowAtIndexPath({0, 0}).height(), c.rowHeight);
        auto cell = d->xkDetailTableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        const auto [texts, icons] = card(*cell);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(icons, c.icons);
        // Only the stage list has the stage header.
        EXPECT_EQ(d->xkDetailTableView()->tableHeaderView() == d->tbHeaderView(), c.kind == 2);
        clearAlerts();
    }
}

TEST_F(SelectionTest, TheStageHeaderShowsTheFirstRowsStage) {
    // The header takes its three texts from the row's xnxq, xkjd and sj. The category 302 given to
    // the screen does not appear in it, and the time is the same value the card shows as 时间.
    answer(kRegistrationPath, "Kxkc", success(R"("kcs":[)" + kFullRow + "]"));
    auto d = detail(Detail::kStageCourses, "302");
    const auto header = d->tbHeaderView();
    ASSERT_EQ(d->xkDetailTableView()->tableHeaderView(), header);
    const auto label = [&](long tag) { return std::dynamic_pointer_cast<ui::Label>(header->viewWithTag(tag))->text(); };
    EXPECT_EQ(label(111), "学年学期:2026-2027-2");
    EXPECT_EQ(label(112), "选课阶段:第二轮选课");
    EXPECT_EQ(label(113), "选课时间:周一 1-2节");
}

TEST_F(SelectionTest, PagesOfTwentyUntilAShortOne) {
    // Twenty rows fill a page of pagesize=20, so more may follow: pagenow moves on to 2, the
    // number of the page to ask for next, and the footer offers it.
    listAnswer(page(20));
    auto d = detail(Detail::kSelectedCourses, "20");
    EXPECT_EQ(d->courseArray().size(), 20u);
    EXPECT_EQ(d->pagenow(), 2);
    EXPECT_EQ(d->moreButton()->currentTitle(), Detail::kMore);
    EXPECT_EQ(d->xkDetailTableView()->tableFooterView(), d->moreButton());

    // A next page that brings nothing says so and keeps its number.
    listAnswer(page(0, 1, "没有更多课程了"));
    ui::test::tap(d->moreButton());
    settle();
    EXPECT_EQ(lastAlert(), "提示/没有更多课程了");
    EXPECT_EQ(d->pagenow(), 2);
    clearAlerts();
    // Five rows are fewer than twenty, which marks the end of the list: 20 + 5 = 25 rows, and the
    // button changes its title.
    listAnswer(page(5, 21));
    ui::test::tap(d->moreButton());
    settle();
    EXPECT_EQ(d->courseArray().size(), 25u);
    EXPECT_EQ(d->moreButton()->currentTitle(), Detail::kNoMore);
    const auto pages = sent("Yxkc");
    ASSERT_EQ(pages.size(), 3u);
    // Index 3 is pagenow in the order umcid, type, xklb, pagenow, pagesize. Page 2 is asked for
    // twice because the first try brought no rows; moving on after it would have skipped these
    // five courses.
    EXPECT_EQ(pages[1][3], "pagenow=2");
    EXPECT_EQ(pages[2][3], "pagenow=2");
    // The button stays tappable at the end of the list, but a tap sends nothing, so the count
    // remains 3.
    ui::test::tap(d->moreButton());
    settle();
    EXPECT_EQ(sent("Yxkc").size(), 3u);

    // Loading anew starts at page 1 and offers more again.
    listAnswer(page(20));
    d->refreshData();
    settle();
    EXPECT_EQ(sent("Yxkc").back()[3], "pagenow=1");
    EXPECT_EQ(d->courseArray().size(), 20u);
    EXPECT_EQ(d->moreButton()->currentTitle(), Detail::kMore);
}

TEST_F(SelectionTest, AListThatFailsSaysWhyAndStaysAsItWas) {
    struct Case {
        std::optional<std::string> text;
        std::string alert;
    };
    // The alert depends on how far the answer could be read: nothing or no JSON counts as a failed
    // connection, JSON without the result header as a failed request, and a refusal is shown in
    // the school's own words. The "x" in str is not used where the header is missing.
    for (const Case& c : {Case{std::nullopt, "提示/连接服务器失败～"}, Case{"不是文档", "提示/连接服务器失败～"},
                          Case{R"({"str":"x"})", "提示/数据请求失败～"},
                          Case{failure("NOROW", "不在选课时间内"), "提示/不在选课时间内"}}) {
        SCOPED_TRACE(c.text.value_or("<nothing>"));
        clearAlerts();
        if (c.text) listAnswer(*c.text);
        else answerNothing(kRegistrationPath);
        auto d = detail(Detail::kSelectedCourses, "20");
        // The whole list of alerts is compared, so a second message for the same failure would be
        // caught too.
        EXPECT_EQ(alertTexts(), Fields{c.alert});
        EXPECT_TRUE(d->courseArray().empty());
        EXPECT_NE(d->xkDetailTableView()->tableFooterView(), d->moreButton());
    }
}

TEST_F(SelectionTest, TheSchoolsWordsAreShownCleanedAndNeverAnEmptyAlert) {
    // The open re-study courses ("可报重修"): what the school says, without what would hide,
    // reorder or break its text, and at most a few hundred characters; where it says nothing,
    // the list's own words.
    std::string hanzi;
    // Each of these characters takes three bytes in UTF-8. The long reason is expected as 299 * 3
    // = 897 bytes plus the ellipsis, 300 characters in all, so the cut has to count characters;
    // one made at a byte count could split a character.
    for (int i = 0; i < 1000; ++i) hanzi += "很";
    struct Case {
        const char* name;
        std::string text;
        std::string alert;
    };
    // In the first case whole escape sequences go, not just their first character: nothing is left
    // of "[31m" or "]0;x". The entities become visible angle brackets, the CR LF becomes one line
    // break and the tab a space. The cases of marks or spaces alone show that a reason is judged
    // empty after cleaning, and then the list's own words stand in for it.
    const Case cases[] = {
        {"controls, escapes, bidi and zero-width marks",
         failure(
             "FULL",
             R"(&lt;b&gt;名额\u0000已满&lt;/b&gt;\u001b[31m，请\u0007联系\u202e教务\u200b处\u001b]0;x\u0007\r\n电话\t123)"),
         "提示/<b>名额已满</b>，请联系教务处\n电话 123"},
        {"a long reason", failure("FULL", hanzi), "提示/" + hanzi.substr(0, 299 * 3) + "…"},
        {"a reason of marks alone", failure("FULL", R"( \u200b\u0007 )"), "提示/数据请求失败～"},
        {"a reason of no-break, en, em and thin spaces", failure("FULL", R"(\u00a0\u2002\u2003\u2009)"),
         "提示/数据请求失败～"},
        {"a reason of a soft hyphen", failure("FULL", R"(\u00ad)"), "提示/数据请求失败～"},
        {"no reason", R"({"resHea":{"ErrorCode":"FULL","ErrorMsg":null}})", "提示/数据请求失败～"},
        {"no rows, members null", R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":null},"kcs":null,"str":null})",
         "提示/数据请求失败～"},
        {"no rows, objects for lists and texts",
         R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":{}},"kcs":{},"str":{}})", "提示/数据请求失败～"},
        {"no rows, the school's words", success(R"("kcs":[],"str":"\u202e报名未开放")"), "提示/报名未开放"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAlerts();
        answer(kRegistrationPath, "Kxkc", c.text);
        auto d = detail(Detail::kOpenRestudy);
        EXPECT_EQ(alertTexts(), Fields{c.alert});
        EXPECT_TRUE(d->courseArray().empty());
    }
}

TEST_F(SelectionTest, APageIsNeverAskedForTwiceWhileOneIsOnItsWay) {
    listAnswer(page(20));
    auto d = detail(Detail::kSelectedCourses, "20");
    // The two pages start at 100 and 200, so the first row on show tells which answer was used.
    listAnswer(page(20, 100));
    listAnswer(page(20, 200));
    d->refreshData();
    // Once that load has taken its answer (the next takes the later one), taps land before
    // its page reaches the screen.
    ASSERT_TRUE(server.waitForRequests(2));
    // Both calls land while a page is under way, and between them they add one request, for page
    // 1. A page 2 request here would ask for rows that follow a list about to be replaced.
    d->loadMoreData();
    d->refreshData();
    settle();
    Fields pages;
    for (const auto& f : sent("Yxkc")) pages.push_back(f[3]);
    EXPECT_EQ(pages, (Fields{"pagenow=1", "pagenow=1", "pagenow=1"}));
    // Twenty rows and not forty: the later answer replaces the list, and the rows from 100 on are
    // not kept beside it.
    ASSERT_EQ(d->courseArray().size(), 20u);
    EXPECT_EQ(d->courseArray().front().kcmc, "课程200");
}

TEST_F(SelectionTest, ArrearsBlockAStageCourseBeforeAnyConfirmation) {
    struct Case {
        std::string jfkz, qfje;
        std::string alert;
    };
    // A course is blocked when jfkz is 1 and qfje is above zero, both together. With jfkz "1" and
    // qfje "0", or jfkz "0" and qfje "12.5", the tap leads to the confirmation. The second case
    // sends jfkz as a bare number, which must count like the string.
    for (const Case& c : {Case{R"("1")", R"("12.5")", "无法选课/您有欠费情况，无法进行选课，请尽快补齐费用"},
                          Case{"1", R"("3")", "无法选课/您有欠费情况，无法进行选课，请尽快补齐费用"},
                          Case{R"("1")", R"("0")", "确认提交?/网球"}, Case{R"("0")", R"("12.5")", "确认提交?/网球"}}) {
        SCOPED_TRACE(c.jfkz + " " + c.qfje);
        answer(kRegistrationPath, "Kxkc",
               success(R"("kcs":[{"kcmc":"网球","id":"I3","jfkz":)" + c.jfkz + R"(,"qfje":)" + c.qfje + "}]"));
        auto d = detail(Detail::kStageCourses, "302");
        clearAlerts();
        ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
        EXPECT_EQ(lastAlert(), c.alert);
        clearAlerts();
    }
    // The blocked taps send nothing, and neither do the allowed ones, since their confirmations
    // are closed without an answer.
    EXPECT_TRUE(sent("Xk_xktj").empty());
}

TEST_F(SelectionTest, ConfirmedActionsSendTheirRowsValues) {
    struct Case {
        std::int64_t kind;
        std::string category, listOperation, row, title, action;
        Fields fields;
    };
    // Each action takes its id from a different place. Withdrawals send the row's kcid, open
    // re-study its id, and a stage course its id as kxkcid with the screen's category as xkjdid;
    // there yx is xzrs (58) and xx is xxrs (60). A row without kcid or sfkt still sends both
    // fields, as an empty text and 0. Kind 8 is not here because it asks for a phone number
    // instead of a confirmation.
    const Case cases[] = {
        {0,
         "20",
         "Yxkc",
         R"({"kcmc":"音乐","kcid":"K7","sfkt":"0"})",
         "确认退选?",
         "Xkbm_tx",
         {"umcid=345", "type=9", "kcid=K7", "sfkt=0"}},
        {0,
         "20",
         "Yxkc",
         R"({"kcmc":"音乐","kcid":"K7","sfkt":"1"})",
         "确认退选?",
         "Xkbm_tx",
         {"umcid=345", "type=9", "kcid=K7", "sfkt=1"}},
        {0, "20", "Yxkc", R"({"kcmc":"音乐"})", "确认退选?", "Xkbm_tx", {"umcid=345", "type=9", "kcid=", "sfkt=0"}},
        {2,
         "302",
         "Kxkc",
         kFullRow,
         "确认提交?",
         "Xk_xktj",
         {"umcid=345", "xsid=S1", "xkjdid=302", "kxkcid=I1", "yx=58", "xx=60", "clfs=1"}},
        {3,
         "",
         "Yxkc",
         R"({"kcmc":"高数","kcid":"R1","sfkt":"1"})",
         "确认退选报名?",
         "Xkbm_tx",
         {"umcid=345", "type=10", "kcid=R1", "sfkt=1"}},
        {5, "", "Kxkc", R"({"kcmc":"高数","id":"R1"})", "确认提交报名?", "Cxbm_tjxq", {"umcid=345", "id=R1", "bmzt=1"}},
        {6,
         "",
         "Yxkc",
         R"({"kcmc":"六级","kcid":"G1","sfkt":"1"})",
         "确认退选考级报名?",
         "Xkbm_tx",
         {"umcid=345", "type=11", "kcid=G1", "sfkt=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        server.clearRequests();
        answer(kRegistrationPath, c.listOperation, success(R"("kcs":[)" + c.row + "]"));
        auto d = detail(c.kind, c.category);
        // "否" does nothing; "是" sends.
        confirmRow(*d, 0, Detail::kNo);
        // confirmRow() has settled by now, so a request sent late by "否" would be seen here.
        EXPECT_TRUE(sent(c.action).empty());
        ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
        EXPECT_EQ(ui::test::frontAlert()->title(), c.title);
        EXPECT_EQ(ui::test::frontAlert()->buttonTitleAtIndex(0), "否");
        EXPECT_EQ(ui::test::frontAlert()->buttonTitleAtIndex(1), "是");
        // The action is refused on purpose: a success would load the list again, while a refusal
        // leaves just its own alert to check.
        answer(kRegistrationPath, c.action, failure("FAILED", "不能重复操作"));
        ASSERT_TRUE(ui::test::pressAlertButton("是"));
        EXPECT_EQ(sent(c.action), std::vector<Fields>{c.fields});
        EXPECT_EQ(lastAlert(), "提示/不能重复操作");
        clearAlerts();
    }
}

TEST_F(SelectionTest, ActionAnswersAndTheReloadAfterSuccess) {
    listAnswer(page(3));
    auto d = detail(Detail::kSelectedCourses, "20");
    // Every kind of failure: no answer fails the submission, the school's no says its reason,
    // an answer without its header says nothing.
    struct Case {
        // The replies are handed straight to refreshNewData(), which covers each kind of failure
        // without the server having to produce it.
        Reply<std::string> reply;
        std::string alert;
    };
    for (const Case& c : {Case{NoAnswer::NotReached, "提示/提交失败！"}, Case{NoAnswer::TimedOut, "提示/提交失败！"},
                          Case{NoAnswer::Unreadable, "提示/提交失败！"}, Case{Refusal{"", kNoResultHeader}, "<none>"},
                          Case{Refusal{"已过选课时间"}, "提示/已过选课时间"}}) {
        clearAlerts();
        d->refreshNewData(c.reply);
        EXPECT_EQ(lastAlert(), c.alert);
    }
    // The one request is from opening the screen: none of the five failures loads the list again.
    EXPECT_EQ(sent("Yxkc").size(), 1u);
    // Success: the school's words, and page 1 again 0.16 s after they are closed.
    clearAlerts();
    d->refreshNewData(std::string("退选成功"));
    EXPECT_EQ(lastAlert(), "提示/退选成功");
    const auto before = sent("Yxkc").size();
    listAnswer(page(2));
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // The delay runs from the closing of the alert. At 0.15 s nothing has been sent yet, and the
    // further 0.01 s reaches the 0.16 s at which the reload is due.
    ui::test::advance(0.15);
    EXPECT_EQ(sent("Yxkc").size(), before);
    ui::test::advance(0.01);
    settle();
    EXPECT_EQ(sent("Yxkc").size(), before + 1);
    EXPECT_EQ(sent("Yxkc").back()[3], "pagenow=1");
    EXPECT_EQ(d->courseArray().size(), 2u);
}

TEST_F(SelectionTest, AnOpenConfirmationActsOnItsOwnRowWhateverTheReloadBrought) {
    listAnswer(page(3));
    auto d = detail(Detail::kSelectedCourses, "20");
    // Closing this success alert starts the 0.16 s wait for the reload, which leaves time to open
    // another confirmation on the old list.
    d->refreshNewData(std::string("退选成功"));
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    // The third course's confirmation opens before the reload is due...
    ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 2}));
    EXPECT_EQ(ui::test::frontAlert()->message(), "课程3");
    // ...which then brings one other course.
    listAnswer(page(1, 9));
    ui::test::advance(0.16);
    settle();
    ASSERT_EQ(d->courseArray().size(), 1u);
    answer(kRegistrationPath, "Xkbm_tx", success(R"("str":"退选成功")"));
    ASSERT_TRUE(ui::test::pressAlertButton("是"));
    // The reload left one row, 课程9, so looking up row 2 again now would run past the end of the
    // list. The confirmation has to hold the course it was opened for, K3. The rows of page() have
    // no sfkt, hence the 0.
    EXPECT_EQ(sent("Xkbm_tx"), (std::vector<Fields>{{"umcid=345", "type=9", "kcid=K3", "sfkt=0"}}));
}

TEST_F(SelectionTest, ASecondTapWhileAnActionWaitsSendsNothingMore) {
    struct Case {
        std::int64_t kind;
        std::string category, listOperation, action;
    };
    // Each of the six kinds is tried, because they send through four different operations and a
    // guard missing from one would let a double registration through.
    const Case cases[] = {
        {Detail::kSelectedCourses, "20", "Yxkc", "Xkbm_tx"},      {Detail::kStageCourses, "302", "Kxkc", "Xk_xktj"},
        {Detail::kRestudyRegistrations, "", "Yxkc", "Xkbm_tx"},   {Detail::kOpenRestudy, "", "Kxkc", "Cxbm_tjxq"},
        {Detail::kGradeExamRegistrations, "", "Yxkc", "Xkbm_tx"}, {Detail::kOpenGradeExams, "", "Kxkc", "kjbm_tjxq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        server.clearRequests();
        answer(kRegistrationPath, c.listOperation, success(R"("kcs":[)" + kFullRow + "]"));
        auto d = detail(c.kind, c.category);
        clearAlerts();
        const bool phone = c.kind == Detail::kOpenGradeExams;
        // The row is confirmed (or its number typed and submitted).
        const auto act = [&] {
            return phone ? ui::test::tapText(ui.window(), Detail::kSubmit) : ui::test::pressAlertButton(Detail::kYes);
        };
        ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
        if (phone)
            ui::test::type(ui::test::findReachable<ui::TextField>(ui.window(), "请输入您的手机号"), "13812345678");
        // The order matters: the silent answer leaves the first request waiting, and the refusal
        // is kept for the attempt made after that request has timed out.
        server.enqueueFor(kRegistrationPath, testsupport::Answer::silent());
        answer(kRegistrationPath, c.action, failure("FAILED", "名额已满"));
        // Once the request has reached the school, the student presses the button again (the
        // alert stays on show while its answer waits), taps the row and confirms once more;
        // then the first request runs out of time.
        std::function<void()> poll = [&] {
            // As long as the request has not arrived, the check puts itself back on the main
            // queue. It holds the locals of this round by reference, so it must have finished
            // before the round ends.
            if (sent(c.action).empty()) {
                fnd::mainQueue().async([&] { poll(); });
                return;
            }
            // The results of these presses are not checked, since the alert or dialog may be gone
            // by then. What counts is the number of requests afterwards.
            act();
            ui::test::tapRow(d->xkDetailTableView(), {0, 0});
            act();
            clock->advance(60);
        };
        // Queued before the first press, so that it can run while that press's request is still
        // waiting.
        fnd::mainQueue().async([&] { poll(); });
        ASSERT_TRUE(act());
        settle();
        EXPECT_EQ(sent(c.action).size(), 1u);
        const auto told = alertTexts();
        // The confirmations are in the list too, so the messages are picked out by their title.
        // One message means that the ignored presses did not report a failure of their own.
        EXPECT_EQ(
            std::count_if(told.begin(), told.end(), [](const std::string& t) { return t.rfind("提示/", 0) == 0; }), 1);
        EXPECT_EQ(lastAlert(), "提示/提交失败！");
        clearAlerts();
        // Once it has ended, the row acts again.
        ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
        ASSERT_TRUE(act());
        // Two in all: the one that timed out and this one. A guard that stayed set after the
        // timeout would block the row for as long as the screen lives.
        EXPECT_EQ(sent(c.action).size(), 2u);
        EXPECT_EQ(lastAlert(), "提示/名额已满");
        clearAlerts();
    }
}

TEST_F(SelectionTest, MobileNumbersOfTheCarriersPass) {
    struct Case {
        const char* number;
        bool valid;
    };
    // The number must have exactly 11 digits and a known prefix: 138, 145 and 177 pass, 120, 146,
    // 166 and 199 do not. Nothing is stripped first, so spaces or +86 fail even around a number
    // that would pass.
    for (const Case& c :
         {Case{"13812345678", true}, Case{"14512345678", true}, Case{"14712345678", true}, Case{"15012345678", true},
          Case{"17712345678", true}, Case{"18912345678", true}, Case{"12012345678", false}, Case{"14612345678", false},
          Case{"16612345678", false}, Case{"19912345678", false}, Case{"1381234567", false},
          Case{"138123456789", false}, Case{"138 1234 5678", false}, Case{"+8613812345678", false}, Case{"", false}})
        EXPECT_EQ(Detail::isMobileNumber(c.number), c.valid) << c.number;
}

TEST_F(SelectionTest, AGradeExamAsksForAMobileNumber) {
    answer(kRegistrationPath, "Kxkc", success(R"("kcs":[{"kcmc":"英语六级考试","id":"G01","xsid":"XG01"}])"));
    auto d = detail(Detail::kOpenGradeExams);
    ASSERT_TRUE(d->xkAlertView());
    EXPECT_TRUE(d->xkAlertView()->isHidden());
    // The dialog hangs in the window and not in the screen's own view, hidden from the start. It
    // would therefore outlast the screen unless it is taken out, which the end of this test
    // checks.
    EXPECT_EQ(d->xkAlertView()->superview(), ui.window());

    ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
    EXPECT_FALSE(d->xkAlertView()->isHidden());
    EXPECT_FALSE(d->xkBgAlertView()->isHidden());
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "英语六级考试"));
    EXPECT_TRUE(alerts().empty());
    auto field = ui::test::findReachable<ui::TextField>(ui.window(), "请输入您的手机号");
    ASSERT_TRUE(field);
    // Ten digits, one too few. The dialog stays open behind the alert and keeps what was typed.
    ui::test::type(field, "1381234567");
    ASSERT_TRUE(ui::test::tapText(ui.window(), "提交"));
    EXPECT_EQ(lastAlert(), "提示/手机号不正确～");
    EXPECT_FALSE(d->xkAlertView()->isHidden());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    // Typing adds to the text already in the field: 1381234567 and 8 make the valid 13812345678.
    ui::test::type(field, "8");
    answer(kRegistrationPath, "kjbm_tjxq", failure("FAILED", "请先缴清上学期欠费"));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "提交"));
    // The dialog closes on submitting a valid number, although the school then refuses the
    // registration.
    EXPECT_TRUE(d->xkAlertView()->isHidden());
    EXPECT_EQ(d->phoneNumberStr(), "13812345678");
    // The row's id goes out as sjid and its xsid under the same name. The row has no kslx or pxlx;
    // both are sent as the fixed text xx.
    EXPECT_EQ(sent("kjbm_tjxq"),
              (std::vector<Fields>{{"umcid=345", "sjid=G01", "xsid=XG01", "kslx=xx", "pxlx=xx", "lxdh=13812345678"}}));
    EXPECT_EQ(lastAlert(), "提示/请先缴清上学期欠费");
    EXPECT_EQ(sent("Kxkc").size(), 1u);  // a refusal loads nothing

    // "取消" closes the dialog; the screen's going takes it out of the window.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    ASSERT_TRUE(ui::test::tapRow(d->xkDetailTableView(), {0, 0}));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "取消"));
    EXPECT_TRUE(d->xkAlertView()->isHidden());
    // A weak pointer, and d is released next, so that the test does not keep the screen or its
    // dialog alive. Either outcome passes: the dialog is destroyed, or it still exists but has no
    // superview.
    std::weak_ptr<ui::View> dialog = d->xkAlertView();
    d.reset();
    nav->setViewControllers({std::make_shared<ui::ViewController>()}, false);
    settle();
    EXPECT_TRUE(dialog.expired() || !dialog.lock()->superview());
}

}  // namespace
