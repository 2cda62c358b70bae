/*
 * Lays a data source's sections and rows out as one column of y positions and keeps cells just for
 * the rows that meet the bounds. reloadModel asks for counts, titles and heights and fills
 * sections_; layoutCells then compares those positions with the bounds, returns cells that left to
 * the pool and asks for the ones now needed. The geometry queries and the layout load the model
 * first when it is stale. Selection is kept as a path in selected_, apart from the cells, so it
 * outlives a cell that scrolls away.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Display.h"
#include "platform/ui/Storyboard.h"

namespace ui {

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      headerHeight_(style == TableViewStyle::Plain ? 22 : 35),
      footerHeight_(style == TableViewStyle::Plain ? 22 : 17) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::rgb(239, 239, 244));
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* ds) {
    dataSource_.reset(ds);
    // Just marks the model stale: the new source is asked at the next layout or the next query
    // that needs counts.
    modelLoaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* d) {
    delegate_.reset(d);
    // The base class keeps its own delegate, so it must be given the same one for scroll events.
    // The model goes stale too, as row and section heights come from the delegate.
    ScrollView::setDelegate(d);
    modelLoaded_ = false;
    setNeedsLayout();
}

void TableView::ensureModel() {
    if (!modelLoaded_) reloadModel();
}

void TableView::reloadModel() {
    display::mark();
    // Set before the data source is asked, so that a callback which queries the table, such as
    // numberOfSections, does not start another reload from inside this one.
    modelLoaded_ = true;
    for (auto& s : sections_) {
        // The views of the old sections must leave the table before sections_ drops them;
        // layoutFixedViews adds the new ones.
        if (s.headerView) s.headerView->removeFromSuperview();
        if (s.footerView) s.footerView->removeFromSuperview();
    }
    sections_.clear();
    indexTitles_.clear();
    // Locked for the whole pass, so neither object can go away between two questions.
    auto ds = dataSource_.lock();
    auto dg = delegate_.lock();
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    if (ds) {
        // A negative count is taken as zero; cast to size_t it would become a huge size.
        int n = std::max(0, ds->numberOfSectionsInTableView(*this));
        sections_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Section& s = sections_[static_cast<std::size_t>(i)];
            s.rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, i));
            s.headerTitle = ds->tableViewTitleForHeaderInSection(*this, i);
            s.footerTitle = ds->tableViewTitleForFooterInSection(*this, i);
        }
        indexTitles_ = ds->sectionIndexTitlesForTableView(*this);
        // Heights of every section and row, before any cell is asked for.
        for (int i = 0; i < n; ++i) {
            Section& s = sections_[static_cast<std::size_t>(i)];
            if (dg) {
                s.headerView = dg->tableViewViewForHeaderInSection(*this, i);
                s.footerView = dg->tableViewViewForFooterInSection(*this, i);
            }
            auto hh = dg ? dg->tableViewHeightForHeaderInSection(*this, i) : std::nullopt;
            auto fh = dg ? dg->tableViewHeightForFooterInSection(*this, i) : std::nullopt;
            bool plain = style_ == TableViewStyle::Plain;
            // The delegate's answer wins, even when it is 0. Otherwise a grouped table always gets
            // the default height, and a plain one only for a section with a title or view: a plain
            // section titled at the top alone gets 22 for its header and 0 for its footer.
            s.headerHeight = hh ? *hh : (!plain || s.headerTitle || s.headerView) ? headerHeight_ : 0;
            s.footerHeight = fh ? *fh : (!plain || s.footerTitle || s.footerView) ? footerHeight_ : 0;
            s.heights.resize(static_cast<std::size_t>(s.rows));
            for (int r = 0; r < s.rows; ++r) {
                auto h = dg ? dg->tableViewHeightForRowAtIndexPath(*this, IndexPath{i, r}) : std::nullopt;
                s.heights[static_cast<std::size_t>(r)] = h ? *h : rowHeight_;
            }
        }
    }
    // Heights become content positions by a running sum. With a table header of 50, a section
    // header of 22, two rows of 44 and no footer, top is 50, rowTops are 72 and 116, and footerTop
    // is 160, where the next section starts.
    for (auto& s : sections_) {
        s.top = y;
        y += s.headerHeight;
        s.rowTops.resize(s.heights.size());
        for (std::size_t r = 0; r < s.heights.size(); ++r) {
            s.rowTops[r] = y;
            y += s.heights[r];
        }
        s.footerTop = y;
        y += s.footerHeight;
    }
    if (tableFooter_) y += tableFooter_->frame().height();
    setContentSize(Size{bounds().width(), y});
}

void TableView::reloadData() {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    // Cells go to the pool before the map is cleared, so the next layout can reuse them. The
    // selection is dropped, as its path may now mean another row. Counts and heights are asked at
    // once, cells only when the table lays out.
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    if (selected_) selected_.reset();
    modelLoaded_ = false;
    reloadModel();
    setNeedsLayout();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    // Inside an update block nothing is done here, as the closing endUpdates reloads everything.
    if (updateDepth_ > 0) return;
    ensureModel();
    // Gives back just the cells of these rows; layoutCells below finds them missing and asks for
    // new ones. Counts and heights stay as loaded, so a row whose height changed needs reloadData.
    for (const auto& ip : paths) {
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            enqueue(it->second);
            visible_.erase(it);
        }
    }
    setNeedsLayout();
    layoutCells();
}

// This and the four calls below ignore which rows or sections are named and reload the whole
// table, or leave that to endUpdates. The data source must already answer with its new counts when
// the reload comes.
void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::insertSections(const std::vector<int>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::deleteSections(const std::vector<int>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::beginUpdates() { ++updateDepth_; }
void TableView::endUpdates() {
    // Blocks nest, and just the outermost end reloads: after two begins the first end lowers the
    // depth to 1 and the second to 0. An end without a begin does nothing.
    if (updateDepth_ > 0 && --updateDepth_ == 0) reloadData();
}

// Takes a cell off the table and clears its selected and highlighted state, so that the next row
// to use it does not show them. A cell without a reuse identifier is not pooled; the table lets go
// of it.
void TableView::enqueue(const TableViewCellPtr& cell) {
    if (!cell) return;
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    auto it = pool_.find(identifier);
    if (it != pool_.end() && !it->second.empty()) {
        // The cell pooled last is taken first, and prepareForReuse runs on pooled cells only, not
        // on ones fresh from a factory.
        auto cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto f = factories_.find(identifier);
    if (f == factories_.end()) return nullptr;
    auto cell = f->second();
    // The identifier is set on the new cell because enqueue files it by that name; without it the
    // cell would never come back to this pool.
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
}

TableViewCellPtr TableView::dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                                          const IndexPath&) {
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    // Makes a plain cell when the pool, the registered factory or the nib yields none, so callers
    // of this form get a cell in every case.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    return cell;
}

void TableView::registerNibForCellReuseIdentifier(const std::string& nibName, const std::string& identifier) {
    // The nib is loaded each time a new cell is needed, not at registration. A nib whose root view
    // is not a table cell gives null. Registering an identifier again replaces its factory but
    // leaves the cells already pooled.
    factories_[identifier] = [nibName]() -> TableViewCellPtr {
        auto v = Nib::instantiate(nibName);
        return std::dynamic_pointer_cast<TableViewCell>(v);
    };
}

void TableView::registerCellFactoryForReuseIdentifier(std::function<TableViewCellPtr()> factory,
                                                      const std::string& identifier) {
    factories_[identifier] = std::move(factory);
}

// Counts the cells waiting in the pool at this moment, not those on screen.
std::size_t TableView::reusePoolSize(const std::string& identifier) const {
    auto it = pool_.find(identifier);
    return it == pool_.end() ? 0 : it->second.size();
}

int TableView::numberOfSections() {
    ensureModel();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return sections_[static_cast<std::size_t>(section)].rows;
}

// Gives an empty rect for a path outside the model, which layoutCells relies on to drop cells of
// rows that no longer exist.
Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureModel();
    if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return Rect();
    const Section& s = sections_[static_cast<std::size_t>(ip.section)];
    if (ip.row < 0 || ip.row >= s.rows) return Rect();
    return Rect(0, s.rowTops[static_cast<std::size_t>(ip.row)], bounds().width(),
                s.heights[static_cast<std::size_t>(ip.row)]);
}

Rect TableView::rectForSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
    const Section& s = sections_[static_cast<std::size_t>(section)];
    // Spans the header, the rows and the footer.
    return Rect(0, s.top, bounds().width(), s.footerTop + s.footerHeight - s.top);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return Rect(0, s.top, bounds().width(), s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return Rect(0, s.footerTop, bounds().width(), s.footerHeight);
}

// Only y counts. A row owns its top edge but not its bottom one: with rows at 0 to 44 and 44 to
// 88, y 44 is the second row. Points on headers, footers or the table's own header and footer give
// nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureModel();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        for (std::size_t r = 0; r < s.heights.size(); ++r)
            if (p.y >= s.rowTops[r] && p.y < s.rowTops[r] + s.heights[r])
                return IndexPath{static_cast<int>(i), static_cast<int>(r)};
    }
    return std::nullopt;
}

// Knows only cells now on the table; a pooled cell has no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

// The result runs by section, then row, the order of the map's keys. Called from a callback during
// a layout, it does not lay out again and returns the cells placed so far.
std::vector<TableViewCellPtr> TableView::visibleCells() {
    layoutCells();
    std::vector<TableViewCellPtr> out;
    for (const auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutCells();
    std::vector<IndexPath> out;
    for (const auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

// Null for a row that is off screen, even though the row exists.
TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    layoutCells();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

ViewPtr TableView::headerViewForSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return nullptr;
    return sections_[static_cast<std::size_t>(section)].headerView;
}

ViewPtr TableView::footerViewForSection(int section) {
    ensureModel();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return nullptr;
    return sections_[static_cast<std::size_t>(section)].footerView;
}

void TableView::setTableHeaderView(ViewPtr v) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(v);
    if (tableHeader_) addSubview(tableHeader_);
    // The header's height shifts every section below it, so a loaded model is built again, which
    // asks the data source and delegate anew. A model not yet loaded picks the height up on its
    // first load.
    if (modelLoaded_) reloadModel();
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr v) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(v);
    if (tableFooter_) addSubview(tableFooter_);
    // The footer's height is part of the content size, which reloadModel works out.
    if (modelLoaded_) reloadModel();
    setNeedsLayout();
}

void TableView::setBackgroundView(ViewPtr v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // Index 0 keeps it behind everything else; layoutCells inserts cells just above it.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void TableView::layoutFixedViews() {
    Rect b = bounds();
    // The bounds are the visible part of the content, so the background is moved with them and
    // stays in place on screen while the rows scroll.
    if (backgroundView_) backgroundView_->setFrame(b);
    if (tableHeader_) {
        Rect f = tableHeader_->frame();
        tableHeader_->setFrame(Rect(0, 0, b.width(), f.height()));
    }
    double end = contentSize().height;
    if (tableFooter_) {
        Rect f = tableFooter_->frame();
        // The content size already includes the footer, so it sits that much above the end:
        // content of 500 with a footer of 40 puts it at 460.
        tableFooter_->setFrame(Rect(0, end - f.height(), b.width(), f.height()));
    }
    for (auto& s : sections_) {
        if (s.headerView) {
            s.headerView->setFrame(Rect(0, s.top, b.width(), s.headerHeight));
            // Added on the first layout after a reload; later passes only move the frame.
            if (s.headerView->superview().get() != this) addSubview(s.headerView);
        }
        if (s.footerView) {
            s.footerView->setFrame(Rect(0, s.footerTop, b.width(), s.footerHeight));
            if (s.footerView->superview().get() != this) addSubview(s.footerView);
        }
    }
}

void TableView::layoutCells() {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    // Callbacks and frame changes below can lead back here. A nested pass would change visible_
    // while the outer one is working on it, so it returns at once.
    if (inLayout_) return;
    inLayout_ = true;
    // Holds the table alive to the end of the pass, as a callback may release its last owner.
    auto keep = Weak<TableView>(this).lock();
    ensureModel();
    layoutFixedViews();
    Rect visibleRect = bounds();
    // Rows that left the screen give their cells back first, so that new rows reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Both rows that scrolled out and rows the model no longer has are given back here. erase
        // returns the next iterator, which keeps the walk valid.
        Rect r = rectForRowAtIndexPath(it->first);
        if (r.isEmpty() || !r.intersects(visibleRect)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto ds = dataSource_.lock();
    for (std::size_t si = 0; ds && si < sections_.size(); ++si) {
        const Section& s = sections_[si];
        // Skips sections whose rows all end above the visible part or that start below it, without
        // looking at their rows.
        if (s.footerTop < visibleRect.minY() || s.top >= visibleRect.maxY()) continue;
        for (std::size_t r = 0; r < s.heights.size(); ++r) {
            Rect rr(0, s.rowTops[r], visibleRect.width(), s.heights[r]);
            // Row tops only grow, so the first row below the visible part ends the section. With
            // bounds from 100 to 300 and rows of 44 from 0, rows 0 and 1 are passed over, rows 2
            // to 6 are placed, and row 7, at 308, stops the loop.
            if (rr.minY() >= visibleRect.maxY()) break;
            if (rr.isEmpty() || !rr.intersects(visibleRect)) continue;
            IndexPath ip{static_cast<int>(si), static_cast<int>(r)};
            auto found = visible_.find(ip);
            if (found != visible_.end()) {
                // The cell stays, but its frame may have changed through a new width or a reloaded
                // model.
                found->second->setFrame(rr);
                continue;
            }
            ++cellRequests_;
            auto cell = ds->tableViewCellForRowAtIndexPath(*this, ip);
            // A row without a cell stays blank and is asked for again at the next layout.
            if (!cell) continue;
            cell->setFrame(rr);
            // The cell takes its state from selected_, so a selected row that scrolled away is
            // shown selected when it returns.
            cell->setSelected(selected_ && *selected_ == ip);
            visible_[ip] = cell;
            // Cells go in low, above the background view only, so that section headers and footers
            // added at the end stay in front.
            std::size_t index = backgroundView_ ? 1 : 0;
            insertSubviewAtIndex(cell, index);
            // Told after the cell has its place but before it is laid out, so what the delegate
            // changes is included in this layout.
            if (auto dg = delegate_.lock()) dg->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, ip);
            cell->layoutIfNeeded();
            if (!dataSource_.lock()) break;
        }
    }
    inLayout_ = false;
}

void TableView::layoutSubviews() { layoutCells(); }

void TableView::contentOffsetChanged() {
    // Scrolling places cells at once. Before the first load it does nothing, so moving an empty
    // table does not question the data source.
    if (modelLoaded_) layoutCells();
}

void TableView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    // Only the width follows the bounds; row heights are not asked again, so heights that depend
    // on the size need a reload.
    if (modelLoaded_) setContentSize(Size{bounds().width(), contentSize().height});
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated) {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    Rect r = rectForRowAtIndexPath(ip);
    // A path past the end of its section is ignored, while an existing row of zero height can
    // still be scrolled to.
    if (r.isEmpty() && r.height() <= 0 && numberOfRowsInSection(ip.section) <= ip.row) return;
    // Placed in the part of the list its insets leave in view (a keyboard may cover its foot).
    const EdgeInsets in = contentInset();
    const double top = in.top, h = bounds().height() - in.top - in.bottom;
    Point p = contentOffset();
    switch (pos) {
    case TableViewScrollPosition::Top: p.y = r.y() - top; break;
    // With a height of 400, a bottom inset of 100 and no top inset, h is 300, and a row from 500
    // to 544 gets offset 522 - 150 = 372.
    case TableViewScrollPosition::Middle: p.y = r.midY() - top - h / 2; break;
    case TableViewScrollPosition::Bottom: p.y = r.maxY() - top - h; break;
    case TableViewScrollPosition::None:
        // Moves only as far as needed. With the same numbers and offset 0, the row's end at 544
        // lies past 300, so the offset becomes 244. The top is checked last, so a row taller than
        // the view shows its start.
        if (r.maxY() > p.y + top + h) p.y = r.maxY() - top - h;
        if (r.y() < p.y + top) p.y = r.y() - top;
        break;
    }
    setContentOffsetAnimated(clamp(p), animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos) {
    FND_CHECK_MAIN_THREAD("ui::TableView");
    if (selected_) {
        // The old cell must be cleared while selected_ still names it.
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelectedAnimated(false, animated);
    }
    // Stored before the scroll, so a cell created on the way there already comes up selected. The
    // delegate is not told of a selection made in code.
    selected_ = ip;
    if (!ip) return;
    if (pos != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, pos, animated);
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelectedAnimated(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    if (selected_ && *selected_ == ip) selected_.reset();
    // Looks in visible_ directly, without a layout; an off-screen row needs no more than the
    // cleared path.
    auto it = visible_.find(ip);
    if (it != visible_.end()) it->second->setSelectedAnimated(false, animated);
}

void TableView::setEditingAnimated(bool e, bool) {
    display::mark();
    editing_ = e;
    for (auto& [ip, c] : visible_) c->setEditing(e);
}

bool TableView::userSelectRow(const IndexPath& ip) {
    // An unknown section counts zero rows, so this test also refuses a bad section.
    if (!allowsSelection_ || ip.row >= numberOfRowsInSection(ip.section) || ip.row < 0) return false;
    // The delegate's answers may close the screen, so the table and its delegate are held until
    // the last call is made.
    auto keep = Weak<TableView>(this).lock();
    auto dg = delegate_.lock();
    auto cell = cellForRowAtIndexPath(ip);
    if (cell) cell->setHighlighted(true);
    std::optional<IndexPath> target = dg ? dg->tableViewWillSelectRowAtIndexPath(*this, ip) : ip;
    if (cell) cell->setHighlighted(false);
    // A refusal still returns true, as the tap did reach a row.
    if (!target) return true;
    if (selected_ && *selected_ != *target) {
        // A copy, because deselectRowAtIndexPath resets selected_ and the path is needed again for
        // the delegate.
        IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (dg) dg->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selected_ = *target;
    // The delegate may have chosen another row than the one tapped, so the cell is looked up
    // again. Tapping the selected row once more skips the deselect step but still reports
    // did-select.
    if (auto c = cellForRowAtIndexPath(*target)) c->setSelected(true);
    if (dg) dg->tableViewDidSelectRowAtIndexPath(*this, *target);
    return true;
}

bool TableView::tapped(View& hit, Point) {
    for (const auto& [ip, cell] : visible_)
        if (hit.isDescendantOfView(cell.get())) {
            // A copy: selecting may lay out or reload and erase this entry of visible_. For the
            // same reason the loop is left straight afterwards.
            IndexPath path = ip;
            userSelectRow(path);
            return true;
        }
    return false;
}

bool TableView::userTapSectionIndexTitle(int index) {
    ensureModel();
    if (index < 0 || index >= static_cast<int>(indexTitles_.size())) return false;
    auto ds = dataSource_.lock();
    if (!ds) return false;
    // The data source maps the title to a section, as there may be fewer titles than sections; an
    // answer outside the table is refused.
    int section = ds->tableViewSectionForSectionIndexTitleAtIndex(*this, indexTitles_[static_cast<std::size_t>(index)],
                                                                  index);
    if (section < 0 || section >= static_cast<int>(sections_.size())) return false;
    Point p = contentOffset();
    p.y = sections_[static_cast<std::size_t>(section)].top;
    setContentOffset(clamp(p));
    return true;
}

bool TableView::userDeleteRow(const IndexPath& ip) {
    auto ds = dataSource_.lock();
    if (!ds || ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return false;
    if (!ds->tableViewCanEditRowAtIndexPath(*this, ip)) return false;
    // The table does not remove the row itself. The data source changes its data here and then
    // tells the table to reload or delete.
    ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

}  // namespace ui
