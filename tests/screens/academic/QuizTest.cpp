// The in-class quizzes against the fake school: the lessons, a lesson's papers and the
// answering screen (what a tap does per question type, what is sent, what is shown).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "AcademicTestSupport.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"
#include "screens/academic/AcademicScreens.h"
#include "screens/academic/KtKaoshiAnswers.h"
#include "screens/academic/VQKtKaoshiDetailController.h"
#include "screens/academic/VQKtKaoshiPaperCell.h"
#include "screens/academic/VQKtKaoshiPaperController.h"
#include "screens/academic/VQKtKaoshiRadioCell.h"
#include "screens/academic/VQKtKaoshiViewController.h"
#include "support/render/ImageCompare.h"

namespace {

using academic::QuestionKind;
using QuizFields = std::vector<std::pair<std::string, std::string>>;

// The one path that the lesson, paper, question and commit calls share here. Answers are queued by
// path and not by operation, so a test must queue them in the order in which the screens will ask.
const std::string kQuizNewsPath = "/KEY/PELXNewsService.asmx";

// The second lesson has no Weeknum at all and an empty Classroom, which gives the two gaps that
// the row text is checked for. Bid comes back in the paper request as jxbcode.
const std::vector<QuizFields> kLessons = {
    {{"Lesson", "数据结构"},
     {"Weeknum", "7"},
     {"Week", "三"},
     {"XiaoLi_JieCi", "1-2"},
     {"Classroom", "教三-201"},
     {"Bid", "KS21301"}},
    {{"Lesson", "离散数学"}, {"Week", "四"}, {"XiaoLi_JieCi", "3-4"}, {"Classroom", ""}, {"Bid", "KS21302"}},
};

// The second paper has no Begintime, so its row ends right after the label. Kcid is what the
// question request sends as paperid and the commit as id.
const std::vector<QuizFields> kPapers = {
    {{"Lesson", "第三章 随堂测验"}, {"Extend2", "第三章"}, {"Begintime", "2026-12-09 08:10"}, {"Kcid", "P3101"}},
    {{"Lesson", "第二章 小测"}, {"Extend2", "第二章"}, {"Kcid", "P3102"}},
};

// Single, multiple and true-or-false choice, as the school writes them.
const std::vector<QuizFields> kQuestions = {
    {{"Bid", "7"},
     {"Extend9", "单选题"},
     {"Extend3", "栈的插入和删除在哪一端进行？"},
     {"Extend4", "栈底"},
     {"Extend5", "栈顶"},
     {"Extend6", "任意位置"},
     {"Extend7", "指定位置"}},
    {{"Bid", "8"},
     {"Extend9", "多选题"},
     {"Extend3", "哪些是线性结构？"},
     {"Extend4", "栈"},
     {"Extend5", "队列"},
     {"Extend6", "二叉树"},
     {"Extend7", "线性表"}},
    {{"Bid", "9"}, {"Extend9", "判断题"}, {"Extend3", "队列先进后出。"}},
};

// Writes one PublicStruct element per row with the fields in their listed order. A field left out
// of a row gives no element, while a field with an empty value gives an empty one, so fixtures can
// test both. No rows give an empty string.
std::string rowsXml(const std::vector<QuizFields>& rows) {
    std::string xml;
    for (const auto& row : rows) {
        xml += "<PublicStruct>";
        // Names and values go in unescaped, so fixture text must not hold characters such as < or
        // &.
        for (const auto& [name, value] : row) xml += "<" + name + ">" + value + "</" + name + ">";
        xml += "</PublicStruct>";
    }
    return xml;
}

// Joins the fake school to the quiz screens: helpers queue the server's answers, open a screen
// over a plain root, act on it as a user would, and read back what was sent and what is shown. An
// answer has to be queued before the step that triggers its call.
class QuizTest : public academictest::AcademicTest {
protected:
    void SetUp() override {
        // The base sets up first; the quiz service address is then put on the facade, so that the
        // calls of these tests reach the fake server.
        AcademicTest::SetUp();
        facade->setPELXNewsServiceUrl_Key(server.url(kQuizNewsPath));
    }

    // Lets calls finish and the window lay out, as it does before it is drawn.
    void laidOut() {
        // Waiting comes before layout, so that rows brought by a finished call are already in the
        // table when it is laid out.
        settle();
        ui.window()->layoutIfNeeded();
    }

    // Queues one SOAP reply whose result element holds the rows. The operation name shapes the
    // reply but does not choose the request it goes to, so it has to match the next call on the
    // path. An empty list is still a reply, unlike answerNothing, and the screens treat the two
    // differently.
    void answerRows(const std::string& op, const std::vector<QuizFields>& rows) {
        server.enqueueFor(kQuizNewsPath,
                          testsupport::Answer::ok(testsupport::soap11Answer(
                                                      op, "<" + op + "Result>" + rowsXml(rows) + "</" + op + "Result>"),
                                                  shelltest::kSoap11Type));
    }
    void answerText(const std::string& op, const std::string& text) { answer(kQuizNewsPath, op, text); }

    // The fields of every news request of the operation, in order.
    std::vector<std::vector<std::string>> sentNews(const std::string& operation) const {
        // Requests are kept in the order the server got them, so index 0 is the first call of that
        // operation. The fields are unescaped in a parsed copy and read "name=value", for example
        // "umcid=345", which lets tests compare plain text.
        std::vector<std::vector<std::string>> out;
        for (const auto& r : server.requests()) {
            auto op = facadetest::sentOperation(r.body, "PELXNewsService");
            if (op.name != operation) continue;
            for (auto& field : op.fields) field = academictest::unescaped(field);
            out.push_back(op.fields);
        }
        return out;
    }

    // The lesson list as the hub opens it.
    std::shared_ptr<VQKtKaoshiViewController> openLessons() {
        // A plain controller goes in as the root first, so the screen under test has something
        // beneath it to be covered from and popped to.
        show(std::make_shared<NormalBaseViewController>());
        auto lessons = std::make_shared<VQKtKaoshiViewController>();
        lessons->setTitle("课堂考试");
        nav->pushViewControllerAnimated(lessons, false);
        laidOut();
        return lessons;
    }
    // The bid becomes the lesson's classCode, which the request carries as jxbcode. A test that
    // expects papers queues their answer before this call, because the screen fetches while it
    // appears.
    std::shared_ptr<VQKtKaoshiPaperController> openPapers(const std::string& bid = "KS21301") {
        show(std::make_shared<NormalBaseViewController>());
        auto papers = std::make_shared<VQKtKaoshiPaperController>();
        ClassLesson lesson;
        lesson.classCode = bid;
        papers->setJzLessonsStruct(lesson);
        nav->pushViewControllerAnimated(papers, false);
        laidOut();
        return papers;
    }
    // Queues the questions itself and then pushes the screen, whose appearance fetches them. An
    // answer still waiting on the same path would be used up first, so nothing should be left
    // queued before this call. Passing {} gives a paper without questions.
    std::shared_ptr<VQKtKaoshiDetailController> openPaper(const std::vector<QuizFields>& questions = kQuestions) {
        answerRows("KsStuSubjectlist", questions);
        show(std::make_shared<NormalBaseViewController>());
        auto screen = std::make_shared<VQKtKaoshiDetailController>();
        QuizPaper paper;
        paper.title = "第三章 随堂测验";
        paper.id = "P3101";
        screen->setKsPaperStruct(paper);
        screen->setTitle("考试试卷");
        nav->pushViewControllerAnimated(screen, false);
        laidOut();
        return screen;
    }
    // Covers the screen with another and comes back to it: it appears again.
    void comeBack() {
        // Both moves are unanimated and each is settled, so the screen has really gone before it
        // returns, and a fetch started by its return has ended when this method ends. Tests count
        // requests around it to see whether appearing asks again.
        nav->pushViewControllerAnimated(std::make_shared<NormalBaseViewController>(), false);
        laidOut();
        nav->popViewControllerAnimated(false);
        laidOut();
    }

    // The option row showing the text, scrolled into view and tapped as a finger would.
    std::shared_ptr<VQKtKaoshiRadioCell> option(VQKtKaoshiDetailController& screen, const std::string& title) {
        // Goes through the sections in order and returns the first row whose title is exactly the
        // text, so "A. 栈" does not stop at "A. 栈底". Each row is scrolled to before its cell is
        // asked for, and the table stays where the match was found. Null means that no row has the
        // title.
        const auto& table = screen.ksDetailTableView();
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
                table->scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::Middle, false);
                auto cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(table->cellForRowAtIndexPath({s, r}));
                if (cell && cell->titleLabel()->text() == title) return cell;
            }
        return nullptr;
    }
    // A failed ASSERT here leaves this helper but not the test that called it, so the title is
    // added to the message to show which tap went wrong.
    void tapOption(VQKtKaoshiDetailController& screen, const std::string& title) {
        auto cell = option(screen, title);
        ASSERT_TRUE(cell) << title;
        ASSERT_TRUE(ui::test::tap(cell)) << title;
        laidOut();
    }
    // Every option of the section, "title+" when marked, "title-" when not.
    std::vector<std::string> marks(VQKtKaoshiDetailController& screen, int section) {
        // Reads the marks from the cells themselves and not from the stored answers, so it shows
        // what a user would see. It scrolls the table as it goes, which matters to a test that
        // depends on the scroll position.
        std::vector<std::string> out;
        const auto& table = screen.ksDetailTableView();
        for (int r = 0; r < table->numberOfRowsInSection(section); ++r) {
            table->scrollToRowAtIndexPath({section, r}, ui::TableViewScrollPosition::Middle, false);
            if (auto cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(table->cellForRowAtIndexPath({section, r})))
                out.push_back(cell->titleLabel()->text() + (cell->isMarked() ? "+" : "-"));
        }
        return out;
    }
    // Puts the code straight into the field, then brings the table's footer into view before
    // tapping 提交, so the tap does not depend on where earlier option taps left the table. An empty
    // code is allowed and tests the check for it.
    void submitWithCode(VQKtKaoshiDetailController& screen, const std::string& code) {
        screen.yzmTextField()->setText(code);
        const auto& table = screen.ksDetailTableView();
        table->scrollRectToVisible(table->tableFooterView()->frame(), false);
        laidOut();
        ASSERT_TRUE(ui::test::tapText(ui.window(), "提交"));
        laidOut();
    }

    static std::string backgroundPicture(ui::TableView& table) {
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(table.backgroundView());
        return picture && picture->image() ? picture->image()->name : "<none>";
    }
};

// ---- the answers by question type

struct TapCase {
    const char* name;
    QuestionKind kind;
    // The rows tapped, in order and counted from 0; they may include rows that do not exist.
    std::vector<int> rows;
    // The answer expected after the last tap, with nullopt for a question that counts as
    // unanswered.
    std::optional<std::string> stored;
    // The mark expected for each row by position; its length also sets how many rows are checked.
    std::vector<bool> marked;
};

// Choice rows are stored as letters, true-or-false rows as 对 and 错. Multiple choice keeps the
// order of choosing: rows 3 then 0 store "DA", though the marks still go by row. Rows 0, 2, 0 go
// from "A" to "AC" to "C", and one more tap on row 2 leaves no answer at all rather than an empty
// one.
TEST(QuizAnswersTest, TapsByQuestionType) {
    const TapCase cases[] = {
        {"true", QuestionKind::TrueFalse, {0}, "对", {true, false}},
        {"moved to false", QuestionKind::TrueFalse, {0, 1}, "错", {false, true}},
        {"false again clears", QuestionKind::TrueFalse, {0, 1, 1}, std::nullopt, {false, false}},
        {"single moved", QuestionKind::Single, {0, 1}, "B", {false, true, false, false}},
        {"single again clears", QuestionKind::Single, {1, 1}, std::nullopt, {false, false, false, false}},
        {"multiple in the order chosen", QuestionKind::Multiple, {3, 0}, "DA", {true, false, false, true}},
        {"multiple unticked", QuestionKind::Multiple, {0, 2, 0}, "C", {false, false, true, false}},
        {"multiple unticked to nothing",
         QuestionKind::Multiple,
         {0, 2, 0, 2},
         std::nullopt,
         {false, false, false, false}},
        {"another type keeps nothing", QuestionKind::Other, {0, 1}, std::nullopt, {false, false, false, false}},
        {"no such row", QuestionKind::TrueFalse, {2, -1}, std::nullopt, {false, false}},
    };
    for (const auto& c : cases) {
        // A fresh set of answers per case, since all cases tap the same question id.
        academic::QuizAnswers answers;
        for (int row : c.rows) answers.tap("5", c.kind, row);
        EXPECT_EQ(answers.answerFor("5"), c.stored) << c.name;
        for (std::size_t r = 0; r < c.marked.size(); ++r)
            EXPECT_EQ(answers.isMarked("5", c.kind, static_cast<int>(r)), c.marked[r]) << c.name << " row " << r;
        // Answers are kept by question id, so taps on "5" must not show up under "6".
        EXPECT_FALSE(answers.answerFor("6")) << c.name << ": another question";
    }
}

// Fills in just the id and the type, which is enough for building an answer sheet; the other
// fields keep their defaults.
std::vector<QuizQuestion> questions(const std::vector<std::pair<const char*, const char*>>& idsAndTypes) {
    std::vector<QuizQuestion> list;
    for (const auto& [id, type] : idsAndTypes) {
        QuizQuestion& q = list.emplace_back();
        q.id = id;
        q.type = type;
    }
    return list;
}

TEST(QuizAnswersTest, TheAnswerTextAndTheFirstQuestionLeft) {
    academic::QuizAnswers answers;
    answers.tap("7", QuestionKind::Single, 1);
    answers.tap("8", QuestionKind::Multiple, 3);
    answers.tap("8", QuestionKind::Multiple, 0);
    answers.tap("9", QuestionKind::TrueFalse, 1);
    // The sheet follows the order of the questions given. Row 1 of question 7 gives "7.B|". Rows 3
    // and 0 of question 8 give "8.D,A,|", with a comma after every letter including the last. Row
    // 1 of question 9 gives "9.错|".
    const auto sheet = answers.sheetFor(questions({{"7", "单选题"}, {"8", "多选题"}, {"9", "判断题"}}));
    // Zero means complete. Otherwise the number is the question's place counted from 1 and not its
    // id, so the unanswered question with id "10" in second place is reported as 2.
    EXPECT_EQ(sheet.unanswered, 0);
    EXPECT_EQ(sheet.text, "7.B|8.D,A,|9.错|");

    // The first question without an answer stops it, whatever follows.
    EXPECT_EQ(answers.sheetFor(questions({{"7", "单选题"}, {"10", "单选题"}, {"11", "判断题"}})).unanswered, 2);
    // A question of a type the client does not know can never be answered.
    answers.tap("12", QuestionKind::Other, 0);
    EXPECT_EQ(answers.sheetFor(questions({{"7", "单选题"}, {"12", "填空题"}})).unanswered, 2);
}

// ---- the lessons

TEST_F(QuizTest, TheHubOpensTheLessonsByTheirScene) {
    // The screens are registered before the storyboard is asked for the scene, and the cast below
    // then checks that the identifier leads to the lesson screen's class.
    academic::registerScreens();
    auto scene =
        ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(scenes::kQuiz);
    auto lessons = std::dynamic_pointer_cast<VQKtKaoshiViewController>(scene);
    ASSERT_TRUE(lessons);
    EXPECT_EQ(lessons->title(), "课堂考试");
    EXPECT_TRUE(lessons->hidesBottomBarWhenPushed());
}

TEST_F(QuizTest, LessonRowsOpenTheirPapers) {
    answerRows("GetKsScheduList", kLessons);
    auto lessons = openLessons();
    // One request and no more, carrying the user's id as its single field.
    ASSERT_EQ(sentNews("GetKsScheduList"), (std::vector<std::vector<std::string>>{{"umcid=345"}}));
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "<none>");
    // A missing week leaves its place empty, an empty classroom reads "暂无".
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "第7周;星期三;第1-2节;教室:教三-201"));
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "第周;星期四;第3-4节;教室:暂无"));

    // Queued before the tap, because the screen that the tap opens fetches its papers as it
    // appears.
    answerRows("KsStuPaperlist", kPapers);
    ASSERT_TRUE(ui::test::tapText(ui.window(), "离散数学"));
    laidOut();
    auto papers = top<VQKtKaoshiPaperController>();
    ASSERT_TRUE(papers);
    EXPECT_EQ(papers->title(), "考试试卷");
    // The code sent is the Bid of the tapped row, KS21302, which shows that the tap reached the
    // second lesson and not the first.
    EXPECT_EQ(sentNews("KsStuPaperlist"), (std::vector<std::vector<std::string>>{{"umcid=345", "jxbcode=KS21302"}}));
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "第三章 随堂测验"));
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "章节:第三章 开考时间:2026-12-09 08:10"));
    // A paper without a start time shows nothing after its label.
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "章节:第二章 开考时间:"));
}

TEST_F(QuizTest, LessonsOfflineShowTheNoNetworkPictureWithoutACall) {
    // Set before the screen opens, since the flag is looked at when it appears.
    app->setIsNetConnected(false);
    auto lessons = openLessons();
    EXPECT_EQ(requestsTo("GetKsScheduList"), 0u);
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "vq_no_net_error_bg.png");

    // The refresh button asks whatever the flag says.
    answerRows("GetKsScheduList", kLessons);
    ASSERT_TRUE(ui::test::tapRightBarButton(lessons));
    laidOut();
    // The flag is still false here, so this one request can come only from the button.
    EXPECT_EQ(requestsTo("GetKsScheduList"), 1u);
    EXPECT_EQ(lessons->vqScheduTableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "<none>");
}

TEST_F(QuizTest, AnEmptyLessonListIsAskedAgainAndARefreshWithoutRowsKeepsThoseShown) {
    answerRows("GetKsScheduList", {});
    auto lessons = openLessons();
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "vq_no_data_error_bg.png");

    // An empty list counts as not loaded yet, so coming back is enough to fetch again, and the
    // picture goes once there are rows.
    answerRows("GetKsScheduList", kLessons);
    comeBack();
    EXPECT_EQ(requestsTo("GetKsScheduList"), 2u);
    EXPECT_EQ(lessons->vqScheduTableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "<none>");

    // Rows shown: no call on appearing; a refresh answered empty or not at all keeps them.
    comeBack();
    EXPECT_EQ(requestsTo("GetKsScheduList"), 2u);
    answerRows("GetKsScheduList", {});
    ASSERT_TRUE(ui::test::tapRightBarButton(lessons));
    laidOut();
    // No reply at all, as opposed to the empty reply just before; neither may wipe the rows
    // already shown.
    answerNothing(kQuizNewsPath);
    ASSERT_TRUE(ui::test::tapRightBarButton(lessons));
    laidOut();
    // Four calls: the opening, the first return, and the two refreshes. The second return added
    // none because rows were showing.
    EXPECT_EQ(requestsTo("GetKsScheduList"), 4u);
    EXPECT_EQ(lessons->vqScheduTableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "数据结构"));
}

TEST_F(QuizTest, ALessonListWithoutAnAnswerIsNotAskedAgainOnAppearing) {
    answerNothing(kQuizNewsPath);
    auto lessons = openLessons();
    // Without a reply the list is unset rather than empty, and that difference is what stops the
    // next appearance from asking again. The picture is the same in both cases.
    EXPECT_FALSE(lessons->vqScheduList());
    comeBack();
    EXPECT_EQ(requestsTo("GetKsScheduList"), 1u);
    EXPECT_EQ(backgroundPicture(*lessons->vqScheduTableView()), "vq_no_data_error_bg.png");
}

// ---- the papers

TEST_F(QuizTest, PapersOfflineShowOnlyTheNoNetworkPictureAndFetchOnceOnline) {
    app->setIsNetConnected(false);
    auto papers = openPapers();
    EXPECT_EQ(requestsTo("KsStuPaperlist"), 0u);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(backgroundPicture(*papers->jzDetailTableView()), "vq_no_net_error_bg.png");

    // Nothing was fetched while offline, so the first appearance with a connection makes the call
    // and replaces the picture with rows.
    app->setIsNetConnected(true);
    answerRows("KsStuPaperlist", kPapers);
    comeBack();
    EXPECT_EQ(sentNews("KsStuPaperlist"), (std::vector<std::vector<std::string>>{{"umcid=345", "jxbcode=KS21301"}}));
    EXPECT_EQ(papers->jzDetailTableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(backgroundPicture(*papers->jzDetailTableView()), "<none>");
}

TEST_F(QuizTest, NoPapersSayNoDataOnEveryAppearance) {
    // An empty answer is asked again on the next appearance; no answer at all is not.
    answerRows("KsStuPaperlist", {});
    // Both replies are queued before the screen opens and are used in order: the empty one by the
    // first appearance, the missing one by the second.
    answerNothing(kQuizNewsPath);
    auto papers = openPapers();
    comeBack();
    comeBack();
    EXPECT_EQ(requestsTo("KsStuPaperlist"), 2u);
    // Three appearances give three alerts but two requests: the third appearance makes no call and
    // still says that there is no data.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/暂无相关数据", "提示/暂无相关数据", "提示/暂无相关数据"}));
    // The unanswered second call leaves the list unset, although the first call had brought an
    // empty one.
    EXPECT_FALSE(papers->jzqdYzmArray());
}

TEST_F(QuizTest, BackFromAPaperThePapersStayWithoutACall) {
    answerRows("KsStuPaperlist", kPapers);
    auto papers = openPapers();
    answerRows("KsStuSubjectlist", kQuestions);
    ASSERT_TRUE(ui::test::tapText(ui.window(), "第二章 小测"));
    laidOut();
    auto answering = top<VQKtKaoshiDetailController>();
    ASSERT_TRUE(answering);
    EXPECT_EQ(answering->title(), "考试试卷");
    // The paper id is the Kcid of the tapped row, P3102.
    EXPECT_EQ(sentNews("KsStuSubjectlist"), (std::vector<std::vector<std::string>>{{"umcid=345", "paperid=P3102"}}));

    ASSERT_TRUE(ui::test::tapBackButton(nav));
    laidOut();
    // The same object is back on top, not a new screen, so its rows are those of the one earlier
    // fetch.
    EXPECT_EQ(top<VQKtKaoshiPaperController>(), papers);
    EXPECT_EQ(requestsTo("KsStuPaperlist"), 1u);
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "第二章 小测"));
    EXPECT_TRUE(alerts().empty());
}

// ---- answering

TEST_F(QuizTest, ASectionPerQuestionWithItsOptionRows) {
    // A copy, so the shared questions stay as they are. The added question has an empty Extend6
    // and no Extend7, the two ways an option can be lacking.
    auto shorter = kQuestions;
    shorter.push_back({{"Bid", "10"},
                       {"Extend9", "单选题"},
                       {"Extend3", "两个选项"},
                       {"Extend4", "甲"},
                       {"Extend5", "乙"},
                       {"Extend6", ""}});
    auto screen = openPaper(shorter);
    const auto& table = screen->ksDetailTableView();
    EXPECT_TRUE(ui::test::findReachable(ui.window(), "第三章 随堂测验"));
    ASSERT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->numberOfRowsInSection(2), 2);
    // The school sends no option texts for this type; the screen supplies the two rows itself.
    EXPECT_EQ(marks(*screen, 2), (std::vector<std::string>{"正确-", "错误-"}));
    // Numbered from 1, type and stem.
    EXPECT_TRUE(ui::test::findViewWithText(table, "1.(单选题) 栈的插入和删除在哪一端进行？"));
    EXPECT_TRUE(ui::test::findViewWithText(table, "3.(判断题) 队列先进后出。"));
    // An option the question lacks is a row of no height.
    EXPECT_EQ(table->numberOfRowsInSection(3), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 1}).height(), 44);
    // Keeping four rows for a choice question means that a row's index still gives its letter; the
    // empty option and the absent one both shrink to nothing.
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 2}).height(), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 3}).height(), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).height(), 44);
}

TEST_F(QuizTest, TapsMarkTheAnswersOfEachType) {
    auto screen = openPaper();
    // Single choice: B takes the mark from A, and a second tap on B leaves the question without an
    // answer.
    tapOption(*screen, "A. 栈底");
    tapOption(*screen, "B. 栈顶");
    EXPECT_EQ(marks(*screen, 0), (std::vector<std::string>{"A. 栈底-", "B. 栈顶+", "C. 任意位置-", "D. 指定位置-"}));
    tapOption(*screen, "B. 栈顶");
    EXPECT_EQ(marks(*screen, 0), (std::vector<std::string>{"A. 栈底-", "B. 栈顶-", "C. 任意位置-", "D. 指定位置-"}));

    // Multiple choice: D, then D and B, then B alone, as the second tap on D removes it and leaves
    // the other choice in place.
    tapOption(*screen, "D. 线性表");
    tapOption(*screen, "B. 队列");
    tapOption(*screen, "D. 线性表");
    EXPECT_EQ(screen->answerDic().answerFor("8"), "B");
    EXPECT_EQ(marks(*screen, 1), (std::vector<std::string>{"A. 栈-", "B. 队列+", "C. 二叉树-", "D. 线性表-"}));

    tapOption(*screen, "正确");
    tapOption(*screen, "错误");
    EXPECT_EQ(marks(*screen, 2), (std::vector<std::string>{"正确-", "错误+"}));
    EXPECT_EQ(screen->answerDic().answerFor("9"), "错");
    // The mark's colour goes with it.
    EXPECT_EQ(option(*screen, "错误")->titleLabel()->textColor(), pelxThemeGreenColor());
    // The row that lost its mark must also lose the green, or both options would look chosen.
    EXPECT_NE(option(*screen, "正确")->titleLabel()->textColor(), pelxThemeGreenColor());
}

TEST_F(QuizTest, ReusedCellsShowTheMarksOfTheRowTheyNowShow) {
    auto screen = openPaper();
    tapOption(*screen, "C. 任意位置");
    // Scrolled away and back, every option row is filled again from the pool of its
    // question: only the answer is marked.
    const auto& table = screen->ksDetailTableView();
    // The last row of the last question is scrolled to, which moves the first question away, and
    // the reload then has the visible rows filled anew. A mark left on a reused cell would show up
    // here on a wrong option.
    table->scrollToRowAtIndexPath({2, 1}, ui::TableViewScrollPosition::Bottom, false);
    table->layoutIfNeeded();
    table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(marks(*screen, 0), (std::vector<std::string>{"A. 栈底-", "B. 栈顶-", "C. 任意位置+", "D. 指定位置-"}));
}

TEST_F(QuizTest, ACommitSendsTheCodeAndEveryAnswerThenPopsBeforeItsAlert) {
    answerRows("KsStuPaperlist", kPapers);
    // The paper is opened through the paper list, so that a successful commit has that list to pop
    // back to.
    openPapers();
    answerRows("KsStuSubjectlist", kQuestions);
    ASSERT_TRUE(ui::test::tapText(ui.window(), "第三章 随堂测验"));
    laidOut();
    auto screen = top<VQKtKaoshiDetailController>();
    ASSERT_TRUE(screen);
    tapOption(*screen, "B. 栈顶");
    tapOption(*screen, "D. 线性表");
    tapOption(*screen, "A. 栈");
    tapOption(*screen, "错误");

    answerText("KsStuAnswerCommit", "提交成功！答对3题");
    // The spaces are deliberate: the request below shows that the code goes out exactly as typed,
    // without trimming.
    screen->yzmTextField()->setText(" 51 72");
    ASSERT_TRUE(ui::test::tapText(ui.window(), "提交"));
    // The alert comes after the pop: the paper list is on top when it shows.
    std::shared_ptr<ui::ViewController> topWhenAlerted;
    // Runs the loop a little at a time and stops at the first alert, so that the top controller is
    // read at that moment. Settling fully would only show the final state and not the order of pop
    // and alert. If no alert comes within 50 rounds, the check of the alert texts fails.
    for (int i = 0; i < 50 && alerts().empty(); ++i) ui::test::runUntilIdle(1);
    topWhenAlerted = nav->topViewController();
    laidOut();
    // The answers come first, in the order of the questions, and 8 reads "D,A," because D was
    // tapped before A. The fields are compared in order, so a changed order fails too.
    EXPECT_EQ(
        sentNews("KsStuAnswerCommit"),
        (std::vector<std::vector<std::string>>{{"ps=7.B|8.D,A,|9.错|", "umcid=345", "verifycode= 51 72", "id=P3101"}}));
    EXPECT_TRUE(std::dynamic_pointer_cast<VQKtKaoshiPaperController>(topWhenAlerted));
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/提交成功！答对3题"}));
}

TEST_F(QuizTest, SubmitChecksTheCodeFirstThenEveryQuestionInOrder) {
    auto screen = openPaper();
    // No question is answered yet either, but the single alert is about the code, and the field
    // gets the focus for typing it.
    submitWithCode(*screen, "");
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/请输入验证码"}));
    EXPECT_TRUE(screen->yzmTextField()->isFirstResponder());
    clearAlerts();

    // A multiple choice unticked to nothing is unanswered again.
    tapOption(*screen, "B. 栈顶");
    tapOption(*screen, "A. 栈");
    tapOption(*screen, "A. 栈");
    submitWithCode(*screen, "5172");
    // Questions 2 and 3 are both open, and just the first is named, by its place on the paper and
    // not by its id, which is 8.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/您还有第2题没完成～"}));
    EXPECT_EQ(requestsTo("KsStuAnswerCommit"), 0u);
}

TEST_F(QuizTest, AQuestionOfAnotherTypeTogglesItsMarksButIsNeverAnswered) {
    // The true-or-false question comes first and gets an answer, so the question of unknown type
    // is the sole thing left to hold the commit back.
    auto screen = openPaper({kQuestions[2],
                             {{"Bid", "20"},
                              {"Extend9", "填空题"},
                              {"Extend3", "栈又称为____表。"},
                              {"Extend4", "后进先出"},
                              {"Extend5", "先进先出"}}});
    tapOption(*screen, "正确");
    tapOption(*screen, "A. 后进先出");
    // The mark shows on the cell even though QuizAnswers stores nothing for such a type; a visible
    // mark is therefore no proof of an answer.
    EXPECT_EQ(marks(*screen, 1), (std::vector<std::string>{"A. 后进先出+", "B. 先进先出-"}));
    tapOption(*screen, "A. 后进先出");
    EXPECT_EQ(marks(*screen, 1), (std::vector<std::string>{"A. 后进先出-", "B. 先进先出-"}));
    submitWithCode(*screen, "5172");
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/您还有第2题没完成～"}));
    EXPECT_EQ(requestsTo("KsStuAnswerCommit"), 0u);
}

TEST_F(QuizTest, ACommitRefusedOrUnansweredKeepsTheScreenAndItsAnswers) {
    auto screen = openPaper();
    tapOption(*screen, "A. 栈底");
    tapOption(*screen, "C. 二叉树");
    tapOption(*screen, "正确");
    answerText("KsStuAnswerCommit", "验证码错误，提交失败");
    submitWithCode(*screen, "1234");
    answerNothing(kQuizNewsPath);
    submitWithCode(*screen, "1234");
    // The first alert repeats the school's text; the commit without a reply gives an alert with no
    // text after its title.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/验证码错误，提交失败", "提示/"}));
    EXPECT_EQ(top<VQKtKaoshiDetailController>(), screen);
    EXPECT_EQ(sentNews("KsStuAnswerCommit").size(), 2u);
    EXPECT_EQ(screen->yzmTextField()->text(), "1234");
    // The answers outlive both failures, so the user can correct the code and submit again without
    // choosing anew.
    EXPECT_EQ(screen->answerDic().answerFor("8"), "C");
}

TEST_F(QuizTest, TheQuestionsFollowEveryFetchThatBringsThem) {
    auto screen = openPaper();
    tapOption(*screen, "B. 栈顶");
    // No answer: the questions shown stay, and so do the answers.
    answerNothing(kQuizNewsPath);
    // Unlike the lessons and the papers, this screen asks again on appearing although it already
    // has rows.
    comeBack();
    EXPECT_EQ(screen->ksDetailTableView()->numberOfSections(), 3);
    // A shorter list: the table holds no section beyond it.
    answerRows("KsStuSubjectlist", {kQuestions[0]});
    comeBack();
    EXPECT_EQ(screen->ksqdYzmArray().size(), 1u);
    EXPECT_EQ(screen->ksDetailTableView()->numberOfSections(), 1);
    // The mark on question 7 survives the new list because answers go by question id.
    EXPECT_EQ(marks(*screen, 0), (std::vector<std::string>{"A. 栈底-", "B. 栈顶+", "C. 任意位置-", "D. 指定位置-"}));
    answerText("KsStuAnswerCommit", "提交成功");
    submitWithCode(*screen, "5172");
    // The sheet covers the questions now listed: 8 and 9 are gone, so they neither block the
    // commit nor appear in it.
    EXPECT_EQ(sentNews("KsStuAnswerCommit").at(0).at(0), "ps=7.B|");
}

TEST_F(QuizTest, APaperWithoutQuestionsSendsNothing) {
    auto screen = openPaper({});
    EXPECT_EQ(screen->ksDetailTableView()->numberOfSections(), 0);
    // The code is filled in, so the missing questions alone stop the commit, and they do so
    // without an alert.
    submitWithCode(*screen, "5172");
    EXPECT_EQ(requestsTo("KsStuAnswerCommit"), 0u);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(QuizTest, AScreenClosedWhileItsCommitWaitsPopsNothingElse) {
    answerRows("KsStuPaperlist", kPapers);
    auto papers = openPapers();
    answerRows("KsStuSubjectlist", {kQuestions[2]});
    ASSERT_TRUE(ui::test::tapText(ui.window(), "第三章 随堂测验"));
    laidOut();
    auto screen = top<VQKtKaoshiDetailController>();
    ASSERT_TRUE(screen);
    tapOption(*screen, "正确");
    // The delay leaves time to close the screen after the commit has reached the server and before
    // its answer comes back.
    server.enqueueFor(kQuizNewsPath, academictest::textAnswer("KsStuAnswerCommit", "提交成功").delay(0.3));
    // Taken once the earlier calls are done, so the next rise in the count is the commit itself.
    const std::size_t before = server.requestCount();
    bool poppedWhileWaiting = false;
    // Puts itself back on the main queue until the server has the commit, then pops the screen in
    // the middle of the wait. It captures the test's locals by reference, so it has to finish
    // before the test returns.
    std::function<void()> poll = [&] {
        if (server.requestCount() == before) {
            fnd::mainQueue().async([&] { poll(); });
            return;
        }
        nav->popViewControllerAnimated(false);
        poppedWhileWaiting = true;
    };
    // Queued ahead of the submit, because submitWithCode runs the main queue until the call is
    // done and there is no chance to pop the screen after it returns in time.
    fnd::mainQueue().async([&] { poll(); });
    std::weak_ptr<VQKtKaoshiDetailController> gone = screen;
    submitWithCode(*screen, "5172");
    EXPECT_TRUE(poppedWhileWaiting);
    // The test's own reference has to go before the weak one can tell whether anything else still
    // holds the closed screen.
    screen.reset();
    laidOut();
    EXPECT_EQ(nav->topViewController(), papers);
    // The plain root and the paper list. A second pop on success would have taken the list away
    // and left one.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(gone.expired());
    // The outcome is still announced, although the screen that asked for it is closed.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"提示/提交成功"}));
}

// How the answering screen looks with a few answers chosen, every picture it names found.
TEST_F(QuizTest, TheAnsweringScreenLooksAsItShould) {
    auto screen = openPaper();
    tapOption(*screen, "B. 栈顶");
    tapOption(*screen, "D. 线性表");
    tapOption(*screen, "A. 栈");
    // Tapping options leaves the table scrolled, so it is put back to the top to match the
    // reference picture.
    screen->ksDetailTableView()->setContentOffset({0, 0});
    laidOut();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    // The streamed part is evaluated just when the check fails, so begin() is not dereferenced on
    // an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/quiz-answering.png", "quiz-answering"));
}

}  // namespace
