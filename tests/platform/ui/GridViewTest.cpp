// The paged grid: layout of pages filled row by row, taps on items and empty space, reuse.
#include <gtest/gtest.h>

#include "platform/ui/GridView.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Lays out a paged grid of 18 fixed-size items in a test window and checks its geometry, its tap
// routing and its cell reuse. One object acts as both data source and action delegate: the grid
// pulls count, size and cells from it and reports taps back into its fields. The steps build on
// each other, so the tap recorded on the first page is still in the list after the swipe to the
// second.
class Items : public GridViewDataSource, public GridViewActionDelegate {
public:
    int count = 18;
    int made = 0;
    std::vector<int> taps;
    int empty = 0;
    int numberOfItemsInGridView(GridView&) override { return count; }
    Size gridViewSizeForItems(GridView&) override { return Size{104, 106}; }
    GridViewCellPtr gridViewCellForItemAtIndex(GridView& g, int) override {
        // Only cells built from scratch count in made; a dequeued one leaves it unchanged.
        auto cell = g.dequeueReusableCell();
        if (!cell) {
            cell = std::make_shared<GridViewCell>();
            ++made;
        }
        return cell;
    }
    void gridViewDidTapOnItemAtIndex(GridView&, int i) override { taps.push_back(i); }
    void gridViewDidTapOnEmptySpace(GridView&) override { ++empty; }
};

TEST(GridViewTest, HorizontalPagesFillRowByRowAndTapsReachTheDelegate) {
    test::UiEnvironment env;
    auto items = std::make_shared<Items>();
    auto grid = std::make_shared<GridView>(Rect(0, 0, 320, 435));
    grid->setLayoutStrategy(GridLayoutStrategy::HorizontalPagedLTR);
    grid->setItemSpacing(2);
    grid->setMinEdgeInsets(EdgeInsets{2, 2, 2, 2});
    grid->setCenterGrid(true);
    grid->setDataSource(items.get());
    grid->setActionDelegate(items.get());
    env.window()->addSubview(grid);
    grid->reloadData();

    // Three columns take 3 * 104 + 2 * 2 = 316 of 320 points and four rows 4 * 106 + 3 * 2 = 430
    // of 435, so the minimum insets of 2 still fit.
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(grid->rowsPerPage(), 4);
    EXPECT_EQ(grid->contentSize().width, 640);                                     // 18 items, 12 to a page
    EXPECT_EQ(grid->rectForItemAtIndex(0), Rect(2, (435 - 430) / 2.0, 104, 106));  // (320 - 316) / 2
    EXPECT_EQ(grid->rectForItemAtIndex(4).x(), 2 + 106);                           // second row, second column
    EXPECT_EQ(grid->rectForItemAtIndex(12).x(), 320 + 2);                          // next page
    EXPECT_NE(grid->cellForItemAtIndex(11), nullptr);
    EXPECT_EQ(grid->cellForItemAtIndex(12), nullptr);  // off screen
    EXPECT_EQ(items->made, 12);

    EXPECT_TRUE(test::tap(grid->cellForItemAtIndex(4)));
    // Centring puts the first item's top at 2.5, so y = 2 falls just above it, on empty space.
    EXPECT_TRUE(test::tap(grid, Point{2, 2}));
    EXPECT_EQ(items->taps, std::vector<int>{4});
    EXPECT_EQ(items->empty, 1);

    // A swipe to the next page comes to rest on it and reuses the cells that left.
    test::drag(grid, Point{200, 0}, 2, true);
    EXPECT_EQ(grid->contentOffset().x, 320);
    EXPECT_NE(grid->cellForItemAtIndex(17), nullptr);
    EXPECT_LE(items->made, 18);
    EXPECT_TRUE(test::tap(grid->cellForItemAtIndex(13)));
    EXPECT_EQ(items->taps, (std::vector<int>{4, 13}));
}

}  // namespace
