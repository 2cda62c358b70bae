// The navigation container's tool bar, the search over a list screen, the alphabetical
// index and the pasteboard.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewController.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Puts a navigation container, a search over a table screen, the alphabetical index and the
// pasteboard to work and reads back frames, events and texts. In the search test one object is the
// screen, the search delegate and the source for both tables, so it tells the tables apart by
// address. Typed text goes from the bar to that delegate, which builds the matching rows before it
// agrees to a reload. The index and the pasteboard are reached through static accessors, not built
// by the tests.
TEST(NavigationToolbar, ShowsTheTopScreensItemsAndKeepsTheScreenAboveIt) {
    test::UiEnvironment env;
    auto root = std::make_shared<ViewController>();
    auto chat = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(root);
    env.show(nav);
    auto button = std::make_shared<Button>(Rect{0, 0, 52, 38});
    button->setTitleForState("发送", ControlStateNormal);
    chat->setToolbarItems(
        {std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), std::make_shared<BarButtonItem>(button)});
    nav->pushViewControllerAnimated(chat, false);
    test::runUntilIdle();
    EXPECT_TRUE(nav->isToolbarHidden());
    // Measured while the bar is hidden, as the baseline for both later checks: 44 points less when
    // the bar shows, and the same height again for the root once it is hidden.
    const double full = chat->view()->frame().height();

    nav->setToolbarHiddenAnimated(false);
    EXPECT_FALSE(nav->toolbar()->isHidden());
    // On a screen 568 points high the bar starts at 524. The change is not animated, so the frames
    // are read without running to idle.
    EXPECT_EQ(nav->toolbar()->frame(), (Rect{0, 568 - 44, 320, 44}));
    EXPECT_EQ(chat->view()->frame().height(), full - 44);
    EXPECT_TRUE(test::tapText(nav->view(), "发送"));  // the item is laid out and reachable

    nav->popViewControllerAnimated(false);
    test::runUntilIdle();
    // The bar is still shown here; only its items follow the screen on top.
    EXPECT_TRUE(nav->toolbar()->items().empty());  // the root has none
    nav->setToolbarHiddenAnimated(true);
    EXPECT_TRUE(nav->toolbar()->isHidden());
    EXPECT_EQ(root->view()->frame().height(), full);
}

class Results : public TableViewController, public SearchDisplayDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> shown;
    void searchDisplayControllerWillBeginSearch(SearchDisplayController&) override { events.push_back("begin"); }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override { events.push_back("end"); }
    void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&, TableView&) override {
        events.push_back("show");
    }
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                 const std::string& text) override {
        events.push_back("search:" + text);
        // The rows are replaced before true is returned, because the reload that follows asks for
        // their count.
        shown = {text + "1", text + "2"};
        return true;
    }
    int tableViewNumberOfRowsInSection(TableView& t, int) override {
        // The screen's own table has 5 rows and another table gets the count of the results, so 2
        // rows below prove that the results table was asked.
        return &t == tableView().get() ? 5 : static_cast<int>(shown.size());
    }
};

TEST(SearchDisplay, ResultsLieOverTheListWhileThereIsText) {
    test::UiEnvironment env;
    auto screen = std::make_shared<Results>();
    auto nav = std::make_shared<NavigationController>(screen);
    env.show(nav);
    auto bar = std::make_shared<SearchBar>(Rect{0, 0, 320, 44});
    bar->setPlaceholder("搜索");
    screen->tableView()->setTableHeaderView(bar);
    // Declared after the bar and the screen, so it is destroyed before them; it is handed bare
    // pointers to the screen.
    SearchDisplayController search(bar, screen.get());
    search.setDelegate(screen.get());
    search.setSearchResultsDataSource(screen.get());
    search.setSearchResultsDelegate(screen.get());
    test::runUntilIdle();

    ASSERT_TRUE(test::tapText(nav->view(), "搜索"));
    EXPECT_TRUE(search.isActive());
    // Starting a search is not enough to show the results: they stay hidden until there is text.
    EXPECT_TRUE(search.searchResultsTableView()->isHidden());
    test::type(bar->searchField(), "zs");
    auto results = search.searchResultsTableView();
    EXPECT_FALSE(results->isHidden());
    EXPECT_EQ(results->frame().y(), screen->view()->frame().y() + 44);
    EXPECT_EQ(results->numberOfRowsInSection(0), 2);
    // Typing arrives one letter at a time, so "z" is searched before "zs". The table is announced
    // once, after the first search, and not again for the second letter.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"begin", "search:z", "show", "search:zs"}));

    bar->pressCancelButton();
    EXPECT_FALSE(search.isActive());
    EXPECT_TRUE(results->isHidden());
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(screen->events.back(), "end");
}

TEST(IndexedCollation, LettersThenNumberSignAndChineseOrder) {
    const auto& c = LocalizedIndexedCollation::currentCollation();
    // Twenty-six letters and the number sign, so Z is section 25 and "#" is section 26.
    ASSERT_EQ(c.sectionTitles().size(), 27u);
    EXPECT_EQ(c.sectionTitles().front(), "A");
    EXPECT_EQ(c.sectionTitles().back(), "#");
    // The first character decides, without regard to case: "z" gives 25 and "L" gives 11. A digit,
    // an ideograph or no text falls under "#", so a Chinese name needs its Latin spelling in front
    // to be filed under a letter.
    EXPECT_EQ(c.sectionForText("zs ZHANGSAN 张三"), 25);
    EXPECT_EQ(c.sectionForText("Ls LISI"), 11);
    EXPECT_EQ(c.sectionForText("3hao"), 26);
    EXPECT_EQ(c.sectionForText("张三"), 26);
    EXPECT_EQ(c.sectionForText(""), 26);
    EXPECT_TRUE(c.precedes("zl ZHAOLIU", "zs ZHANGSAN"));
    // Plain byte order would put "AC" first, since capitals come before small letters there.
    EXPECT_TRUE(c.precedes("ab", "AC"));  // letters without regard to case first
    EXPECT_FALSE(c.precedes("b", "a"));
}

TEST(Pasteboard, TheGeneralOneKeepsTheLastText) {
    Pasteboard::generalPasteboard().setString("复制的文字");
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), "复制的文字");
    Pasteboard::generalPasteboard().clear();
    // After clearing there is no text at all, which is not the same as holding an empty one.
    EXPECT_FALSE(Pasteboard::generalPasteboard().string());
}

}  // namespace
