#pragma once
// A grid of cells in a scroll view: a vertical layout (rows from the top), or a
// horizontal paged one (pages side by side, each filled row by row from the left). A data
// source gives the count, the item size and the cells (reused by the grid); an action
// delegate hears of taps on items and on empty space.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {

class GridView;

class GridViewCell : public View {
public:
    GridViewCell() = default;
    explicit GridViewCell(Rect frame) : View(frame) {}
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

using GridViewCellPtr = std::shared_ptr<GridViewCell>;

class GridViewDataSource : public virtual Object {
public:
    virtual int numberOfItemsInGridView(GridView&) = 0;
    virtual Size gridViewSizeForItems(GridView&) = 0;
    virtual GridViewCellPtr gridViewCellForItemAtIndex(GridView&, int index) = 0;
};

class GridViewActionDelegate : public virtual Object {
public:
    virtual void gridViewDidTapOnItemAtIndex(GridView&, int /*index*/) {}
    virtual void gridViewDidTapOnEmptySpace(GridView&) {}
};

enum class GridLayoutStrategy { Vertical, HorizontalPagedLTR };

class GridView : public ScrollView {
public:
    explicit GridView(Rect frame = Rect());

    std::shared_ptr<GridViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(GridViewDataSource* ds);
    std::shared_ptr<GridViewActionDelegate> actionDelegate() const { return actionDelegate_.lock(); }
    void setActionDelegate(GridViewActionDelegate* d) { actionDelegate_.reset(d); }

    GridLayoutStrategy layoutStrategy() const { return strategy_; }
    void setLayoutStrategy(GridLayoutStrategy s);
    double itemSpacing() const { return spacing_; }
    void setItemSpacing(double s);
    EdgeInsets minEdgeInsets() const { return minInsets_; }
    void setMinEdgeInsets(EdgeInsets i);
    bool centerGrid() const { return center_; }
    void setCenterGrid(bool c);

    void reloadData();
    // A cell given back by the grid (any identifier matches the empty one), or null.
    GridViewCellPtr dequeueReusableCell();
    GridViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell on show for the item, or null.
    GridViewCellPtr cellForItemAtIndex(int index);
    Rect rectForItemAtIndex(int index) const;
    int itemIndexAtPoint(Point contentPoint) const;  // -1 for empty space
    int numberOfItems() const { return count_; }
    // Items that fit on one page (horizontal) or one row (vertical).
    int columns() const { return cols_; }
    int rowsPerPage() const { return rows_; }

    // The user taps the item (or a point of the content); tells the action delegate.
    void userTapItemAtIndex(int index);
    bool tapped(View& hit, Point pointInSelf) override;

    void layoutSubviews() override;

protected:
    void contentOffsetChanged() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    void computeLayout();
    void layoutCells();

    Weak<GridViewDataSource> dataSource_;
    Weak<GridViewActionDelegate> actionDelegate_;
    GridLayoutStrategy strategy_ = GridLayoutStrategy::Vertical;
    double spacing_ = 10;
    EdgeInsets minInsets_{5, 5, 5, 5};
    bool center_ = false;
    bool loaded_ = false, inLayout_ = false;
    int count_ = 0, cols_ = 1, rows_ = 1;
    Size item_;
    Point origin_;  // top-left of the first item on a page
    std::map<int, GridViewCellPtr> visible_;
    std::vector<GridViewCellPtr> pool_;
};

}  // namespace ui
