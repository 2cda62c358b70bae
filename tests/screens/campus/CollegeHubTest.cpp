// The services hub: which items it shows for the deferral flag, what each tap records and
// opens (stand-in scenes stand for the screens, so every item is checked alone), a screen
// nobody registered, the page indicator, the evaluation jump, and the picture.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CommonTableOpening.h"
#include "app/NearbySearchOpening.h"
#include "common/Notifications.h"
#include "platform/foundation/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "screens/campus/QOVCollegeViewController.h"
#include "support/app/ShellTestSupport.h"
#include "support/render/ImageCompare.h"

namespace {

// A screen standing for whatever the hub opens: it remembers its scene and what it was handed.
class StandIn : public ui::ViewController, public CommonTableOpening, public NearbySearchOpening {
public:
    explicit StandIn(std::string scene) : scene(std::move(scene)) {}
    void setIdentifier(const std::string& identifier) override { list = identifier; }
    void setSearchTitle(std::string title) override { category = std::move(title); }
    std::string scene, list, category;
};

// Every item as the hub is meant to show it: its place with and without the deferral item
// (-1: absent), title, scene, the pushed screen's title and what it is handed.
struct Expected {
    int on, off;
    const char* title;
    const char* scene;
    const char* screenTitle;
    const char* list;
    const char* category;
};
const Expected kItems[] = {
    {0, 0, "教学评测", "JXPJ", "教学评价", "", ""},
    {1, 1, "学习状态", "commonTable", "学习状态", "stutyState", ""},
    {2, 2, "课堂点名", "KTDM", "课堂点名", "", ""},
    {3, 3, "我的成绩", "MarkViewController", "成绩单", "", ""},
    {4, 4, "自习教室", "ClassroomTableViewController", "自习教室", "", ""},
    {5, 5, "课堂考试", "KTKS", "课堂考试", "", ""},
    {6, 6, "下学期课", "commonTable", "下学期课", "nextTeamLesson", ""},
    {7, 7, "学校电话", "commonTable", "学校电话", "schoolTelphone", ""},
    {8, 8, "讲座签到", "JZQD", "讲座签到", "", ""},
    {9, 9, "空中选课", "KZXK", "空中选课", "", ""},
    {10, 10, "重修报名", "CXBM", "重修报名", "", ""},
    {11, 11, "考级报名", "KJBM", "考级报名", "", ""},
    {12, -1, "缓考申请", "HK", "缓考查询", "", ""},
    {13, 12, "我在哪", "MyPosition", "我在哪", "", ""},
    {14, 13, "去学校", "MySchool", "去学校", "", ""},
    {15, 14, "公交线路", "MyBus", "公交路线", "", ""},
    {16, 15, "周边美食", "NearbySearch", "", "", "美食"},
    {17, 16, "周边购物", "NearbySearch", "", "", "购物"},
    {18, 17, "周边休闲", "NearbySearch", "", "", "休闲"},
};

class CollegeHubTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        for (const Expected& item : kItems) registerStandIn(item.scene);
    }

    static void registerStandIn(const std::string& scene) {
        ui::Storyboard::registerScene(scenes::kStoryboard, scene, [scene] { return std::make_shared<StandIn>(scene); });
    }

    // The hub as the root of its tab, beside a second tab.
    void show(std::optional<std::string> hksq) {
        facade->setHksq(std::move(hksq));
        hub = std::make_shared<QOVCollegeViewController>();
        hub->awakeFromNib();
        nav = std::make_shared<ui::NavigationController>(hub);
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({std::make_shared<ui::ViewController>(), nav});
        tabs->setSelectedIndex(1);
        ui.show(tabs);
        ui::test::runUntilIdle();
    }

    std::shared_ptr<ui::GridView> grid() { return hub->gridView(); }

    // A finger on the item: its page scrolled to first, as a student swipes there.
    void tapItem(int index) {
        auto g = grid();
        const int perPage = g->columns() * g->rowsPerPage();
        g->setContentOffset({(index / perPage) * g->bounds().width(), 0});
        g->layoutIfNeeded();
        auto cell = g->cellForItemAtIndex(index);
        ASSERT_TRUE(cell) << index;
        ASSERT_TRUE(ui::test::tap(cell)) << index;
        ui::test::runUntilIdle();
    }

    // One time stamp under the key.
    bool stampedOnce(const std::string& key) { return clickColumn(key).size() == 14; }

    std::shared_ptr<StandIn> opened() { return std::dynamic_pointer_cast<StandIn>(nav->topViewController()); }

    void backToHub() {
        nav->popToRootViewControllerAnimated(false);
        ui::test::runUntilIdle();
    }

    std::vector<std::string> gridTitles() {
        std::vector<std::string> titles;
        auto g = grid();
        for (int i = 0; i < g->numberOfItems(); ++i) {
            g->setContentOffset({(i / (g->columns() * g->rowsPerPage())) * g->bounds().width(), 0});
            auto cell = std::dynamic_pointer_cast<QOVGridCell>(g->cellForItemAtIndex(i));
            titles.push_back(cell ? cell->titleLabel()->text() : "<no cell>");
        }
        return titles;
    }

    std::shared_ptr<QOVCollegeViewController> hub;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::TabBarController> tabs;
};

TEST_F(CollegeHubTest, EveryItemOpensItsScreenWithTheTabBarHidden) {
    struct Flag {
        std::optional<std::string> hksq;
        bool deferral;
    };
    for (const Flag& flag : {Flag{"1", true}, Flag{std::nullopt, false}, Flag{"0", false}, Flag{"1 ", false}}) {
        SCOPED_TRACE(flag.hksq.value_or("<absent>"));
        show(flag.hksq);
        std::vector<std::string> titles;
        for (const Expected& item : kItems)
            if ((flag.deferral ? item.on : item.off) >= 0) titles.emplace_back(item.title);
        EXPECT_EQ(gridTitles(), titles);
        EXPECT_EQ(hub->pictureArray().size(), titles.size());

        for (const Expected& item : kItems) {
            const int position = flag.deferral ? item.on : item.off;
            if (position < 0) continue;
            SCOPED_TRACE(item.title);
            tapItem(position);
            auto screen = opened();
            ASSERT_TRUE(screen);
            EXPECT_EQ(screen->scene, item.scene);
            EXPECT_EQ(screen->title(), item.screenTitle);
            EXPECT_EQ(screen->list, item.list);
            EXPECT_EQ(screen->category, item.category);
            EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
            EXPECT_TRUE(tabs->isTabBarHidden());
            backToHub();
            EXPECT_FALSE(tabs->isTabBarHidden());
        }
        hub.reset();
        nav.reset();
        tabs.reset();
    }
}

TEST_F(CollegeHubTest, TapsRecordTheKeyOfTheirGridPosition) {
    // Keys go by position, not by item: with the deferral item in place, 学校电话 at 7
    // records the exams' key, and only seven of the keys are columns of the click table.
    show("1");
    for (int position = 0; position < 19; ++position) {
        tapItem(position);
        backToHub();
    }
    std::set<std::string> stamped;
    for (const auto& [column, value] : clickRow())
        if (const std::string* text = value.text(); text && !text->empty()) {
            stamped.insert(column);
            EXPECT_TRUE(stampedOnce(column)) << column;
        }
    EXPECT_EQ(stamped, (std::set<std::string>{"s_school_sec", "s_school_mark", "s_school_nexttermylesson",
                                              "s_school_xk", "s_school_bm", "s_school_studystate", "s_school_exam"}));
    ASSERT_EQ(QOVCollegeViewController::clickKeyArray().size(), 20u);
    EXPECT_EQ(QOVCollegeViewController::clickKeyArray()[13], "map_shop");
    EXPECT_EQ(QOVCollegeViewController::clickKeyArray()[18], "KJBM");
}

TEST_F(CollegeHubTest, AScreenNoOneRegisteredOpensNothingAndIsLoggedOnce) {
    ui::Storyboard::resetRegistry();
    registerStandIn("commonTable");
    show(std::nullopt);
    fnd::LogCapture log;
    tapItem(2);  // roll call
    tapItem(2);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(tabs->isTabBarHidden());
    int lines = 0;
    for (const auto& line : log.lines()) lines += line.find("\"KTDM\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(clickColumn("s_school_nexttermylesson").size(), 29u);  // both taps still count

    tapItem(1);  // a registered one still opens
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->list, "stutyState");
}

TEST_F(CollegeHubTest, ATapBetweenItemsOnlyLogs) {
    show(std::nullopt);
    fnd::LogCapture log;
    auto g = grid();
    const ui::Rect last = g->rectForItemAtIndex(g->columns() * g->rowsPerPage() - 1);
    ASSERT_TRUE(ui::test::tap(g, ui::Point{last.maxX() + 1, last.midY()}));  // in the spacing
    ui::test::runUntilIdle();
    EXPECT_TRUE(log.contains(QOVCollegeViewController::kEmptySpaceLog));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(clickColumn("s_school_sec"), "");
}

TEST_F(CollegeHubTest, ThePageIndicatorFollowsSettledScrollsAndStartsOverOnReturn) {
    show("1");
    auto g = grid();
    auto dots = hub->pageControl();
    EXPECT_EQ(g->contentSize().width, 640);
    EXPECT_EQ(dots->numberOfPages(), 2);
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_TRUE(dots->hidesForSinglePage());

    ui::test::fling(g, {320, 0});
    EXPECT_EQ(dots->currentPage(), 1);
    // Back from a screen: the indicator says the first page though the grid still shows the
    // second, until the next scroll settles.
    tapItem(14);
    backToHub();
    EXPECT_EQ(g->contentOffset().x, 320);
    EXPECT_EQ(dots->currentPage(), 0);
    ui::test::fling(g, {0, 0});
    EXPECT_EQ(dots->currentPage(), 0);
    ui::test::fling(g, {320, 0});
    EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(CollegeHubTest, TheEvaluationJumpOpensTheEvaluationListWhileTheHubShows) {
    show(std::nullopt);
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(notification::kEvaluationPush);
    ui::test::runUntilIdle();
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->scene, "JXPJ");
    EXPECT_EQ(opened()->title(), "教学评价");
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(clickColumn("s_school_sec"), "");  // no tap, no click

    // Under another screen, or gone, the hub does nothing.
    center.post(notification::kEvaluationPush);
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    ui.show(std::make_shared<ui::ViewController>());
    tabs.reset();
    nav.reset();
    std::weak_ptr<QOVCollegeViewController> gone = hub;
    hub.reset();
    ui::test::runUntilIdle();
    EXPECT_TRUE(gone.expired());
    center.post(notification::kEvaluationPush);
    ui::test::runUntilIdle();
}

// The hub's tab chosen by the student after the container is on screen, as the program
// shows it: its first showing is its later ones, the grid in the same place and the page
// dots above the tab bar.
TEST_F(CollegeHubTest, TheFirstShowingIsTheSameAsTheLaterOnes) {
    facade->setHksq(std::string("1"));
    hub = std::make_shared<QOVCollegeViewController>();
    hub->awakeFromNib();
    nav = std::make_shared<ui::NavigationController>(hub);
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()), nav});
    ui.show(tabs);
    ui::test::runUntilIdle();

    struct Look {
        ui::Rect view, grid, dots;
        int pages = 0;
        ui::Image picture;
    };
    const auto look = [&] {
        return Look{hub->view()->frame(), grid()->frame(), hub->pageControl()->frame(),
                    hub->pageControl()->numberOfPages(), render::renderView(ui.window())};
    };
    ASSERT_TRUE(ui::test::tapTab(tabs, 1));
    ui::test::runUntilIdle();
    const Look first = look();
    ASSERT_TRUE(ui::test::tapTab(tabs, 0));
    ui::test::runUntilIdle();
    ASSERT_TRUE(ui::test::tapTab(tabs, 1));
    ui::test::runUntilIdle();
    const Look later = look();

    // The screen ends where the navigation container ends, above the tab bar.
    EXPECT_EQ(later.view.maxY(), nav->view()->bounds().height());
    EXPECT_EQ(first.view, later.view);
    EXPECT_EQ(first.grid, later.grid);
    EXPECT_EQ(first.dots, later.dots);
    EXPECT_LE(first.dots.maxY(), first.view.height());
    EXPECT_EQ(first.pages, 2);
    const auto difference = campus_test::compareImages(first.picture, later.picture, 0);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.differing, 0u);
}

TEST_F(CollegeHubTest, Picture) {
    show("1");
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/college-hub.png", "college-hub"));
}

}  // namespace
