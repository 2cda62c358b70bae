/*
 * Lays items of one size out in a grid and has cells only for those in the visible bounds.
 * computeLayout turns the data source's count and item size into columns, rows, an origin and a
 * content size; rectForItemAtIndex derives each frame from these, and layoutCells moves cells that
 * left the bounds to pool_ and asks for those that came in. The data are first read by a layout
 * pass or reloadData; until loaded_ is set, the setters compute no layout.
 */
#include "platform/ui/GridView.h"

#include "platform/ui/Display.h"

#include <cmath>

namespace ui {

GridView::GridView(Rect frame) : ScrollView(frame) {}

void GridView::setDataSource(GridViewDataSource* ds) {
    dataSource_.reset(ds);
    loaded_ = false;
    setNeedsLayout();
}

void GridView::setLayoutStrategy(GridLayoutStrategy s) {
    strategy_ = s;
    setPagingEnabled(s == GridLayoutStrategy::HorizontalPagedLTR);
    if (loaded_) computeLayout();
    setNeedsLayout();
}

void GridView::setItemSpacing(double s) {
    spacing_ = s;
    if (loaded_) computeLayout();
}

void GridView::setMinEdgeInsets(EdgeInsets i) {
    minInsets_ = i;
    if (loaded_) computeLayout();
}

void GridView::setCenterGrid(bool c) {
    center_ = c;
    if (loaded_) computeLayout();
}

void GridView::reloadData() {
    display::mark();
    // Cells still on screen go to the pool too, since an index may now stand for another item; the
    // next pass asks for them afresh.
    for (auto& [i, cell] : visible_) {
        cell->removeFromSuperview();
        pool_.push_back(cell);
    }
    visible_.clear();
    loaded_ = true;
    computeLayout();
    setNeedsLayout();
}

void GridView::computeLayout() {
    display::mark();
    auto ds = dataSource_.lock();
    count_ = ds ? std::max(0, ds->numberOfItemsInGridView(*this)) : 0;
    item_ = ds ? ds->gridViewSizeForItems(*this) : Size{};
    Rect b = bounds();
    double usableW = b.width() - minInsets_.left - minInsets_.right;
    double usableH = b.height() - minInsets_.top - minInsets_.bottom;
    // n columns need n widths but n - 1 gaps, so one spacing is added before dividing: usable
    // width 320, items of 100 and spacing 10 give 330 / 110 = 3. An item wider than the view still
    // gets one column.
    cols_ = item_.width > 0 ? std::max(1, static_cast<int>(std::floor((usableW + spacing_) / (item_.width + spacing_))))
                            : 1;
    rows_ = item_.height > 0
                ? std::max(1, static_cast<int>(std::floor((usableH + spacing_) / (item_.height + spacing_))))
                : 1;
    double gridW = cols_ * item_.width + (cols_ - 1) * spacing_;
    if (strategy_ == GridLayoutStrategy::HorizontalPagedLTR) {
        int perPage = cols_ * rows_;
        int pages = count_ == 0 ? 0 : (count_ + perPage - 1) / perPage;
        // Only the rows in use count for centring: 4 items in 3 columns take 2 rows, even if the
        // page has room for more.
        int rowsUsed = std::min(rows_, count_ == 0 ? 0 : (count_ + cols_ - 1) / cols_);
        double gridH = rowsUsed * item_.height + std::max(0, rowsUsed - 1) * spacing_;
        origin_.x = center_ ? std::max(minInsets_.left, (b.width() - gridW) / 2) : minInsets_.left;
        origin_.y = center_ ? std::max(minInsets_.top, (b.height() - gridH) / 2) : minInsets_.top;
        // A page is as wide as the bounds, insets included; rectForItemAtIndex steps by the same
        // width.
        setContentSize(Size{pages * b.width(), b.height()});
    } else {
        int rowsAll = count_ == 0 ? 0 : (count_ + cols_ - 1) / cols_;
        origin_.x = center_ ? std::max(minInsets_.left, (b.width() - gridW) / 2) : minInsets_.left;
        origin_.y = minInsets_.top;
        double h = rowsAll * item_.height + std::max(0, rowsAll - 1) * spacing_ + minInsets_.top + minInsets_.bottom;
        setContentSize(Size{b.width(), h});
    }
}

Rect GridView::rectForItemAtIndex(int index) const {
    // The empty rectangle intersects nothing, so layoutCells drops cells whose index lies past a
    // smaller count.
    if (index < 0 || index >= count_) return Rect();
    if (strategy_ == GridLayoutStrategy::HorizontalPagedLTR) {
        // With 3 columns and 2 rows, index 7 is on page 1 at place 1: row 0, column 1.
        int perPage = cols_ * rows_;
        int page = index / perPage, inPage = index % perPage;
        int row = inPage / cols_, col = inPage % cols_;
        return Rect(page * bounds().width() + origin_.x + col * (item_.width + spacing_),
                    origin_.y + row * (item_.height + spacing_), item_.width, item_.height);
    }
    int row = index / cols_, col = index % cols_;
    return Rect(origin_.x + col * (item_.width + spacing_), origin_.y + row * (item_.height + spacing_), item_.width,
                item_.height);
}

int GridView::itemIndexAtPoint(Point p) const {
    for (int i = 0; i < count_; ++i)
        if (rectForItemAtIndex(i).contains(p)) return i;
    // Points in the gaps, the insets or past the last item; userTapItemAtIndex takes -1 as a tap
    // on empty space.
    return -1;
}

GridViewCellPtr GridView::dequeueReusableCell() {
    if (pool_.empty()) return nullptr;
    auto cell = pool_.back();
    pool_.pop_back();
    cell->prepareForReuse();
    return cell;
}

GridViewCellPtr GridView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    for (auto it = pool_.rbegin(); it != pool_.rend(); ++it)
        if ((*it)->reuseIdentifier() == identifier) {
            auto cell = *it;
            // The base of a reverse iterator is one place past its element, so it is advanced once
            // to erase the cell just found.
            pool_.erase(std::next(it).base());
            cell->prepareForReuse();
            return cell;
        }
    return nullptr;
}

GridViewCellPtr GridView::cellForItemAtIndex(int index) {
    // Brings the cells up to date with the current bounds first; an item outside them gives null.
    layoutCells();
    auto it = visible_.find(index);
    return it == visible_.end() ? nullptr : it->second;
}

void GridView::layoutCells() {
    // A data source that calls cellForItemAtIndex while making a cell comes back here; the nested
    // pass must not change visible_ under the outer one.
    if (inLayout_) return;
    inLayout_ = true;
    auto keep = Weak<GridView>(this).lock();
    if (!loaded_) {
        loaded_ = true;
        computeLayout();
    }
    Rect visible = bounds();
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Cells that left are pooled before new ones are asked for, so the data source can reuse
        // them in this same pass.
        if (!rectForItemAtIndex(it->first).intersects(visible)) {
            it->second->removeFromSuperview();
            pool_.push_back(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto ds = dataSource_.lock();
    for (int i = 0; ds && i < count_; ++i) {
        Rect r = rectForItemAtIndex(i);
        if (!r.intersects(visible) || visible_.count(i)) continue;
        auto cell = ds->gridViewCellForItemAtIndex(*this, i);
        // Without a cell the place stays empty, and the next pass asks again.
        if (!cell) continue;
        cell->setFrame(r);
        visible_[i] = cell;
        addSubview(cell);
    }
    inLayout_ = false;
}

void GridView::layoutSubviews() { layoutCells(); }

void GridView::contentOffsetChanged() {
    // Scrolling before the first load must not trigger it.
    if (loaded_) layoutCells();
}

void GridView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    if (loaded_) {
        computeLayout();
        // The new size may change the columns, and layoutCells sets frames only for cells it adds,
        // so those already shown are moved here.
        for (auto& [i, cell] : visible_) cell->setFrame(rectForItemAtIndex(i));
    }
}

void GridView::userTapItemAtIndex(int index) {
    auto d = actionDelegate_.lock();
    if (!d) return;
    if (index < 0 || index >= count_) d->gridViewDidTapOnEmptySpace(*this);
    else d->gridViewDidTapOnItemAtIndex(*this, index);
}

bool GridView::tapped(View&, Point p) {
    // p is in content coordinates (bounds include the offset).
    userTapItemAtIndex(itemIndexAtPoint(p));
    return true;
}

}  // namespace ui
