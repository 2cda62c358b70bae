// Lists of one row kind: counts, cells made once per pool and reused, heights, taps, and
// rows the items do not hold (a stale index while the list changes).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/ListRows.h"
#include "platform/ui/Storyboard.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

class NameCell : public TableViewCell {
public:
    static constexpr const char* kNibName = "NameCellNib";
    using TableViewCell::TableViewCell;
    int fills = 0;
};

struct Names : ListRows<std::string, NameCell> {
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
    std::vector<std::string> taps;
    int made = 0;
    int configured = 0;

    explicit Names(test::UiEnvironment& env) {
        table->setRowHeight(44);
        table->setDataSource(this);
        table->setDelegate(this);
        env.window()->addSubview(table);
        setMake([this](TableView&, const std::string& id) {
            ++made;
            return std::make_shared<NameCell>(TableViewCellStyle::Default, id);
        });
        setConfigure([this](NameCell& cell, const std::string& name, int) {
            ++configured;
            ++cell.fills;
            cell.textLabel()->setText(name);
        });
        setRowHeight([](const std::string& name, int) { return name.size() > 3 ? 70.0 : 50.0; });
        setTap([this](std::string& name, int) { taps.push_back(name); });
    }
};

std::vector<std::string> manyNames(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("n" + std::to_string(i));
    return names;
}

TEST(ListRowsTest, RowsHeightsAndTapsComeFromTheItems) {
    test::UiEnvironment env;
    Names list(env);
    list.setItems({"ann", "bertha", "cy"});
    list.table->reloadData();
    EXPECT_EQ(list.table->numberOfSections(), 1);
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(list.table->rectForRowAtIndexPath({0, 0}).height(), 50);
    EXPECT_EQ(list.table->rectForRowAtIndexPath({0, 1}).height(), 70);
    auto cell = list.table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "bertha");
    EXPECT_TRUE(test::tapRow(list.table, {0, 2}));
    EXPECT_EQ(list.taps, std::vector<std::string>{"cy"});

    // No height given: the table's own.
    list.setRowHeight(ListRows<std::string, NameCell>::Height{});
    list.table->reloadData();
    EXPECT_EQ(list.table->rectForRowAtIndexPath({0, 1}).height(), 44);
}

TEST(ListRowsTest, CellsAreMadeForTheScreenAndReusedWhileScrolling) {
    test::UiEnvironment env;
    Names list(env);
    list.setItems(manyNames(100));
    list.setRowHeight(50.0);
    list.table->reloadData();
    list.table->layoutIfNeeded();
    const int onScreen = list.made;
    EXPECT_GT(onScreen, 0);
    EXPECT_LT(onScreen, 20);
    for (double y = 0; y <= 4000; y += 200) {
        list.table->setContentOffset({0, y});
        list.table->layoutIfNeeded();
    }
    // A reused cell is filled again with the row it now shows.
    EXPECT_LE(list.made, onScreen + 2);
    auto cell = std::dynamic_pointer_cast<NameCell>(list.table->cellForRowAtIndexPath({0, 85}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "n85");
    EXPECT_GT(cell->fills, 1);
}

// A nib's cells: every new one is set up, the first and those the table makes later alike;
// the nib comes with its cell, registered by no one.
TEST(ListRowsTest, EveryCellOfANibIsSetUpOnce) {
    test::UiEnvironment env;
    Nib::resetRegistry();
    Names list(env);
    int setUps = 0;
    list.setNib([&](NameCell& cell) {
        ++setUps;
        cell.setTag(7);
    });
    list.setItems(manyNames(100));
    list.table->reloadData();
    list.table->layoutIfNeeded();
    const auto cells = list.table->visibleCells();
    ASSERT_GT(cells.size(), 2u);
    for (const auto& cell : cells) EXPECT_EQ(cell->tag(), 7);
    EXPECT_EQ(setUps, static_cast<int>(cells.size()));
    for (double y = 0; y <= 4000; y += 200) {
        list.table->setContentOffset({0, y});
        list.table->layoutIfNeeded();
    }
    for (const auto& cell : list.table->visibleCells()) EXPECT_EQ(cell->tag(), 7);
    EXPECT_LE(setUps, static_cast<int>(cells.size()) + 2);  // reused, not made again
}

TEST(ListRowsTest, ARowTheItemsDoNotHoldIsNeitherFilledMeasuredNorTapped) {
    test::UiEnvironment env;
    Names list(env);
    list.setItems({"ann", "bertha"});
    list.table->reloadData();
    // The items shrank and the table has not been reloaded yet: its calls name rows that
    // are gone, in sections that are not there.
    list.setItems({});
    const int configured = list.configured;
    for (const IndexPath ip : {IndexPath{0, 1}, IndexPath{0, -1}, IndexPath{3, 0}, IndexPath{-1, 0}}) {
        EXPECT_EQ(list.itemAt(ip), nullptr);
        EXPECT_EQ(list.tableViewHeightForRowAtIndexPath(*list.table, ip), std::nullopt);
        EXPECT_NE(list.tableViewCellForRowAtIndexPath(*list.table, ip), nullptr);  // a blank cell
        list.tableViewDidSelectRowAtIndexPath(*list.table, ip);
    }
    EXPECT_TRUE(list.taps.empty());
    EXPECT_EQ(list.configured, configured);
    EXPECT_EQ(list.tableViewNumberOfRowsInSection(*list.table, 0), 0);
    EXPECT_EQ(list.tableViewNumberOfRowsInSection(*list.table, 2), 0);
    // No sections at all still leaves one, empty.
    list.setSections({});
    EXPECT_EQ(list.sectionCount(), 1);
    EXPECT_TRUE(list.items().empty());
}

}  // namespace
