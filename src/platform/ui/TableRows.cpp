/*
 * Answers a table's data source and delegate calls from a stored list of row descriptions. Cell,
 * height and tap calls look their row up through rowAt, so a path outside the list gives no cell,
 * no height and no action. New rows replace the old list whole, and the table shows them after its
 * owner reloads it.
 */
#include "platform/ui/TableRows.h"

namespace ui {

void TableRows::setRows(std::vector<Row> rows) { setSections({std::move(rows)}); }

void TableRows::setSections(std::vector<std::vector<Row>> sections) { sections_ = std::move(sections); }

// The pointer is into sections_, so it holds only until the rows are next set.
const Row* TableRows::rowAt(const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return nullptr;
    const auto& rows = sections_[static_cast<std::size_t>(ip.section)];
    if (ip.row < 0 || ip.row >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(ip.row)];
}

int TableRows::numberOfSectionsInTableView(TableView&) { return static_cast<int>(sections_.size()); }

int TableRows::tableViewNumberOfRowsInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
}

TableViewCellPtr TableRows::tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& ip) {
    const Row* row = rowAt(ip);
    if (!row) return nullptr;
    auto cell = row->kind ? row->kind(table) : nullptr;
    if (cell && row->configure) row->configure(*cell);
    return cell;
}

std::optional<double> TableRows::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) {
    const Row* row = rowAt(ip);
    // Nullopt makes the table use its own row height.
    return row ? row->height() : std::nullopt;
}

void TableRows::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) {
    // A copy: the tap may describe the rows anew.
    const Row* row = rowAt(ip);
    if (!row || !row->tap) return;
    const auto tap = row->tap;
    tap();
}

}  // namespace ui
