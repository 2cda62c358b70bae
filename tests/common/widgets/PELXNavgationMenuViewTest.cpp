/*
 * Drives a title button that drops a grid of choices below a bar, and checks frames, the button's
 * active flag, log lines and delegate calls after simulated touches. The fixture hosts the menu in
 * a container as large as the window, and its recording delegate looks back into the menu at the
 * moment of a pick. Closing runs as an animation, so a test has to run the UI until idle before it
 * can expect the grid to have left the container. The grid does not exist before the first
 * opening, and its accessor is null until then. The tests at the end need no window: they check
 * ownership and the row arithmetic.
 */
#include "common/widgets/PELXNavgationMenuView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationBar.h"
#include "support/ui/UiDriver.h"

namespace {

using ui::Point;
using ui::Rect;

// Five entries fill one row of three and two slots of the next, which leaves the free slot that a
// later test taps.
const std::vector<std::string> kFood = {"中 餐", "西 餐", "火 锅", "小 吃", "快 餐"};

// Takes its readings inside the callback, because the order of title change, callback and removal
// of the grid can no longer be told apart afterwards. The fixture sets the menu pointer before it
// registers the delegate, since the callback dereferences it.
class Picks : public PELXNavigationMenuDelegate {
public:
    void didSelectItemAtIndex(std::uint64_t index) override {
        picked.push_back(index);
        gridOnScreenAtPick = menu->gridView() && menu->gridView()->superview() != nullptr;
        titleAtPick = menu->menuButton()->titleLabel()->text();
    }
    PELXNavgationMenuView* menu = nullptr;
    std::vector<std::uint64_t> picked;
    bool gridOnScreenAtPick = false;
    std::string titleAtPick;
};

// The environment is declared first, so it is built before the views and destroyed after them.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        container = std::make_shared<ui::View>(env.window()->bounds());
        env.window()->addSubview(container);
        menu = std::make_shared<PELXNavgationMenuView>(Rect(60, 20, 200, 44), "美食");
        container->addSubview(menu);
        menu->setMenuItems(kFood);
        menu->displayMenuInView(container);
        picks.menu = menu.get();
        menu->setDelegate(&picks);
    }
    std::shared_ptr<PELXMenuCollectionView> itemGrid() const { return menu->gridView(); }
    // A closed grid is kept for reuse, so a non-null grid proves nothing; it has to be attached to
    // the container.
    bool isOpen() const { return itemGrid() && itemGrid()->superview() == container; }
    // The sign is dropped because a half turn may be reported as plus or minus pi.
    double arrowAngle() const { return std::fabs(menu->menuButton()->arrowImageView()->transform().angle()); }
    // Runs the animations to their end before returning, so the caller sees the settled state.
    // Tests that look at the moment just after the tap call the driver directly.
    bool tapTitle() {
        bool tapped = ui::test::tap(menu->menuButton());
        ui::test::runUntilIdle();
        return tapped;
    }

    ui::test::UiEnvironment env;
    fnd::LogCapture log;
    std::shared_ptr<ui::View> container;
    std::shared_ptr<PELXNavgationMenuView> menu;
    Picks picks;
};

TEST_F(MenuTest, TitleButtonLooksAndLaysOut) {
    auto button = menu->menuButton();
    // The button's frame is the rectangle given to the menu, one point lower: y is 20 + 1 = 21.
    EXPECT_EQ(button->frame(), Rect(60, 21, 200, 44));
    EXPECT_EQ(button->titleLabel()->text(), "美食");
    EXPECT_EQ(button->titleLabel()->textColor(), pelxThemeGreenColor());
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::named("Helvetica-Bold", 20));
    EXPECT_EQ(button->arrowImageView()->image()->name, "arrow_down.png");
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(button->padding(), 13);
    // The centre is at half the 200-point width and above the top edge. With a radius of 100 the
    // spot reaches y = -34 + 100 = 66 on the middle line, past the 44-point button.
    EXPECT_EQ(button->spotlightCenter(), (Point{100, -34}));
    EXPECT_FLOAT_EQ(button->spotlightEndRadius(), 100);

    // Label and arrow positions are valid only after layout. The arrow hangs on the title's right
    // edge plus the padding of 13, so it moves with the length of the text, while the title's
    // centre is one point above the arrow's.
    button->layoutIfNeeded();
    const Rect title = button->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(title.midX(), 100);
    EXPECT_DOUBLE_EQ(title.midY(), 21);
    EXPECT_DOUBLE_EQ(button->arrowImageView()->center().x, title.maxX() + 13);
    EXPECT_DOUBLE_EQ(button->arrowImageView()->center().y, 22);

    // The bar's shadow is kept; its colour and font give way to the menu's own.
    ui::NavigationBar::appearance().titleTextAttributes.shadowColor = ui::Color::white();
    ui::NavigationBar::appearance().titleTextAttributes.textColor = ui::Color::black();
    // A second menu is needed because the fixture's own was built before these attributes were
    // set.
    PELXNavgationMenuView other(Rect(0, 0, 200, 44), "购物");
    EXPECT_EQ(other.menuButton()->titleLabel()->shadowColor(), ui::Color::white());
    EXPECT_EQ(other.menuButton()->titleLabel()->textColor(), pelxThemeGreenColor());

    // Without a title no button is made, so code that uses the button must expect null.
    PELXNavgationMenuView bare(Rect(0, 0, 200, 44));
    EXPECT_EQ(bare.menuButton(), nullptr);
}

TEST_F(MenuTest, TheSpotShowsOnlyWhileAFingerIsDown) {
    auto button = menu->menuButton();
    ui::test::Touch finger(button);
    ASSERT_TRUE(finger.active());
    EXPECT_TRUE(button->isActive());
    ASSERT_TRUE(button->spotlightGradientRef());
    // This reference points into the gradient, so the stops are read before the release, which
    // leaves the button without one.
    const auto& stops = button->spotlightGradientRef()->stops;
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].color, (ui::Color{0, 0, 0, 0.55}));
    EXPECT_EQ(stops[1].color, (ui::Color{0, 0, 0, 0}));
    finger.release();
    EXPECT_EQ(button->spotlightGradientRef(), nullptr);
}

TEST_F(MenuTest, OpenAndCloseSlideTheGridUnderTheBar) {
    ui::View::clearAnimationLog();
    // Tapped without running to idle, so that the overshoot of 7 points can still be seen.
    ASSERT_TRUE(ui::test::tap(menu->menuButton()));
    EXPECT_TRUE(log.contains("On show"));
    ASSERT_TRUE(isOpen());
    const Rect window = env.window()->frame();
    // The outer view keeps the window's size and moves down by 64, which is the menu's y of 20
    // plus its height of 44.
    EXPECT_EQ(itemGrid()->frame(), window.offsetBy(0, 64));
    EXPECT_TRUE(itemGrid()->clipsToBounds());
    EXPECT_EQ(itemGrid()->backgroundColor(), (ui::Color{0, 0, 0, 0.6}));
    auto grid = itemGrid()->gridView();
    EXPECT_EQ(grid->superview(), itemGrid());
    // Five items need two rows, and the height is (rows + 1) * 40 = 120.
    EXPECT_EQ(grid->frame(), Rect(0, 0, window.width(), 120));
    EXPECT_EQ(grid->contentOffset(), (Point{0, -7}));  // overshoots, then settles
    EXPECT_NEAR(arrowAngle(), M_PI, 1e-6);
    ui::test::runUntilIdle();
    EXPECT_EQ(grid->contentOffset(), (Point{0, 0}));
    // Collected after the run to idle, so that the short settling animation is in the list as
    // well.
    std::vector<double> durations;
    for (const auto& a : ui::View::animationLog()) durations.push_back(a.duration);
    EXPECT_EQ(durations, (std::vector<double>{0.3, 0.3, 0.08571}));
    EXPECT_EQ(ui::View::animationLog()[0].options, ui::AnimationOptionAllowUserInteraction);

    auto cell = std::dynamic_pointer_cast<PELXMenuItemCell>(grid->cellForItemAtIndex(4));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "快 餐");
    EXPECT_EQ(cell->frame().size, (ui::Size{100, 40}));

    // Closing puts everything back to the starting position: the inner grid is detached and parked
    // its own height above the outer view, and the dimming is cleared. The next opening can then
    // slide in from there.
    ASSERT_TRUE(tapTitle());
    EXPECT_TRUE(log.contains("On hide"));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(grid->superview(), nullptr);
    EXPECT_EQ(grid->frame(), Rect(0, -120, window.width(), 120));
    EXPECT_EQ(itemGrid()->backgroundColor(), ui::Color::clear());
    EXPECT_NEAR(arrowAngle(), 0, 1e-6);

    // The same grid serves the next opening.
    auto first = itemGrid();
    ASSERT_TRUE(tapTitle());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(itemGrid(), first);
}

TEST_F(MenuTest, PickSetsTheTitleClosesAndThenTellsTheDelegate) {
    ASSERT_TRUE(tapTitle());
    auto cell = itemGrid()->gridView()->cellForItemAtIndex(2);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::test::tap(cell));

    // Checked before the UI is run to idle: title, log line, cleared flag and delegate call all
    // come with the tap itself, and only the removal of the grid waits for the animation.
    EXPECT_EQ(picks.picked, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(picks.titleAtPick, "火 锅");
    EXPECT_TRUE(picks.gridOnScreenAtPick);  // told while the closing runs
    EXPECT_EQ(log.lines().back(), "On hide");
    EXPECT_FALSE(menu->menuButton()->isActive());
    ui::test::runUntilIdle();
    EXPECT_FALSE(isOpen());

    ASSERT_TRUE(tapTitle());  // the next tap opens again
    EXPECT_TRUE(isOpen());
}

TEST_F(MenuTest, EmptyPartOfTheGridClosesButTheDimmedAreaDoesNot) {
    ASSERT_TRUE(tapTitle());
    // Its frame is in the outer view's coordinates, so a point 100 below its bottom edge, y = 120
    // + 100 = 220, hits the dimmed area and not the grid.
    auto grid = itemGrid()->gridView();
    // Below the dimmed grid: nothing happens.
    ASSERT_TRUE(ui::test::tap(itemGrid(), Point{20, grid->frame().maxY() + 100}));
    ui::test::runUntilIdle();
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(menu->menuButton()->isActive());

    // The free slot after the fifth item.
    const Rect lastItem = grid->rectForItemAtIndex(4);
    ASSERT_TRUE(ui::test::tap(grid, Point{lastItem.maxX() + 50, lastItem.midY()}));
    EXPECT_TRUE(picks.picked.empty());
    EXPECT_FALSE(menu->menuButton()->isActive());
    ui::test::runUntilIdle();
    EXPECT_FALSE(isOpen());
}

// The flag flips when the finger goes down, but opening or closing waits for a release on the
// button and follows the flag's new value. A touch that slides away therefore leaves the two out
// of step: the flag is now true, the next tap makes it false and closes nothing, and the one after
// opens.
TEST_F(MenuTest, ActiveFlagFlipsOnEveryTouchDown) {
    // A touch that leaves the title flips the flag without opening.
    {
        ui::test::Touch finger(menu->menuButton());
        finger.moveBy(0, 300);
        finger.release();
    }
    ui::test::runUntilIdle();
    EXPECT_TRUE(menu->menuButton()->isActive());
    EXPECT_EQ(itemGrid(), nullptr);
    ASSERT_TRUE(tapTitle());  // closes what is not open: nothing to see
    EXPECT_EQ(log.lines().back(), "On hide");
    EXPECT_EQ(itemGrid(), nullptr);
    ASSERT_TRUE(tapTitle());
    EXPECT_TRUE(isOpen());

    // The screen closing the menu leaves the button active: the next tap "closes" again.
    menu->onHideMenu();
    ui::test::runUntilIdle();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(menu->menuButton()->isActive());
    ASSERT_TRUE(tapTitle());
    EXPECT_FALSE(isOpen());
    ASSERT_TRUE(tapTitle());
    EXPECT_TRUE(isOpen());
}

TEST_F(MenuTest, ItemsAreFixedAtTheFirstOpening) {
    // One opening and one closing create the grid from the first list before that list is
    // replaced.
    ASSERT_TRUE(tapTitle());
    ASSERT_TRUE(tapTitle());
    menu->setMenuItems({"超 市", "商 场"});
    ASSERT_TRUE(tapTitle());
    auto grid = itemGrid()->gridView();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->numberOfItems(), 5);
    EXPECT_EQ(itemGrid()->items(), kFood);
    // The cell still stands for the old list's second entry, but the title is looked up by index
    // in the new list.
    ASSERT_TRUE(ui::test::tap(grid->cellForItemAtIndex(1)));
    EXPECT_EQ(menu->menuButton()->titleLabel()->text(), "商 场");  // the new list names the pick

    // A pick the new list does not hold keeps the title.
    ui::test::runUntilIdle();
    ASSERT_TRUE(tapTitle());
    // Index 4 is past the end of the two new entries, so the title stays, yet the delegate is
    // still told 4.
    ASSERT_TRUE(ui::test::tap(itemGrid()->gridView()->cellForItemAtIndex(4)));
    EXPECT_EQ(menu->menuButton()->titleLabel()->text(), "商 场");
    EXPECT_EQ(picks.picked, (std::vector<std::uint64_t>{1, 4}));
}

// The grid's container is usually an ancestor of the menu: holding it must not keep the
// pair alive after the screen lets them go.
TEST(MenuLifetime, TheMenuDoesNotKeepItsContainerAlive) {
    auto container = std::make_shared<ui::View>(Rect(0, 0, 320, 480));
    auto menu = std::make_shared<PELXNavgationMenuView>(Rect(60, 20, 200, 44), "美食");
    container->addSubview(menu);
    menu->displayMenuInView(container);
    EXPECT_EQ(menu->menuContainer(), container);
    std::weak_ptr<ui::View> containerGone = container;
    std::weak_ptr<PELXNavgationMenuView> menuGone = menu;
    // The menu is still held here, so the container can expire only if the menu's link to it is
    // weak. After that the accessor gives null.
    container.reset();
    EXPECT_TRUE(containerGone.expired());
    EXPECT_EQ(menu->menuContainer(), nullptr);
    menu.reset();
    EXPECT_TRUE(menuGone.expired());
}

TEST(MenuGrid, HeightGrowsByARowForEveryThreeItems) {
    const struct {
        std::size_t items;
        double height;
    } cases[] = {{1, 80}, {3, 80}, {4, 120}, {6, 120}, {7, 160}, {9, 160}, {10, 200}};
    for (const auto& c : cases) {
        PELXMenuCollectionView view(Rect(0, 64, 320, 480), std::vector<std::string>(c.items, "x"));
        EXPECT_EQ(view.endFrame(), Rect(0, 0, 320, c.height)) << c.items;
        // Both frames are in the view's own coordinates, so its y of 64 does not appear. The start
        // lies exactly one grid height above the end, just out of sight.
        EXPECT_EQ(view.startFrame(), Rect(0, -c.height, 320, c.height)) << c.items;
        EXPECT_EQ(view.gridView()->frame(), view.startFrame()) << c.items;
    }
}

}  // namespace
