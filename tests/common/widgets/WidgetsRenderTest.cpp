// The widgets as drawn, against reference pictures a person has looked at.
#include <gtest/gtest.h>

#include "common/widgets/PELXNavgationMenuView.h"
#include "common/widgets/VQDropdownView.h"
#include "common/widgets/ZEBRefreshTableHeaderView.h"
#include "platform/foundation/Clock.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TableView.h"
#include "support/render/ImageCompare.h"
#include "support/ui/UiDriver.h"

namespace {

using ui::Rect;

// Expects the bare name and adds the directory and the extension itself.
std::string reference(const std::string& name) { return std::string(CAMPUS_TEST_DATA_DIR) + "/" + name + ".png"; }

// Takes its date from the current clock, so the text drawn depends on the manual clock of the
// test.
class Dated : public ZEBRefreshTableHeaderDelegate {
public:
    void zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView&) override {}
    bool zebRefreshTableHeaderDataSourceIsLoading(ZEBRefreshTableHeaderView&) override { return false; }
    std::optional<fnd::WallTime> zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) override {
        return fnd::Clock::current().now();
    }
};

TEST(WidgetsRender, RefreshHeaderPulledDown) {
    ui::test::UiEnvironment env;
    // The header draws a date and time; with the real clock the picture would differ on each run.
    fnd::ScopedManualClock clock;
    auto root = std::make_shared<ui::View>(Rect(0, 0, 320, 160));
    root->setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::ScrollView>(Rect(0, 0, 320, 160));
    table->setContentSize(ui::Size{320, 400});
    root->addSubview(table);
    // Ends at y = 0, right above the content, so scrolling to -70 brings its lowest 70 points into
    // view.
    auto header = std::make_shared<ZEBRefreshTableHeaderView>(Rect(0, -160, 320, 160));
    table->addSubview(header);
    Dated dated;
    header->setDelegate(&dated);
    // Comes after the delegate is set, because the date is asked from it.
    header->refreshLastUpdatedDate();
    table->setContentOffset(ui::Point{0, -70});
    // Set by hand, since nothing here forwards the table's scrolling to the header.
    header->setState(ZEBPullRefreshPulling);
    auto picture = render::renderView(root, render::Options{2, ui::Size{320, 160}});
    EXPECT_TRUE(campus_test::matchesReference(picture, reference("refresh-header"), "refresh-header"));
}

TEST(WidgetsRender, DropdownOpen) {
    ui::test::UiEnvironment env;
    auto root = std::make_shared<ui::View>(Rect(0, 0, 240, 200));
    root->setBackgroundColor(ui::Color::rgb(235, 235, 235));
    // The list has 200 - 20 - 40 = 140 points for 240 points of rows, so the picture shows three
    // and a half rows.
    auto dropdown = std::make_shared<VQDropdownView>(Rect(20, 20, 200, 40), root->frame());
    root->addSubview(dropdown);
    dropdown->setVqResourceArray({"下节", "全天", "上午", "下午", "晚上", "明天"});
    dropdown->setVqDefaultStr(std::string("下节"));
    // The colour is chosen before the outline is made.
    dropdown->setVqOutLineColor(ui::Color::black());
    dropdown->initOutLine();
    dropdown->contentBtnClick();
    auto picture = render::renderView(root, render::Options{2, ui::Size{240, 200}});
    EXPECT_TRUE(campus_test::matchesReference(picture, reference("dropdown-open"), "dropdown-open"));
}

TEST(WidgetsRender, TitleMenuOpen) {
    ui::test::UiEnvironment env;
    auto root = std::make_shared<ui::View>(Rect(0, 0, 320, 260));
    root->setBackgroundColor(ui::Color::rgb(200, 220, 240));
    auto bar = std::make_shared<ui::View>(Rect(0, 20, 320, 44));
    bar->setBackgroundColor(ui::Color::white());
    root->addSubview(bar);
    // Built at x = 0 and moved afterwards, because the button copies the origin given here;
    // starting at 60 would shift it as well as the menu.
    auto menu = std::make_shared<PELXNavgationMenuView>(Rect(0, 0, 200, 44), "美食");
    menu->setFrame(Rect(60, 0, 200, 44));  // the bar centres its title view
    bar->addSubview(menu);
    menu->setMenuItems({"中 餐", "西 餐", "火 锅", "小 吃", "快 餐"});
    menu->displayMenuInView(root);
    ASSERT_TRUE(ui::test::tap(menu->menuButton()));
    // Lets the grid settle, otherwise the picture would catch the overshoot.
    ui::test::runUntilIdle();
    auto picture = render::renderView(root, render::Options{2, ui::Size{320, 260}});
    EXPECT_TRUE(campus_test::matchesReference(picture, reference("title-menu-open"), "title-menu-open"));
}

}  // namespace
