// The course and project list: its two scenes, the selection rules of each mode, the
// submitted text, pages, the connection flags that gate a pull and a load-more, and the
// offline picture, against the fake school.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "AcademicTestSupport.h"
#include "app/AppAlerts.h"
#include "app/CommonTableOpening.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/SelectionRecords.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "screens/academic/AcademicScreens.h"
#include "screens/academic/Course2TableViewCell.h"
#include "screens/academic/CourseTableViewController.h"
#include "support/render/ImageCompare.h"
#include "support/soap/OperationTable.h"

namespace {

using academictest::AcademicTest;
using List = CourseTableViewController;
using Mode = List::Mode;
using Fields = std::vector<std::string>;

const std::string kProjectPath = "/bm/PELXBmService.asmx";

// What the generic list screen was handed; it stands in for the real one.
class StandInList : public ui::ViewController, public CommonTableOpening {
public:
    void setIdentifier(const std::string& identifier) override { shownList = identifier; }
    std::string shownList;
};

struct Project {
    std::string lid, lname, describe;
};

std::string projectRows(const std::vector<Project>& projects) {
    std::string xml;
    for (const auto& p : projects) {
        xml += "<Prog>";
        if (!p.lname.empty()) xml += "<lname>" + p.lname + "</lname>";
        if (!p.lid.empty()) xml += "<lid>" + p.lid + "</lid>";
        if (!p.describe.empty()) xml += "<describe>" + p.describe + "</describe>";
        xml += "<ch>30</ch><type>1</type><xktype>0</xktype></Prog>";
    }
    return xml;
}

std::vector<Project> numbered(int count, int from = 1) {
    std::vector<Project> out;
    for (int i = from; i < from + count; ++i)
        out.push_back({"L" + std::to_string(i), "项目" + std::to_string(i), "说明"});
    return out;
}

class CourseListTest : public AcademicTest {
protected:
    void SetUp() override {
        AcademicTest::SetUp();
        facade->setPELXBmServiceUrl(server.url(kProjectPath));
        ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kCommonTable,
                                      [] { return std::make_shared<StandInList>(); });
        academic::registerScreens();
    }

    // The school's next page; late: after that many seconds.
    void answerProjects(const std::vector<Project>& projects, double late = 0) {
        server.enqueueFor(kProjectPath, testsupport::Answer::ok(
                                            testsupport::soapAnswer(soap::SoapVersion::Soap12, "studentBMView",
                                                                    "<studentBMViewResult>" + projectRows(projects) +
                                                                        "</studentBMViewResult>"),
                                            facadetest::kSoap12Type)
                                            .delay(late));
    }
    void answerRegistration(bool taken) {
        server.enqueueFor(
            kProjectPath,
            taken ? testsupport::Answer::ok(testsupport::soapAnswer(soap::SoapVersion::Soap12, "studentBMDO", ""),
                                            facadetest::kSoap12Type)
                  : testsupport::Answer::withStatus(500));
    }

    // The scene of the mode, shown as the root of a navigation stack.
    std::shared_ptr<List> open(const char* scene) {
        auto screen = std::dynamic_pointer_cast<List>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(scene));
        EXPECT_TRUE(screen);
        return show(screen);
    }

    // The fields of each project request of the operation, in order.
    std::vector<Fields> projectRequests(const std::string& operation) const {
        std::vector<Fields> out;
        for (const auto& r : server.requests()) {
            auto op = facadetest::sentOperation(r.body, "PELXBmService");
            if (op.name != operation) continue;
            for (auto& f : op.fields) f = academictest::unescaped(f);
            out.push_back(op.fields);
        }
        return out;
    }

    // Scrolls to the foot of the list and taps the footer; the page it asks for comes.
    static void tapFooter(List& l) {
        tapFooterWithoutWaiting(l);
        settle();
    }
    static void tapFooterWithoutWaiting(List& l) {
        auto table = l.tableView();
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->bounds().height())});
        EXPECT_TRUE(ui::test::tap(l.loadMoreButton()));
    }
    // A pull from the top of the list.
    static void pull(List& l) {
        l.tableView()->setContentOffset({0, 0});
        ui::test::pullDown(l.tableView(), 80);
    }
    static std::string footer(const List& l) { return l.loadMoreButton()->currentTitle(); }
    static std::vector<std::string> names(const List& l) {
        std::vector<std::string> out;
        for (const auto& row : l.contents()) out.push_back(row.name);
        return out;
    }
    static std::string notice(List& l) {
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(l.view()))
            if (hud->mode() == ui::ProgressHUDMode::Text && hud->isShowing()) return hud->labelText();
        return "";
    }
};

// ---- the rules and the submitted text

CourseChoice course(std::int64_t group) { return {"课", "", group, 0, "", ""}; }
CourseChoice project(std::int64_t link) { return {"项目", "", 0, link, "", ""}; }

TEST(CourseListRulesTest, EachModeRefusesTheTapsItsRulesForbid) {
    const std::string limit = "超出此类型课程最大可选数！取消同类型其它课程后才可继续选择此课程。";
    const std::string taken = "该类型的科目已经选过！";
    const std::string keepsAttached = "该报名项目有关联的附属项目,请先退报附属项目后再退报该项目。";
    const std::string needsMain = "该报名项目有关联的主项目,请先报名主项目后再报该项目。";
    struct Case {
        const char* what;
        Mode mode;
        std::vector<CourseChoice> rows;
        std::vector<bool> ticked;
        std::size_t tapped;
        std::string refusal;  // "" allowed
    };
    const Case cases[] = {
        {"a type of 2 with two of it ticked",
         Mode::Courses,
         {course(2), course(2), course(2)},
         {true, true, false},
         2,
         limit},
        {"a type of 2 with one of it ticked",
         Mode::Courses,
         {course(2), course(2), course(3)},
         {true, false, false},
         1,
         ""},
        {"other types do not count", Mode::Courses, {course(1), course(2), course(1)}, {false, true, false}, 0, ""},
        {"a type of 1 with one ticked", Mode::Courses, {course(1), course(1)}, {true, false}, 1, limit},
        {"a type already chosen", Mode::Courses, {course(-1)}, {false}, 0, taken},
        {"no type", Mode::Courses, {course(0), course(0)}, {true, false}, 1, ""},
        {"unticking is always allowed", Mode::Courses, {course(1), course(1), course(-1)}, {true, true, true}, 1, ""},
        {"an attached one while its main is unticked",
         Mode::Projects,
         {project(3), project(-3)},
         {false, false},
         1,
         needsMain},
        {"an attached one once its main is ticked", Mode::Projects, {project(3), project(-3)}, {true, false}, 1, ""},
        {"a main one while its attached one is ticked",
         Mode::Projects,
         {project(3), project(-3)},
         {true, true},
         0,
         keepsAttached},
        {"a main one once its attached one is unticked",
         Mode::Projects,
         {project(3), project(-3)},
         {true, false},
         0,
         ""},
        {"an attached one without its main in the list",
         Mode::Projects,
         {project(-4), project(3)},
         {false, false},
         0,
         ""},
        {"another main's attached one does not count", Mode::Projects, {project(3), project(-2)}, {true, true}, 0, ""},
        {"course limits do not hold for projects", Mode::Projects, {course(1), course(1)}, {true, false}, 1, ""},
        {"project links do not hold for courses", Mode::Courses, {project(3), project(-3)}, {false, false}, 1, ""},
        {"no mode has no rules", Mode::Other, {course(-1)}, {false}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto refusal = List::refusalOf(c.mode, c.rows, c.ticked, c.tapped);
        EXPECT_EQ(refusal ? refusal->message : "", c.refusal) << c.what;
        if (refusal) {
            EXPECT_STREQ(refusal->title, c.mode == Mode::Courses ? "选课错误" : "报名错误") << c.what;
        }
    }
}

TEST(CourseListRulesTest, CourseValuesAreReadAsTheIntegersTheyBeginWith) {
    const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
        {"2", 2}, {"  3门", 3}, {"-1", -1}, {"+4", 4}, {"abc", 0}, {"", 0}, {std::nullopt, 0}, {"1.9", 1},
    };
    for (const auto& [text, value] : cases) {
        ElectiveCourse row;
        row.xkkh = text;
        row.txkg = text;
        const auto read = CourseChoice::ofCourse(row);
        EXPECT_EQ(read.group, value) << text.value_or("<none>");
        EXPECT_EQ(read.link, value) << text.value_or("<none>");
        EXPECT_EQ(read.linkText, text.value_or("")) << "sent as the school wrote it";
    }
}

TEST(CourseListRulesTest, ASubmissionNamesTheTickedRowsInOrder) {
    std::vector<CourseChoice> rows = {
        {"甲", "", 1, 0, "1", "必修"}, {"乙", "", 1, 0, "2", "选修"}, {"丙", "", 0, 0, "", "任选"}};
    std::vector<bool> ticked = {true, false, true};
    // Courses: "kcxz:txkg" and a backslash each; the ticks are spent.
    EXPECT_EQ(List::submitText(Mode::Courses, rows, ticked), "必修:1\\任选:\\");
    EXPECT_EQ(ticked, (std::vector<bool>{false, false, false}));
    // Projects: the entry and "/" each; the ticks stay.
    ticked = {false, true, true};
    EXPECT_EQ(List::submitText(Mode::Projects, rows, ticked), "选修/任选/");
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(List::submitText(Mode::Other, rows, ticked), "");
}

// ---- course mode: no school offers a lesson list

TEST_F(CourseListTest, CourseModeSaysThereIsNothingToChooseAndOpensTheChosenCourses) {
    auto l = open(List::kCourseScene);
    EXPECT_EQ(l->identifier(), "courseSelect");
    EXPECT_TRUE(l->contents().empty());
    EXPECT_EQ(l->rightButton()->title(), "查看已选");
    // No school offers a lesson list: its answer is an empty last page, so the list says so
    // and offers no retry.
    EXPECT_EQ(notice(*l), "现阶段没有选课");
    EXPECT_NE(footer(*l), "加载失败，点击重试");
    ui::test::advance(1.9);
    EXPECT_EQ(notice(*l), "现阶段没有选课");
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(notice(*l), "");
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(l->view()));  // the loading overlay is gone too

    ASSERT_TRUE(ui::test::tapRightBarButton(l));
    settle();
    auto chosen = top<StandInList>();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->shownList, "courseSelect");
    EXPECT_EQ(chosen->title(), "已选课程");
    EXPECT_EQ(lastAlert(), "<none>");
    EXPECT_EQ(server.requestCount(), 0u);  // neither the list nor the submission reach the school
}

// ---- project mode

TEST_F(CourseListTest, ProjectRowsShowTheirNameAndDescriptionAndTicksTurnTheButton) {
    answerProjects({{"L1", "数学建模竞赛", "三人一队"}, {"L2", "科技文化节志愿者", ""}, {"", "编号待定的项目", "x"}});
    auto l = open(List::kProjectScene);
    EXPECT_EQ(projectRequests("studentBMView"), (std::vector<Fields>{{"mcid=345", "pagenow=1"}}));
    EXPECT_EQ(names(*l), (std::vector<std::string>{"数学建模竞赛", "科技文化节志愿者", "编号待定的项目"}));
    EXPECT_EQ(l->contents()[1].outline, "");
    EXPECT_EQ(l->contents()[2].entry, "");
    EXPECT_EQ(notice(*l), "");
    EXPECT_TRUE(l->ended());  // fewer than ten: no second page
    auto cell = std::dynamic_pointer_cast<CourseSelectionCell>(l->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->courseName()->text(), "数学建模竞赛");
    EXPECT_EQ(cell->courseDescription()->text(), "三人一队");

    EXPECT_EQ(l->rightButton()->title(), "查看报名");
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 1}));
    EXPECT_EQ(l->lineSelected(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(l->rightButton()->title(), "提交报名");
    cell = std::dynamic_pointer_cast<CourseSelectionCell>(l->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_TRUE(cell->isTicked());
    EXPECT_FALSE(cell->isSelected());  // never the platform's highlight
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 1}));
    EXPECT_EQ(l->rightButton()->title(), "查看报名");
    // A project without its id cannot be ticked: it would go out as an empty entry.
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 2}));
    EXPECT_EQ(l->lineSelected(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(l->rightButton()->title(), "查看报名");
    EXPECT_EQ(lastAlert(), "<none>");
}

TEST_F(CourseListTest, ASubmissionSendsTheTickedProjectsThenOpensTheRegisteredOnes) {
    answerProjects(numbered(3));
    auto l = open(List::kProjectScene);
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 2}));
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 0}));
    answerRegistration(true);
    ASSERT_TRUE(ui::test::tapRightBarButton(l));
    settle();
    EXPECT_EQ(projectRequests("studentBMDO"), (std::vector<Fields>{{"mcid=345", "lBox=L1/L3/"}}));
    EXPECT_EQ(lastAlert(), "<none>");
    auto registered = top<StandInList>();
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->shownList, "progectSelect");
    EXPECT_EQ(registered->title(), "已报名项目");
    EXPECT_EQ(l->lineSelected(), (std::vector<bool>{true, false, true}));

    // Refused: said before the registered projects show what the school holds.
    answerProjects(numbered(3));  // coming back loads the first page again: ticks cleared
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(l->lineSelected(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(l->rightButton()->title(), "查看报名");
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 1}));
    answerRegistration(false);
    ASSERT_TRUE(ui::test::tapRightBarButton(l));
    settle();
    EXPECT_EQ(projectRequests("studentBMDO").back(), (Fields{"mcid=345", "lBox=L2/"}));
    EXPECT_EQ(lastAlert(), "提示/提交失败！");
    EXPECT_TRUE(top<StandInList>());
}

TEST_F(CourseListTest, AFirstPageOfTenHasASecondAndAnEmptyPageEndsTheList) {
    struct Case {
        int firstPage;
        bool ended;
    };
    for (const Case c : {Case{9, true}, Case{10, false}, Case{0, true}}) {
        server.clearRequests();
        answerProjects(numbered(c.firstPage));
        auto l = open(List::kProjectScene);
        EXPECT_EQ(l->ended(), c.ended) << c.firstPage;
        EXPECT_EQ(footer(*l), "上拉查看更多...");  // an appearance offers more; a tap finds the end
        EXPECT_EQ(notice(*l), c.firstPage ? "" : "近期无可选项目");
        if (c.ended) {
            // The last page has come: a load-more asks nothing.
            ui::test::advance(2.0);
            tapFooter(*l);
            EXPECT_EQ(footer(*l), "无更多数据...");
            EXPECT_EQ(projectRequests("studentBMView").size(), 1u);
        }
    }

    server.clearRequests();
    answerProjects(numbered(10));
    auto l = open(List::kProjectScene);
    EXPECT_EQ(l->page(), 2);
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 9}));
    answerProjects(numbered(4, 11));
    tapFooterWithoutWaiting(*l);
    EXPECT_EQ(footer(*l), "加载中...");
    EXPECT_TRUE(l->loadMoreIndicator()->isAnimating());
    settle();
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=2"}));
    EXPECT_EQ(l->contents().size(), 14u);
    EXPECT_EQ(l->contents()[13].entry, "L14");
    EXPECT_EQ(l->lineSelected().size(), 14u);  // a tick per row, the earlier ones kept
    EXPECT_TRUE(l->lineSelected()[9]);
    EXPECT_EQ(l->page(), 3);
    EXPECT_EQ(footer(*l), "上拉查看更多...");
    EXPECT_FALSE(l->isLoading());
    EXPECT_FALSE(l->loadMoreIndicator()->isAnimating());
    // No answer: the footer says so, the list goes on, and the next tap asks for the same page.
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    tapFooter(*l);
    EXPECT_EQ(l->page(), 3);
    EXPECT_FALSE(l->ended());
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    EXPECT_EQ(l->contents().size(), 14u);
    answerProjects(numbered(2, 15));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=3"}));
    EXPECT_EQ(l->contents().size(), 16u);
    EXPECT_EQ(footer(*l), "上拉查看更多...");
    // An empty page: nothing added, and the list ends there.
    answerProjects({});
    tapFooter(*l);
    EXPECT_EQ(l->contents().size(), 16u);
    EXPECT_EQ(footer(*l), "无更多数据...");
    EXPECT_TRUE(l->ended());
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").size(), 5u);
    EXPECT_EQ(lastAlert(), "<none>");
}

TEST_F(CourseListTest, AFooterTapWhileAPageIsOnItsWayIsIgnored) {
    answerProjects(numbered(10));
    auto l = open(List::kProjectScene);
    answerProjects(numbered(3, 11), 0.3);
    answerProjects(numbered(3, 14));
    // The answer comes late; the footer is tapped again meanwhile.
    tapFooterWithoutWaiting(*l);
    EXPECT_TRUE(l->isLoading());
    tapFooterWithoutWaiting(*l);
    settle();
    EXPECT_EQ(projectRequests("studentBMView").size(), 2u);
    EXPECT_EQ(l->contents().size(), 13u);
    EXPECT_EQ(l->page(), 3);
    EXPECT_FALSE(l->isLoading());
}

// A first page that fails as the list appears, or as it appears again, keeps the rows
// shown and says nothing of what the school holds; the footer says so, also after the end,
// and asks for page 1 again.
TEST_F(CourseListTest, AFailedFirstPageKeepsWhatIsShownAndTheFooterAsksForItAgain) {
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    auto l = open(List::kProjectScene);
    EXPECT_TRUE(l->contents().empty());
    EXPECT_EQ(notice(*l), "");
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(l->view()) &&
                 ui::ProgressHUD::HUDForView(l->view())->mode() != ui::ProgressHUDMode::Text);
    EXPECT_FALSE(l->ended());
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    ui::test::advance(2.0);  // the notice goes
    answerProjects(numbered(10));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView"),
              (std::vector<Fields>{{"mcid=345", "pagenow=1"}, {"mcid=345", "pagenow=1"}}));
    EXPECT_EQ(l->contents().size(), 10u);
    answerProjects(numbered(10, 11));
    tapFooter(*l);
    ASSERT_EQ(l->contents().size(), 20u);
    EXPECT_EQ(l->page(), 3);

    // Back from another screen, the first page fails: the twenty rows stay, and the footer
    // asks for page 1 again, whose rows take their place.
    const auto failAsItAppearsAgain = [&] {
        server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
        nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
        nav->popViewControllerAnimated(false);
        settle();
    };
    failAsItAppearsAgain();
    EXPECT_EQ(projectRequests("studentBMView").size(), 4u);
    EXPECT_EQ(l->contents().size(), 20u);
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    answerProjects(numbered(3, 31));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=1"}));
    EXPECT_EQ(names(*l), (std::vector<std::string>{"项目31", "项目32", "项目33"}));
    EXPECT_TRUE(l->ended());  // a short first page
    EXPECT_EQ(footer(*l), "无更多数据...");

    // The list has ended: a failed first page still says so, and is asked for again.
    failAsItAppearsAgain();
    EXPECT_EQ(l->contents().size(), 3u);
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    answerProjects(numbered(10, 41));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").size(), 7u);
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=1"}));
    EXPECT_EQ(l->contents().size(), 10u);
    EXPECT_EQ(l->page(), 2);
    EXPECT_EQ(footer(*l), "上拉查看更多...");
}

// The empty list that answers the footer's retry of a failed appearance is told as the
// appearance would have told it; a pull's empty answer stays silent.
TEST_F(CourseListTest, AnEmptyListAnsweringTheRetryOfAFailedAppearanceSaysSo) {
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    auto l = open(List::kProjectScene);
    EXPECT_EQ(notice(*l), "");
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    // Failed once more: still nothing said of what the school holds.
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    tapFooter(*l);
    EXPECT_EQ(notice(*l), "");
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    answerProjects({});
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").size(), 3u);
    EXPECT_EQ(notice(*l), "近期无可选项目");
    EXPECT_EQ(footer(*l), "无更多数据...");
    ui::test::advance(2.0);
    EXPECT_EQ(notice(*l), "");

    // A pull after a failed appearance asks for itself: its empty answer says nothing.
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    answerProjects({});
    pull(*l);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(projectRequests("studentBMView").size(), 5u);
    EXPECT_EQ(notice(*l), "");
}

TEST_F(CourseListTest, APullDuringALoadMoreDropsTheLatePage) {
    answerProjects(numbered(10));
    auto l = open(List::kProjectScene);
    server.clearRequests();
    answerProjects(numbered(10, 11), 0.3);
    tapFooterWithoutWaiting(*l);
    ASSERT_TRUE(server.waitForRequests(1));
    answerProjects(numbered(3, 31));
    pull(*l);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(projectRequests("studentBMView").size(), 2u);
    EXPECT_EQ(names(*l), (std::vector<std::string>{"项目31", "项目32", "项目33"}));
    EXPECT_EQ(l->page(), 2);
    EXPECT_FALSE(l->isLoading());
    EXPECT_FALSE(l->isReloading());
}

TEST_F(CourseListTest, PullsAndLoadMoreNeedTheNetworkAndTheChatConnection) {
    answerProjects(numbered(10));
    auto l = open(List::kProjectScene);
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 0}));
    server.clearRequests();

    // Chat down: nothing asked; a pull ends at once, and it and a load-more keep the page
    // after the rows shown.
    chat->connected = false;
    pull(*l);
    EXPECT_TRUE(l->isReloading());
    ui::test::advance(0.1);
    EXPECT_FALSE(l->isReloading());
    EXPECT_EQ(l->page(), 2);
    tapFooter(*l);
    EXPECT_EQ(footer(*l), "上拉查看更多...");
    EXPECT_EQ(l->page(), 2);
    EXPECT_EQ(server.requestCount(), 0u);

    // Offline: the banner; a pull closes 1.2 s later; a load-more keeps its page.
    chat->connected = true;
    app->setIsNetConnected(false);
    pull(*l);
    EXPECT_TRUE(ui::test::findViewWithTag(l->view(), AppAlerts::kNoNetworkBannerTag));
    ui::test::advance(1.1);
    EXPECT_TRUE(l->isReloading());
    ui::test::advance(0.1);
    EXPECT_FALSE(l->isReloading());
    tapFooter(*l);
    EXPECT_EQ(footer(*l), "上拉查看更多...");
    EXPECT_EQ(l->page(), 2);
    EXPECT_EQ(server.requestCount(), 0u);

    // Both up: the pull asks for page 1 0.1 s later and replaces the rows and their ticks.
    app->setIsNetConnected(true);
    answerProjects(numbered(2, 21));
    pull(*l);
    ui::test::advance(0.09);
    EXPECT_EQ(server.requestCount(), 0u);
    ui::test::advance(0.01);
    settle();
    EXPECT_EQ(projectRequests("studentBMView"), (std::vector<Fields>{{"mcid=345", "pagenow=1"}}));
    EXPECT_EQ(names(*l), (std::vector<std::string>{"项目21", "项目22"}));
    EXPECT_EQ(l->lineSelected(), (std::vector<bool>{false, false}));
    EXPECT_EQ(l->page(), 2);
    EXPECT_FALSE(l->isReloading());
    // A pull that brings nothing keeps the rows, and the footer asks for its page again.
    server.enqueueFor(kProjectPath, testsupport::Answer::withStatus(500));
    pull(*l);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(l->contents().size(), 2u);
    EXPECT_EQ(l->page(), 2);
    EXPECT_FALSE(l->isReloading());
    EXPECT_EQ(footer(*l), "加载失败，点击重试");
    answerProjects(numbered(1, 23));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=1"}));
    EXPECT_EQ(names(*l), (std::vector<std::string>{"项目23"}));
    answerProjects(numbered(1, 24));
    tapFooter(*l);
    EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=2"}));
    EXPECT_EQ(names(*l), (std::vector<std::string>{"项目23", "项目24"}));
}

TEST_F(CourseListTest, LoadMoreAsksForThePageAfterTheRowsShownWhateverKeptThem) {
    struct Case {
        const char* what;
        std::function<void(List&)> keepRows;
    };
    const Case cases[] = {
        {"an offline appearance",
         [this](List&) {
             app->setIsNetConnected(false);
             nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
             nav->popViewControllerAnimated(false);
             settle();
             app->setIsNetConnected(true);
         }},
        {"a pull while the chat connection is down",
         [this](List& l) {
             chat->connected = false;
             pull(l);
             ui::test::advance(0.1);
             chat->connected = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        answerProjects(numbered(10));
        auto l = open(List::kProjectScene);
        answerProjects(numbered(10, 11));
        tapFooter(*l);
        ASSERT_EQ(l->contents().size(), 20u);
        c.keepRows(*l);
        ASSERT_EQ(l->contents().size(), 20u);
        EXPECT_EQ(l->page(), 3);
        answerProjects(numbered(3, 21));
        tapFooter(*l);
        EXPECT_EQ(projectRequests("studentBMView").back(), (Fields{"mcid=345", "pagenow=3"}));
        const auto shown = names(*l);
        EXPECT_EQ(shown.size(), 23u);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "a page shown twice";
    }
}

TEST_F(CourseListTest, OfflineWithNoRowsThePictureShowsUntilTheNetworkIsBack) {
    app->setIsNetConnected(false);
    auto l = open(List::kProjectScene);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(notice(*l), "近期无可选项目");
    auto table = l->tableView();
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(table->viewWithTag(List::kOfflineTag));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->image());
    const ui::Size size = picture->image()->size();
    EXPECT_DOUBLE_EQ(picture->alpha(), 0.5);
    EXPECT_EQ(picture->frame(), (ui::Rect{(table->frame().width() - size.width) * 0.5,
                                          (table->frame().height() - size.height) * 0.25, size.width, size.height}));
    table->reloadData();  // asked again: still one
    int pictures = 0;
    for (const auto& v : table->subviews()) pictures += v->tag() == List::kOfflineTag;
    EXPECT_EQ(pictures, 1);

    app->setIsNetConnected(true);
    table->reloadData();
    EXPECT_FALSE(table->viewWithTag(List::kOfflineTag));
}

TEST_F(CourseListTest, TheProjectListsLook) {
    answerProjects(
        {{"L1", "全国大学生数学建模竞赛（本科组，三人一队，含校内集训与两轮选拔）", "九月比赛，报名后参加校内集训"},
         {"L2", "校园科技文化节志愿者", ""},
         {"L3", "ACM程序设计竞赛校队选拔", "校内选拔赛，前十二名入选校队"}});
    auto l = open(List::kProjectScene);
    l->setTitle("项目报名");
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 0}));
    ASSERT_TRUE(ui::test::tapRow(l->tableView(), {0, 2}));
    settle();
    // Each row as high as its wrapped texts; a row without a description only its name.
    const auto height = [&](int row) { return *l->tableViewHeightForRowAtIndexPath(*l->tableView(), {0, row}); };
    EXPECT_GT(height(0), height(2));
    EXPECT_LT(height(1), height(2));
    ui.window()->layoutIfNeeded();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_EQ(missing, std::set<std::string>());
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/project-list.png", "project-list"));
}

// ---- the course card

struct ClickRecorder : Course2TableViewCellDelegate {
    void selectButtonClick(bool selected, std::int32_t cellId) override { clicks.emplace_back(selected, cellId); }
    std::vector<std::pair<bool, std::int32_t>> clicks;
};

TEST(CourseCardTest, TheButtonShowsTheTickAndACourseInTheListIsGreyed) {
    auto cell = std::make_shared<Course2TableViewCell>(ui::TableViewCellStyle::Default, "card");
    cell->setFrame({0, 0, 320, Course2TableViewCell::kHeight});
    cell->courseName = "高等数学";
    cell->courseBeiZhu = "周三晚";
    auto recorder = std::make_shared<ClickRecorder>();
    cell->delegate = recorder;
    cell->cellId = 7;
    cell->setIsSelected(true);
    EXPECT_EQ(cell->courseNameLabel()->text(), "高等数学");
    EXPECT_EQ(cell->beizhuLabel()->text(), "周三晚");
    EXPECT_TRUE(cell->isInCourseList);
    EXPECT_TRUE(cell->selectButton()->isSelected());
    EXPECT_FALSE(cell->grayView()->superview());

    // The button takes no touch: only its action flips it.
    EXPECT_FALSE(cell->selectButton()->isUserInteractionEnabled());
    cell->selectBtnClicked();
    EXPECT_FALSE(cell->selectButton()->isSelected());
    EXPECT_EQ(recorder->clicks, (std::vector<std::pair<bool, std::int32_t>>{{false, 7}}));

    // A course already chosen: ticked in both states, under the grey veil.
    cell->isCourseSelected = true;
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->selectButton()->imageForState(ui::ControlStateNormal),
              cell->selectButton()->imageForState(ui::ControlStateSelected));
    EXPECT_EQ(cell->grayView()->superview(), cell->contentView());
    cell->setIsShowBtn(false);
    EXPECT_TRUE(cell->selectButton()->isHidden());
    cell->setIsShowBtn(true);
    EXPECT_FALSE(cell->selectButton()->isHidden());
}

}  // namespace
