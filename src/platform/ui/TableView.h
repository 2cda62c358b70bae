#pragma once
// A table: sections of rows, asked of a data source; heights and headers asked of a
// delegate. reloadData asks for the counts and every height at once; cells are asked
// only for rows that are visible when the table lays out (at the end of the run-loop turn,
// on layoutIfNeeded, and on every scroll). A row that scrolls away gives its cell back to
// the reuse pool of its identifier.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0;
    static IndexPath forRowInSection(int row, int section) { return IndexPath{section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewDataSource : public virtual Object {
public:
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int) { return std::nullopt; }
    // Titles of the section index at the right edge; none: no index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    // The section to show for an index title; default: the same position.
    virtual int tableViewSectionForSectionIndexTitleAtIndex(TableView&, const std::string&, int index) { return index; }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle, const IndexPath&) {
    }
};

// Answers left at nullopt / null fall back to the table's own values.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual ViewPtr tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual ViewPtr tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) {}
    // Return another path to select that row instead, or nullopt to refuse.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&,
                                                                                                  const IndexPath&) {
        return std::nullopt;
    }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(TableViewDataSource* ds);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* d);

    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation a);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation a);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation a);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation a);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation a);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation a);
    void beginUpdates();
    void endUpdates();

    // Reuse. A cell made by a registered nib or factory is always available from the
    // ForIndexPath form; the plain form returns null when the pool is empty and nothing
    // is registered.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    TableViewCellPtr dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier, const IndexPath& ip);
    void registerNibForCellReuseIdentifier(const std::string& nibName, const std::string& identifier);
    void registerCellFactoryForReuseIdentifier(std::function<TableViewCellPtr()> factory,
                                               const std::string& identifier);

    // Each asks the data source first when the table has not since it was given one.
    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& ip);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // Lays out first, so these answer for what is on screen now.
    std::vector<TableViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    TableViewCellPtr cellForRowAtIndexPath(const IndexPath& ip);
    // The header / footer view that the delegate supplied for a section, if any.
    ViewPtr headerViewForSection(int section);
    ViewPtr footerViewForSection(int section);

    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated);
    void selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool isEditing() const { return editing_; }
    void setEditingAnimated(bool e, bool animated);

    // The user taps a row (the UI driver): highlight, will-select, select, did-select.
    // Returns false when the row is off the table or selection is off.
    bool userSelectRow(const IndexPath& ip);
    // The user taps a title of the section index: scrolls to the section it names.
    bool userTapSectionIndexTitle(int index);
    // The user swipes a row and confirms delete (commit editing style Delete).
    bool userDeleteRow(const IndexPath& ip);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { display::change(rowHeight_, h); }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h) { display::change(headerHeight_, h); }
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h) { display::change(footerHeight_, h); }
    const ViewPtr& tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(ViewPtr v);
    const ViewPtr& tableFooterView() const { return tableFooter_; }
    void setTableFooterView(ViewPtr v);
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr v);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { display::change(separatorStyle_, s); }
    std::optional<Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> c) { display::change(separatorColor_, c); }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets i) { display::change(separatorInset_, i); }
    std::optional<Color> sectionIndexColor() const { return indexColor_; }
    void setSectionIndexColor(std::optional<Color> c) { display::change(indexColor_, c); }
    std::optional<Color> sectionIndexBackgroundColor() const { return indexBackground_; }
    void setSectionIndexBackgroundColor(std::optional<Color> c) { display::change(indexBackground_, c); }
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }

    // How many times the data source was asked for a cell (tests of reuse).
    std::size_t cellRequestCount() const { return cellRequests_; }
    // How many cells were made new (not from the pool) by dequeue with a registration.
    std::size_t reusePoolSize(const std::string& identifier) const;

    // A tap in one of the cells selects its row.
    bool tapped(View& hit, Point pointInSelf) override;
    void layoutSubviews() override;

protected:
    void contentOffsetChanged() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    struct Section {
        int rows = 0;
        double headerHeight = 0, footerHeight = 0;
        std::optional<std::string> headerTitle, footerTitle;
        std::vector<double> heights;
        double top = 0;  // content y of the header
        std::vector<double> rowTops;
        double footerTop = 0;
        ViewPtr headerView, footerView;
    };
    void reloadModel();
    void layoutCells();
    void enqueue(const TableViewCellPtr& cell);
    void layoutFixedViews();
    void ensureModel();

    TableViewStyle style_;
    Weak<TableViewDataSource> dataSource_;
    Weak<TableViewDelegate> delegate_;
    std::vector<Section> sections_;
    bool modelLoaded_ = false;
    std::map<IndexPath, TableViewCellPtr> visible_;
    std::map<std::string, std::vector<TableViewCellPtr>> pool_;
    std::map<std::string, std::function<TableViewCellPtr()>> factories_;
    std::optional<IndexPath> selected_;
    bool allowsSelection_ = true, editing_ = false;
    int updateDepth_ = 0;
    double rowHeight_ = 44, headerHeight_, footerHeight_;
    ViewPtr tableHeader_, tableFooter_, backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_, indexColor_, indexBackground_;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::vector<std::string> indexTitles_;
    std::size_t cellRequests_ = 0;
    bool inLayout_ = false;
};

}  // namespace ui
