// Tables: heights before cells, only visible rows configured, reuse on scroll, selection,
// headers, index titles, and a data source that has gone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextMetrics.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Feeds tables from small sources and checks what a table asks for, in what order, and where it
// places what it gets. A reload or a scroll makes the table ask for heights and cells; cells that
// leave the screen go to its pool and are handed out again by identifier. This source records
// requests, cell addresses, selections and scrolls, so tests can count the work done and not just
// look at the result. Tests of cell layout use a lone cell with a fixed frame, and the last test
// uses a screen that feeds its own table.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int rows = 100;
    double height = 44;
    std::vector<std::string> calls;  // "h:<row>" and "c:<row>" in order
    std::set<const TableViewCell*> made;
    std::vector<IndexPath> selected;
    std::vector<double> scrolls;

    int tableViewNumberOfRowsInSection(TableView&, int) override { return rows; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        calls.push_back("c:" + std::to_string(ip.row));
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        // The identifier has to match the one asked for above, or the pool would never give this
        // cell back and scrolling would keep making new ones.
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        // A set of addresses, so a reused cell adds nothing and the size is the number of distinct
        // cells.
        made.insert(cell.get());
        // Set on reused cells too, as they still carry the text of the row they showed before.
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        calls.push_back("h:" + std::to_string(ip.row));
        return height;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void scrollViewDidScroll(ScrollView& s) override { scrolls.push_back(s.contentOffset().y); }
};

// A 320 x 440 table in the window, fed by the rows.
std::shared_ptr<TableView> tableIn(test::UiEnvironment& env, Rows& rows) {
    // The sources are passed by address and the table does not own them; the caller's shared
    // pointer decides how long they live.
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    env.window()->addSubview(table);
    return table;
}

TEST(TableViewTest, HundredRowsConfigureOnlyVisibleCellsAndReuseThemOnScroll) {
    test::UiEnvironment env;
    auto rows = std::make_shared<Rows>();
    auto table = tableIn(env, *rows);
    table->reloadData();

    // Every height is asked for before the first cell.
    auto firstCell = std::find_if(rows->calls.begin(), rows->calls.end(), [](auto& c) { return c[0] == 'c'; });
    // Counts the height requests that come before the first cell request: one for each of the 100
    // rows.
    EXPECT_EQ(std::count_if(rows->calls.begin(), firstCell, [](auto& c) { return c[0] == 'h'; }), 100);
    EXPECT_EQ(table->contentSize().height, 4400);

    auto visible = table->indexPathsForVisibleRows();
    // Row 10 would start at 440, exactly on the lower edge, and does not count as visible.
    ASSERT_EQ(visible.size(), 10u);  // 440 / 44
    EXPECT_EQ(visible.front().row, 0);
    EXPECT_EQ(visible.back().row, 9);
    EXPECT_EQ(table->cellRequestCount(), 10u);
    EXPECT_EQ(rows->made.size(), 10u);

    // Scrolling by rows asks only for the rows that come in, with cells from the pool.
    test::drag(table, Point{0, 44 * 30}, 30);
    // Thirty steps of 44 points report one scroll each and bring in one row each, so the cell
    // requests grow from 10 to 10 + 30 = 40.
    EXPECT_EQ(rows->scrolls.size(), 30u);
    visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(visible.front().row, 30);
    EXPECT_EQ(visible.back().row, 39);
    EXPECT_EQ(table->cellRequestCount(), 40u);
    // One cell more than fits on screen is allowed, for a row that comes in before the one going
    // out has given its cell back.
    EXPECT_LE(rows->made.size(), 11u);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 35})->textLabel()->text(), "row 35");
    // A row off the screen has no cell to return, though it exists in the source.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 5}), nullptr);
}

TEST(TableViewTest, TapSelectsVisibleRowAndScrollsToAFarOne) {
    test::UiEnvironment env;
    auto rows = std::make_shared<Rows>();
    auto table = tableIn(env, *rows);

    EXPECT_TRUE(test::tapRow(table, IndexPath{0, 3}));
    // Row 80 starts at 80 × 44 = 3520, far below the 440 visible points, so it has to be scrolled
    // into view before it can be tapped.
    EXPECT_TRUE(test::tapRow(table, IndexPath{0, 80}));
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 3}, {0, 80}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 80}));
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 80})->isSelected());
    // The rows run from 0 to 99, so 100 is the first that does not exist.
    EXPECT_FALSE(test::tapRow(table, IndexPath{0, 100}));

    // A table whose data source and delegate have gone shows nothing and calls nobody.
    rows.reset();
    // The test held the only shared pointer to the source, so it is destroyed by now, and the
    // reload must not call through the old address.
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
}

class Sections : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView&) override { return 3; }
    // Sections hold 1, 2 and 3 rows, so an offset that mixes up two sections gives a wrong sum
    // below.
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return s + 1; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, const IndexPath&) override {
        // No cell is made here as a fallback: the nib registered under this identifier has to
        // supply it when the pool has none.
        return t.dequeueReusableCellWithIdentifierForIndexPath("nib", IndexPath{});
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
        // Only the middle section lacks a title, which lets the test see a header of height 0
        // between two of 22.
        if (s == 1) return std::nullopt;
        return "S" + std::to_string(s);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return {"A", "B", "C"}; }
    ViewPtr tableViewViewForFooterInSection(TableView&, int s) override {
        return s == 2 ? std::make_shared<View>(Rect(0, 0, 10, 30)) : nullptr;
    }
    std::optional<double> tableViewHeightForFooterInSection(TableView&, int s) override {
        // The height is given separately from the view, and it is this value that makes room for
        // the footer.
        return s == 2 ? std::optional<double>(30) : std::nullopt;
    }
};

class NibCell : public TableViewCell {
public:
    NibCell() : TableViewCell(TableViewCellStyle::Default, "") {}
    bool awoke = false;
    void awakeFromNib() override { awoke = true; }
};

TEST(TableViewTest, SectionsHeadersFootersIndexAndNibCells) {
    test::UiEnvironment env;
    Nib::registerNib("NibCell", [] { return std::make_shared<NibCell>(); });
    auto ds = std::make_shared<Sections>();
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 100));
    // Links the two names: the table asks for "nib", and the registry finds the maker under
    // "NibCell".
    table->registerNibForCellReuseIdentifier("NibCell", "nib");
    table->setDataSource(ds.get());
    table->setDelegate(ds.get());
    env.window()->addSubview(table);

    // Plain style: a header only where there is a title; the footer the delegate sized.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);
    // Section 0 takes a header of 22 and one row of 44. Section 1 has no header, so its first row
    // starts right there, at 66.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 0}).y(), 22 + 44);
    EXPECT_EQ(table->rectForFooterInSection(2).height(), 30);
    EXPECT_NE(table->footerViewForSection(2), nullptr);
    // Section by section: 22 + 44, then two rows for 88, then 22, three rows for 132 and the
    // footer of 30, which makes 338.
    EXPECT_EQ(table->contentSize().height, 22 + 44 + 88 + 22 + 132 + 30);

    auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    auto nib = std::dynamic_pointer_cast<NibCell>(cells.front());
    ASSERT_NE(nib, nullptr);
    EXPECT_TRUE(nib->awoke);
    // The constructor does not mention "nib"; the cell has the identifier under which its nib was
    // registered.
    EXPECT_EQ(nib->reuseIdentifier(), "nib");

    EXPECT_TRUE(table->userTapSectionIndexTitle(2));
    // Section 2 starts at 154. The content is 338 high in a table of 100, so offsets up to 238 are
    // possible and the jump is not cut short.
    EXPECT_EQ(table->contentOffset().y, 22 + 44 + 88);
    EXPECT_TRUE(table->userTapSectionIndexTitle(1));
    EXPECT_EQ(table->contentOffset().y, 22 + 44);
    // There are three index titles, so 3 is one past the last and nothing is chosen.
    EXPECT_FALSE(table->userTapSectionIndexTitle(3));
    Nib::resetRegistry();
}

// A subtitle cell stacks its title over its detail; with no detail to show (none made, or
// an empty one) the title stands in the middle of the row, beside the picture's centre.
TEST(TableViewTest, ASubtitleCellWithoutADetailCentresItsTitle) {
    test::UiEnvironment env;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "c");
    cell->setFrame({0, 0, 320, 60});
    cell->imageView()->setImage(std::make_shared<Image>(38, 38));
    cell->textLabel()->setText("已选课程");
    const auto titleMiddle = [&] {
        // Layout is asked for again on each call, so the position read belongs to the cell's
        // present contents.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        return cell->textLabel()->frame().midY();
    };
    // Read before the detail label is first touched, because asking for that label is what makes
    // it. The middle of a 60-point row is 30.
    EXPECT_EQ(titleMiddle(), 30);
    cell->detailTextLabel()->setNumberOfLines(0);  // made, and left empty
    EXPECT_EQ(titleMiddle(), 30);
    EXPECT_EQ(cell->imageView()->frame().midY(), 30);
    // With text in the detail the two labels share the height, so the title moves above the middle
    // and the detail lies below it.
    cell->detailTextLabel()->setText("第二轮");
    EXPECT_LT(titleMiddle(), 30);
    EXPECT_GT(cell->detailTextLabel()->frame().midY(), 30);
}

// A cell's labels keep 15 points from its edge; beside an accessory they run to the content
// view's edge (the accessory's room begins there), so a title that fits shows whole.
TEST(TableViewTest, ACellsTitleRunsToItsAccessorysRoom) {
    test::UiEnvironment env;
    struct Case {
        TableViewCellStyle style;
        TableViewCellAccessoryType accessory;
        double contentWidth, titleRight;
    };
    // An accessory takes 320 − 287 = 33 points, and the title runs right up to that edge. Without
    // one the content is the full 320 wide and the title stops 15 short, at 305.
    for (const Case& c : {Case{TableViewCellStyle::Subtitle, TableViewCellAccessoryType::DisclosureIndicator, 287, 287},
                          Case{TableViewCellStyle::Default, TableViewCellAccessoryType::Checkmark, 287, 287},
                          Case{TableViewCellStyle::Subtitle, TableViewCellAccessoryType::None, 320, 305}}) {
        auto cell = std::make_shared<TableViewCell>(c.style, "c");
        cell->setFrame({0, 0, 320, 60});
        cell->setAccessoryType(c.accessory);
        cell->imageView()->setImage(std::make_shared<Image>(38, 38));
        cell->textLabel()->setText("2026-2027学年第一轮选课");
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->contentView()->frame().width(), c.contentWidth);
        // The picture takes 38 points and the spacing around it the other 30, whatever the style
        // or accessory.
        EXPECT_EQ(cell->textLabel()->frame().minX(), 68);
        EXPECT_EQ(cell->textLabel()->frame().maxX(), c.titleRight);
    }
    // A title as wide as the room shows whole.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "c");
    cell->setFrame({0, 0, 320, 60});
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->imageView()->setImage(std::make_shared<Image>(38, 38));
    cell->textLabel()->setText("2026-2027学年第一轮选课");
    cell->layoutIfNeeded();
    // The room is 287 − 68 = 219 points. This is asserted first because a title that measured
    // wider could not show whole, and the next check would then say nothing about the layout.
    ASSERT_LE(TextMetrics::widthOf(cell->textLabel()->text(), cell->textLabel()->font()), 219);
    EXPECT_EQ(cell->textLabel()->displayedLines(), std::vector<std::string>{cell->textLabel()->text()});
}

class ListScreen : public TableViewController {
public:
    int asked = 0;
    int tableViewNumberOfRowsInSection(TableView&, int) override {
        ++asked;
        return 2;
    }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override {
        // A new cell for each request, without the pool, is enough for two rows that never scroll.
        return std::make_shared<TableViewCell>();
    }
};

TEST(TableViewTest, TableScreenIsItsTablesSourceAndLoadsOnAppearance) {
    test::UiEnvironment env;
    auto screen = std::make_shared<ListScreen>();
    env.show(screen);
    // The table is the screen's view itself, not a child of it. The test sets no source and asks
    // for no reload, so the rows found below come from showing the screen.
    EXPECT_EQ(screen->view(), screen->tableView());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->tableView()->visibleCells().size(), 2u);
}

}  // namespace
