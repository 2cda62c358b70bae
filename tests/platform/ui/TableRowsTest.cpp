// Tables described by their rows: counts, heights (fixed, measured when asked, or the
// table's own), new and reused cells, typed configuration, and taps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/TableRows.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

class BadgeCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    std::string badge;
};

class Described : public TableRows {
public:
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
    std::vector<std::string> taps;
    std::set<const TableViewCell*> listCells;
    double footer = 30;

    explicit Described(test::UiEnvironment& env) {
        table->setRowHeight(50);
        table->setDataSource(this);
        table->setDelegate(this);
        env.window()->addSubview(table);
    }
    // A form section (new cells) and a list section of n items (reused cells).
    void describe(int n) {
        std::vector<Row> list;
        for (int i = 0; i < n; ++i)
            list.push_back({.kind = reusedCell("item"),
                            .height = 60,
                            .configure =
                                [this, i](TableViewCell& c) {
                                    listCells.insert(&c);
                                    c.textLabel()->setText("item " + std::to_string(i));
                                },
                            .tap = [this, i] { taps.push_back("item " + std::to_string(i)); }});
        setSections({
            {
                {.height = 45, .configure = [](TableViewCell& c) { c.textLabel()->setText("title"); }},
                {.kind = newCell<BadgeCell>(),
                 .configure = cellAs<BadgeCell>([](BadgeCell& c) { c.badge = "new"; }),
                 .tap =
                     [this] {
                         taps.push_back("badge");
                         describe(1);  // a tap may describe the rows anew
                         table->reloadData();
                     }},
                {.height = [this] { return footer; }},
            },
            std::move(list),
        });
    }
};

TEST(TableRowsTest, CountsHeightsAndCellsComeFromTheDescription) {
    test::UiEnvironment env;
    Described d(env);
    d.describe(20);
    d.table->reloadData();
    EXPECT_EQ(d.table->numberOfSections(), 2);
    EXPECT_EQ(d.table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(d.table->numberOfRowsInSection(1), 20);
    // Fixed, the table's own, measured; each list row 60.
    EXPECT_EQ(d.table->rectForRowAtIndexPath({0, 0}).height(), 45);
    EXPECT_EQ(d.table->rectForRowAtIndexPath({0, 1}).height(), 50);
    EXPECT_EQ(d.table->rectForRowAtIndexPath({0, 2}).height(), 30);
    EXPECT_EQ(d.table->rectForRowAtIndexPath({1, 7}).height(), 60);
    d.footer = 80;  // measured again at the next reload
    d.table->reloadData();
    EXPECT_EQ(d.table->rectForRowAtIndexPath({0, 2}).height(), 80);

    EXPECT_EQ(d.table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "title");
    auto badge = std::dynamic_pointer_cast<BadgeCell>(d.table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->badge, "new");

    // The list's cells come back from the pool as it scrolls: far fewer than its rows.
    for (double y = 0; y <= 900; y += 100) d.table->setContentOffset({0, y});
    const auto last = d.table->cellForRowAtIndexPath({1, 18});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->textLabel()->text(), "item 18");
    EXPECT_LT(d.listCells.size(), 12u);
}

TEST(TableRowsTest, ATapRunsTheRowsOwnTapEvenWhenItReplacesTheRows) {
    test::UiEnvironment env;
    Described d(env);
    d.describe(3);
    d.table->reloadData();
    d.table->layoutIfNeeded();
    EXPECT_TRUE(test::tapText(env.window(), "item 2"));
    EXPECT_TRUE(test::tapText(env.window(), "title"));  // a row without a tap
    EXPECT_TRUE(test::tapRow(d.table, {0, 1}));
    EXPECT_EQ(d.taps, (std::vector<std::string>{"item 2", "badge"}));
    EXPECT_EQ(d.table->numberOfRowsInSection(1), 1);
    EXPECT_FALSE(test::tapRow(d.table, {1, 2}));  // gone with the old rows
}

}  // namespace
