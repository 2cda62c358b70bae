/*
 * Checks that the progress overlay locks a screen while it shows and unlocks it when hidden:
 * touches on the view, the back button, both bar buttons and the tab bar's items. The fixture
 * builds such a screen, and its locked() and unlocked() test all those parts together. Overlays
 * can be asked for by screen or by view, and the tests take both ways through showing, hiding one,
 * hiding all, and hiding when there is nothing to hide.
 */
#include <gtest/gtest.h>

#include "app/ProgressOverlay.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "support/ui/UiDriver.h"

namespace {

// A screen inside a stack inside a tab container, with both bar buttons.
struct Fixture {
    Fixture() {
        first = std::make_shared<ui::ViewController>();
        screen = std::make_shared<ui::ViewController>();
        nav = std::make_shared<ui::NavigationController>(first);
        tabs = std::make_shared<ui::TabBarController>();
        // The second, plain controller gives the tab bar another item, which the tests try to tap
        // and switch off.
        tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
        env.show(tabs);
        nav->pushViewControllerAnimated(screen, false);
        ui::test::runUntilIdle();
        // Both buttons must exist, because locked() and unlocked() follow their pointers without a
        // check.
        screen->navigationItem()->setLeftBarButtonItem(
            std::make_shared<ui::BarButtonItem>("l", ui::BarButtonItemStyle::Plain));
        screen->navigationItem()->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>("r", ui::BarButtonItemStyle::Plain));
    }
    // True when every part is off. This is not the opposite of unlocked(): a screen locked in part
    // fails both, so the tests ask for the one they mean.
    bool locked() const {
        const auto& item = screen->navigationItem();
        bool tabsOff = true;
        for (const auto& t : tabs->tabBar()->items()) tabsOff = tabsOff && !t->isEnabled();
        return !screen->view()->isUserInteractionEnabled() && item->hidesBackButton() &&
               !item->leftBarButtonItem()->isEnabled() && !item->rightBarButtonItem()->isEnabled() && tabsOff;
    }
    bool unlocked() const {
        const auto& item = screen->navigationItem();
        bool tabsOn = true;
        for (const auto& t : tabs->tabBar()->items()) tabsOn = tabsOn && t->isEnabled();
        return screen->view()->isUserInteractionEnabled() && !item->hidesBackButton() &&
               item->leftBarButtonItem()->isEnabled() && item->rightBarButtonItem()->isEnabled() && tabsOn;
    }

    // Declared first and so destroyed last, after the controllers that were shown in it.
    ui::test::UiEnvironment env;
    ui::ViewControllerPtr first, screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::TabBarController> tabs;
};

}  // namespace

TEST(ProgressOverlay, ShowLocksEverythingAndHideUnlocksEverything) {
    Fixture f;
    auto hud = ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*f.screen, "正在登录...", true);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "正在登录...");
    EXPECT_TRUE(hud->isShowing());
    // The overlay is the last subview, which puts it above the rest of the screen's content.
    EXPECT_EQ(f.screen->view()->subviews().back(), hud);
    EXPECT_TRUE(f.locked());
    // A tap on the other tab is turned down, so the lock holds for real input and not just in the
    // flags.
    EXPECT_FALSE(ui::test::tapTab(f.tabs, 1));

    // Updating changes the text of the overlay already there and returns that same one; no second
    // overlay is laid over it.
    EXPECT_EQ(ProgressOverlay::updateHUDLabelLabelAnimated(*f.screen, "加载中...", false), hud);
    EXPECT_EQ(hud->labelText(), "加载中...");

    EXPECT_TRUE(ProgressOverlay::hideHUDForViewControllerAnimated(*f.screen, true));
    // The hide is animated, so the loop has to run before the overlay is off its parent view.
    ui::test::runUntilIdle();
    EXPECT_TRUE(f.unlocked());
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST(ProgressOverlay, TwoShowsOneHideRemovesTheLaterAndUnlocksAll) {
    Fixture f;
    // An item the screen had switched off itself is on again after the hide.
    f.tabs->tabBar()->items()[1]->setEnabled(false);
    auto first = ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*f.screen, "a", false);
    auto second = ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*f.screen, "b", false);
    // Shows are not counted for the lock. One hide takes away the later overlay and unlocks the
    // screen, although the first is still showing.
    EXPECT_TRUE(ProgressOverlay::hideHUDForViewControllerAnimated(*f.screen, false));
    ui::test::runUntilIdle();
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(first->superview(), f.screen->view());
    EXPECT_TRUE(first->isShowing());
    EXPECT_TRUE(f.unlocked());
}

TEST(ProgressOverlay, HideWithoutOverlayOnlyTurnsTouchesBackOn) {
    Fixture f;
    // Sets up by hand a half-locked screen with no overlay, to tell what such a hide touches: the
    // view's touches come back on, while the bar button stays off.
    f.screen->view()->setUserInteractionEnabled(false);
    f.screen->navigationItem()->rightBarButtonItem()->setEnabled(false);
    EXPECT_FALSE(ProgressOverlay::hideHUDForViewControllerAnimated(*f.screen, true));
    EXPECT_TRUE(f.screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(f.screen->navigationItem()->rightBarButtonItem()->isEnabled());

    // A screen with no bar buttons and no tab container is locked and unlocked alike.
    auto lone = std::make_shared<ui::ViewController>();
    // The screen stands in no navigation stack, so locking has to cope with the missing bar
    // buttons and tab bar.
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*lone, "x", false);
    EXPECT_FALSE(lone->view()->isUserInteractionEnabled());
    EXPECT_TRUE(ProgressOverlay::hideHUDForViewControllerAnimated(*lone, false));
    EXPECT_TRUE(lone->view()->isUserInteractionEnabled());
}

TEST(ProgressOverlay, ViewPairAndHideAll) {
    ui::test::UiEnvironment env;
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 100});
    // With no overlay the count is 0, and touches are on afterwards.
    EXPECT_EQ(ProgressOverlay::hideAllHUDsForViewAnimated(view, false), 0);
    EXPECT_TRUE(view->isUserInteractionEnabled());

    auto hud = ProgressOverlay::showHUDAddedToAnimated(view, false);
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // The form that takes a view has no text argument, so its overlay starts with an empty label.
    EXPECT_TRUE(hud->labelText().empty());
    EXPECT_TRUE(ProgressOverlay::hideHUDForViewAnimated(view, false));
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_FALSE(ProgressOverlay::hideHUDForViewAnimated(view, false));

    ProgressOverlay::showHUDAddedToAnimated(view, false);
    ProgressOverlay::showHUDAddedToAnimated(view, false);
    // The result is the number of overlays hidden, here the two just shown, where the single hide
    // answers true or false.
    EXPECT_EQ(ProgressOverlay::hideAllHUDsForViewAnimated(view, false), 2);
    ui::test::runUntilIdle();
    EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(view).empty());
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST(ProgressOverlay, TheViewPairOverAScreensViewLocksItsBarsToo) {
    Fixture f;
    // Just the view is passed, yet the bars are locked too, so the screen is found from its view.
    auto hud = ProgressOverlay::showHUDAddedToAnimated(f.screen->view(), false);
    EXPECT_TRUE(f.locked());
    EXPECT_FALSE(ui::test::tapRightBarButton(f.screen));
    EXPECT_TRUE(ProgressOverlay::hideHUDForViewAnimated(f.screen->view(), false));
    EXPECT_TRUE(f.unlocked());

    ProgressOverlay::showHUDAddedToAnimated(f.screen->view(), false);
    ProgressOverlay::showHUDAddedToAnimated(f.screen->view(), false);
    EXPECT_TRUE(f.locked());
    // One call hides both overlays and brings the bars back at once, without a turn of the loop.
    EXPECT_EQ(ProgressOverlay::hideAllHUDsForViewAnimated(f.screen->view(), false), 2);
    EXPECT_TRUE(f.unlocked());

    // A hide that finds no overlay leaves the bars as they are.
    f.screen->navigationItem()->rightBarButtonItem()->setEnabled(false);
    // With a count of 0 the bars are not touched, so a button the screen switched off itself stays
    // off; after a hide that did find an overlay it would be on again.
    EXPECT_EQ(ProgressOverlay::hideAllHUDsForViewAnimated(f.screen->view(), false), 0);
    EXPECT_FALSE(f.screen->navigationItem()->rightBarButtonItem()->isEnabled());
}
