// Navigation and tab containers: the life cycle, the bottom bar, tab selection and badges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Records every life-cycle call as "name:event".
struct Log {
    // One list for all screens of a test, so the order between the leaving and the arriving screen
    // can be checked, not just the order within each.
    std::vector<std::string> events;
};

// Writes to a log it does not own, even from its destructor, so the log must outlive every screen.
// Within this namespace the name hides the platform's own class, which is why the tab bar height
// below is written with ui:: in front.
class Screen : public ViewController {
public:
    Screen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Shows when the last owner lets go, and so whether a container still holds a popped screen.
    ~Screen() override { log_.events.push_back(name_ + ":dealloc"); }
    void viewDidLoad() override { log_.events.push_back(name_ + ":viewDidLoad"); }
    void viewWillAppear(bool) override {
        log_.events.push_back(name_ + ":viewWillAppear");
        // A copy taken at the moment of the call; later layout changes the view's frame but not
        // this value, so a screen that is put in place too late is caught.
        frameWhenAppearing = view()->frame();
    }
    void viewDidAppear(bool) override { log_.events.push_back(name_ + ":viewDidAppear"); }
    void viewWillDisappear(bool) override { log_.events.push_back(name_ + ":viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_.events.push_back(name_ + ":viewDidDisappear"); }

    Rect frameWhenAppearing;

private:
    std::string name_;
    Log& log_;
};

// Notes which items the user picked, by their index in the bar. The override does not call the
// base class, yet selectedIndex still follows a tap, so the selection itself must not come to
// depend on this hook.
class Tabs : public TabBarController {
public:
    std::vector<int> userSelections;
    void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) override {
        userSelections.push_back(bar.indexOfItem(&item));
    }
};

// Answers the should-select question with allow, so a test can refuse a tap midway, and counts
// only the selections that went through.
class TabWatcher : public TabBarControllerDelegate {
public:
    int didSelect = 0;
    bool allow = true;
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) override { return allow; }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) override { ++didSelect; }
};

struct TabFixture {
    Log log;  // outlives the screens, which log their destruction
    test::UiEnvironment env;
    std::shared_ptr<Tabs> tabs = std::make_shared<Tabs>();
    // Typed handles to the same stacks the tab controller holds, in tab order: navs[i] is tab i,
    // with the screen logged as "root" plus i at its bottom.
    std::vector<std::shared_ptr<NavigationController>> navs;

    TabFixture() {
        std::vector<ViewControllerPtr> vcs;
        for (int i = 0; i < 3; ++i) {
            auto root = std::make_shared<Screen>("root" + std::to_string(i), log);
            root->tabBarItem()->setTitle("tab" + std::to_string(i));
            navs.push_back(std::make_shared<NavigationController>(root));
            vcs.push_back(navs.back());
        }
        tabs->setViewControllers(vcs);
        env.show(tabs);
        // Showing the controller has already logged the first tab's appearance; clearing it lets
        // each test compare the log from its own first action.
        log.events.clear();
    }
};

TEST(NavigationTest, PushWithHiddenBottomBarRunsLifeCycleInOrderAndPopRestoresTabBar) {
    TabFixture f;
    // Tab 0 is the selected one after the fixture's set-up, so this stack is on show and its
    // screens get appearance calls.
    auto nav = f.navs[0];
    EXPECT_FALSE(f.tabs->tabBar()->isHidden());

    auto detail = std::make_shared<Screen>("detail", f.log);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewControllerAnimated(detail, true);
    // The will-calls come at once; the did-calls when the animation ends.
    EXPECT_EQ(f.log.events,
              (std::vector<std::string>{"detail:viewDidLoad", "root0:viewWillDisappear", "detail:viewWillAppear"}));
    // The bar goes as soon as the push begins, before the animation has run, and the pushed screen
    // takes over its space down to the bottom edge.
    EXPECT_TRUE(f.tabs->tabBar()->isHidden());
    EXPECT_EQ(detail->view()->frame().maxY(), f.tabs->view()->bounds().height());
    test::runUntilIdle();
    EXPECT_EQ(f.log.events,
              (std::vector<std::string>{"detail:viewDidLoad", "root0:viewWillDisappear", "detail:viewWillAppear",
                                        "root0:viewDidDisappear", "detail:viewDidAppear"}));
    EXPECT_TRUE(detail->isVisible());
    // The back item belongs to the screen beneath the top one, not to the screen on show.
    EXPECT_EQ(nav->navigationBar()->backItem(), nav->viewControllers()[0]->navigationItem());

    // A further push above it keeps the bar hidden.
    auto deeper = std::make_shared<Screen>("deeper", f.log);
    // This screen does not ask for a hidden bar itself; the bar stays away because "detail" is
    // still in the stack below it.
    nav->pushViewControllerAnimated(deeper, false);
    EXPECT_TRUE(f.tabs->tabBar()->isHidden());
    nav->popViewControllerAnimated(false);

    f.log.events.clear();
    std::weak_ptr<Screen> gone = detail;
    // The test gives up its own pointer, leaving the stack to keep the screen alive. With this
    // pointer still held, "detail:dealloc" would not be logged and the weak pointer would not
    // expire.
    detail.reset();
    EXPECT_TRUE(test::tapBackButton(nav));
    // The tab bar is back at once, while the did-calls and the release of the popped screen wait
    // for the animation to end.
    EXPECT_FALSE(f.tabs->tabBar()->isHidden());
    test::runUntilIdle();
    EXPECT_EQ(f.log.events,
              (std::vector<std::string>{"detail:viewWillDisappear", "root0:viewWillAppear", "detail:viewDidDisappear",
                                        "root0:viewDidAppear", "detail:dealloc"}));
    EXPECT_TRUE(gone.expired());
}

TEST(NavigationTest, DragBackPopsOnlyWhenAllowed) {
    TabFixture f;
    auto nav = f.navs[1];
    // Pushed without animation, so the stack holds two screens straight away. The refused drag
    // must leave both, and the allowed one brings the count down to one.
    nav->pushViewControllerAnimated(std::make_shared<Screen>("a", f.log), false);
    nav->setCanDragBack(false);
    EXPECT_FALSE(nav->userDragBack());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->setCanDragBack(true);
    EXPECT_TRUE(nav->userDragBack());
    test::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A stack first shown by a tap loads at the screen's size; its screen is in its place, above
// the tab bar, before it hears it will appear, and follows its stack's later resizing.
TEST(TabBarTest, AStackShownTheFirstTimeHasItsScreenInPlaceBeforeItAppears) {
    TabFixture f;
    // Tab 1 has not been selected before, so this tap is what first loads its views.
    ASSERT_TRUE(test::tapTab(f.tabs, 1));
    test::runUntilIdle();
    auto nav = f.navs[1];
    auto root = std::dynamic_pointer_cast<Screen>(nav->viewControllers().front());
    const Rect inPlace = nav->contentFrame();
    EXPECT_EQ(nav->view()->frame(), f.tabs->contentFrame());
    EXPECT_EQ(inPlace.maxY(), f.tabs->view()->bounds().height() - ui::Screen::kTabBarHeight);
    // Compares the frame noted inside viewWillAppear with the final place; the next check alone
    // would also pass if the screen were moved only after that call.
    EXPECT_EQ(root->frameWhenAppearing, inPlace);
    EXPECT_EQ(root->view()->frame(), inPlace);

    nav->view()->setFrame({0, 0, 320, 400});
    EXPECT_EQ(root->view()->frame(), nav->contentFrame());
    // The tab bar's height is taken off the stack's own frame, not off its content, so in a view
    // 400 high the screen reaches down to 400 with nothing subtracted again.
    EXPECT_EQ(root->view()->frame().maxY(), 400);
}

TEST(TabBarTest, UserTapTellsDelegatesButSelectionInCodeDoesNot) {
    TabFixture f;
    auto watch = std::make_shared<TabWatcher>();
    // Passes a plain pointer, so watch remains the owner; the end of this test destroys it while
    // it is still set as the delegate.
    f.tabs->setDelegate(watch.get());

    f.tabs->setSelectedIndex(2);
    EXPECT_EQ(f.tabs->selectedIndex(), 2);
    EXPECT_TRUE(f.tabs->userSelections.empty());
    EXPECT_EQ(watch->didSelect, 0);
    // Compared without running pending work: a switch between tabs is not animated, so the
    // will-calls and did-calls all come within setSelectedIndex. The new screen loads only after
    // the old one has heard that it will disappear.
    EXPECT_EQ(f.log.events,
              (std::vector<std::string>{"root0:viewWillDisappear", "root2:viewDidLoad", "root2:viewWillAppear",
                                        "root0:viewDidDisappear", "root2:viewDidAppear"}));

    EXPECT_TRUE(test::tapTab(f.tabs, 1));
    EXPECT_EQ(f.tabs->selectedIndex(), 1);
    EXPECT_EQ(f.tabs->userSelections, std::vector<int>{1});
    EXPECT_EQ(watch->didSelect, 1);

    // A refusing delegate keeps the tab; a disabled item takes no tap.
    watch->allow = false;
    EXPECT_FALSE(test::tapTab(f.tabs, 0));
    EXPECT_EQ(f.tabs->selectedIndex(), 1);
    // Allowed again, so that the disabled item is the only reason left for the next tap to fail.
    watch->allow = true;
    f.tabs->tabBar()->items()[0]->setEnabled(false);
    EXPECT_FALSE(test::tapTab(f.tabs, 0));
    EXPECT_EQ(f.tabs->userSelections, std::vector<int>{1});

    // A delegate that has gone is not called.
    watch.reset();
    EXPECT_TRUE(test::tapTab(f.tabs, 2));
    EXPECT_EQ(f.tabs->selectedIndex(), 2);
}

TEST(TabBarTest, BadgeSetWhileItsTabIsSelectedIsRecorded) {
    TabFixture f;
    f.tabs->setSelectedIndex(2);
    auto item = f.tabs->tabBar()->items()[2];
    item->setBadgeValue("new");
    // The badge is read back through the bar and through the stack's controller: both must show
    // the change made on the item, even though its tab is already selected.
    EXPECT_EQ(f.tabs->tabBar()->items()[2]->badgeValue(), std::optional<std::string>("new"));
    EXPECT_EQ(f.navs[2]->tabBarItem()->badgeValue(), std::optional<std::string>("new"));
    item->setBadgeValue(std::nullopt);
    EXPECT_FALSE(item->badgeValue().has_value());
    // The stack's item is its root screen's item.
    EXPECT_EQ(f.navs[0]->tabBarItem()->title(), "tab0");
}

TEST(WindowTest, ControllerWhoseViewIsLaidOverAnotherAppearsAndDisappears) {
    Log log;
    test::UiEnvironment env;
    auto login = std::make_shared<Screen>("login", log);
    env.show(login);
    auto main = std::make_shared<Screen>("main", log);
    log.events.clear();
    // Asking for main's view is what loads it, and adding that view to a visible one makes its
    // controller appear, though main was never made a child of login or put in a stack.
    login->view()->addSubview(main->view());
    // The will-call and did-call come together, and login logs nothing, since being covered does
    // not count as disappearing.
    EXPECT_EQ(log.events, (std::vector<std::string>{"main:viewDidLoad", "main:viewWillAppear", "main:viewDidAppear"}));
    log.events.clear();
    main->view()->removeFromSuperview();
    EXPECT_EQ(log.events, (std::vector<std::string>{"main:viewWillDisappear", "main:viewDidDisappear"}));
}

TEST(WindowTest, RootScreenLoadsOnlyWhenTheWindowBecomesVisible) {
    Log log;
    test::UiEnvironment env;
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Screen>("root", log);
    window->setRootViewController(root);
    // Setting the root controller must not touch its view; the load waits for makeKeyAndVisible,
    // which also makes this window the key one in place of any earlier window.
    EXPECT_TRUE(log.events.empty());
    window->makeKeyAndVisible();
    EXPECT_EQ(log.events, (std::vector<std::string>{"root:viewDidLoad", "root:viewWillAppear", "root:viewDidAppear"}));
    EXPECT_EQ(Application::sharedApplication().keyWindow(), window);
}

}  // namespace
