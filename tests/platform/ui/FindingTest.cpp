// Finding what a finger can reach by its text or accessibility label, and tapping it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

std::shared_ptr<Button> button(const std::string& title, Rect frame, std::vector<std::string>& presses) {
    auto b = std::make_shared<Button>(frame);
    b->setTitleForState(title, ControlStateNormal);
    b->addTarget(
        nullptr, [&presses, title](Control&) { presses.push_back(title); }, ControlEventTouchUpInside);
    return b;
}

// A screen in a navigation stack of a tab container: buttons shown, hidden, covered and
// scrolled out of a clipping view, a picture-only button with a label, a field, a table.
class Form : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> presses;
    std::vector<int> selectedRows;
    std::shared_ptr<TextField> field;
    std::shared_ptr<TableView> table;
    std::shared_ptr<ScrollView> strip;

    void viewDidLoad() override {
        view()->addSubview(button("shown", {10, 10, 100, 30}, presses));
        auto hidden = button("hidden", {120, 10, 100, 30}, presses);
        hidden->setHidden(true);
        view()->addSubview(hidden);
        view()->addSubview(button("covered", {10, 50, 100, 30}, presses));
        view()->addSubview(std::make_shared<View>(Rect{0, 45, 200, 40}));  // lies over "covered"
        auto picture = button("", {230, 10, 40, 40}, presses);
        picture->setAccessibilityLabel("登录");
        view()->addSubview(picture);
        strip = std::make_shared<ScrollView>(Rect{0, 90, 100, 30});
        strip->addSubview(button("beyond", {150, 0, 100, 30}, presses));
        view()->addSubview(strip);
        field = std::make_shared<TextField>(Rect{10, 130, 200, 30});
        field->setPlaceholder("输入您的账号");
        view()->addSubview(field);
        table = std::make_shared<TableView>(Rect{0, 170, 320, 200});
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
        auto settings = std::make_shared<Button>(Rect{0, 0, 32, 32});
        settings->setAccessibilityLabel("设置");
        settings->addTarget(
            nullptr, [this](Control&) { presses.push_back("设置"); }, ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(settings));
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        auto cell = std::make_shared<TableViewCell>();
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selectedRows.push_back(ip.row); }
};

struct Fixture {
    test::UiEnvironment env;
    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(form);

    Fixture() {
        form->tabBarItem()->setTitle("表单");
        auto other = std::make_shared<ViewController>();
        other->tabBarItem()->setTitle("其他");
        tabs->setViewControllers({nav, std::make_shared<NavigationController>(other)});
        env.show(tabs);
        env.window()->layoutIfNeeded();
    }
    ViewPtr root() const { return env.window(); }
};

TEST(FindingTest, OnlyWhatAFingerCanReachIsFound) {
    Fixture f;
    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {"shown", true}, {"hidden", false},      {"covered", false}, {"beyond", false},
        {"登录", true},  {"输入您的账号", true}, {"row 1", true},    {"nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(test::findReachable(f.root(), c.text) != nullptr, c.found);
    }
    // A field shows its placeholder only while empty.
    f.form->field->setText("20260001");
    EXPECT_EQ(test::findReachable(f.root(), "输入您的账号"), nullptr);
    EXPECT_EQ(test::findReachable(f.root(), "20260001"), f.form->field);
    // Scrolled into the clipping view, the button is reachable.
    f.form->strip->setContentOffset({150, 0});
    EXPECT_TRUE(test::findReachable(f.root(), "beyond"));
    // A screen pushed over the form hides all of it.
    f.nav->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    test::runUntilIdle();
    EXPECT_EQ(test::findReachable(f.root(), "shown"), nullptr);
}

TEST(FindingTest, TappingByTextReachesControlsRowsFieldsAndBarItems) {
    Fixture f;
    EXPECT_TRUE(test::tapText(f.root(), "shown"));
    EXPECT_TRUE(test::tapText(f.root(), "登录"));
    EXPECT_TRUE(test::tapText(f.root(), "设置"));  // the navigation bar's custom item
    EXPECT_EQ(f.form->presses, (std::vector<std::string>{"shown", "", "设置"}));
    EXPECT_FALSE(test::tapText(f.root(), "covered"));

    EXPECT_TRUE(test::tapText(f.root(), "row 2"));  // through the row's label, which takes no touch itself
    EXPECT_EQ(f.form->selectedRows, std::vector<int>{2});

    EXPECT_TRUE(test::tapText(f.root(), "输入您的账号"));
    EXPECT_TRUE(f.form->field->isFirstResponder());

    EXPECT_TRUE(test::tapText(f.root(), "其他"));  // a tab by its title
    EXPECT_EQ(f.tabs->selectedIndex(), 1u);
    EXPECT_FALSE(test::tapText(f.root(), "shown"));  // now on the other tab
}

TEST(FindingTest, TheFrontmostViewAndControllerAreTheOnesOnTop) {
    Fixture f;
    EXPECT_EQ(test::frontmost<TableView>(f.root()), f.form->table);
    EXPECT_EQ(test::frontmostController<NavigationController>(f.root()), f.nav);
    EXPECT_EQ(test::frontmostController<TabBarController>(f.root()), f.tabs);

    // A second navigation stack laid over the whole window wins; the table under it is gone.
    auto over = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    over->view()->setFrame(f.env.window()->bounds());
    f.form->view()->window()->addSubview(over->view());
    EXPECT_EQ(test::frontmostController<NavigationController>(f.root()), over);
    EXPECT_EQ(test::frontmost<TableView>(f.root()), nullptr);
    over->view()->removeFromSuperview();
}

// A kind of label of this file's own, in no named namespace.
class CaptionLabel : public Label {};
template <class T>
class Boxed : public View {};

TEST(FindingTest, ViewsAreFoundByTheNameOfTheirOwnClass) {
    auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
    root->addSubview(std::make_shared<Label>());
    root->addSubview(std::make_shared<CaptionLabel>());
    root->addSubview(std::make_shared<Boxed<std::vector<std::string>>>());
    EXPECT_EQ(root->className(), "View");
    EXPECT_EQ(test::findViewsOfClass(root, "Label").size(), 1u);
    EXPECT_EQ(test::findViewsOfClass(root, "CaptionLabel").size(), 1u);
    EXPECT_EQ(root->subviews().back()->className().rfind("Boxed<", 0), 0u);
    EXPECT_EQ(std::make_shared<NavigationController>()->className(), "NavigationController");
}

}  // namespace
