#pragma once
// Table screens describe their rows instead of switching over row numbers: each row says
// what kind of cell it is, how tall it is, how its cell is filled and what a tap on it
// does. A screen derives from TableRows (in place of the data source and delegate),
// hands it the rows and sets itself as the table's data source and delegate; it may still
// override any other call of the two.
//
//     setRows({
//         {.height = 45, .configure = [](ui::TableViewCell& c) { c.textLabel()->setText("..."); }},
//         {.kind = ui::newCell<AccountCell>(), .height = 60,
//          .configure = ui::cellAs<AccountCell>([this](AccountCell& c) { ... })},
//         {.kind = ui::reusedCell("news"), .configure = ..., .tap = [this] { openNews(); }},
//     });
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace ui {

// How a row's cell is made; the table is where reused cells wait.
using RowKind = std::function<TableViewCellPtr(TableView&)>;

// A new cell every time the table asks (forms whose rows never repeat).
template <class Cell = TableViewCell>
RowKind newCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {}) {
    return [style, reuseIdentifier](TableView&) -> TableViewCellPtr {
        return std::make_shared<Cell>(style, reuseIdentifier);
    };
}

// A cell from the table's pool of that identifier, made new when the pool is empty (lists).
// The row's configure then fills every part it shows, as the cell may have shown another row.
template <class Cell = TableViewCell>
RowKind reusedCell(std::string reuseIdentifier, TableViewCellStyle style = TableViewCellStyle::Default) {
    return [style, reuseIdentifier](TableView& table) -> TableViewCellPtr {
        if (auto cell = table.dequeueReusableCellWithIdentifier(reuseIdentifier)) return cell;
        return std::make_shared<Cell>(style, reuseIdentifier);
    };
}

// A cell from the table's pool of that identifier, made from the cell's own nib (Nib::of<Cell>)
// when the pool is empty (the nib is registered for the identifier the first time).
template <class Cell>
RowKind nibCell(std::string reuseIdentifier) {
    return [reuseIdentifier](TableView& table) -> TableViewCellPtr {
        if (auto cell = table.dequeueReusableCellWithIdentifier(reuseIdentifier)) return cell;
        table.registerNibForCellReuseIdentifier(Nib::of<Cell>(), reuseIdentifier);
        return table.dequeueReusableCellWithIdentifier(reuseIdentifier);
    };
}

// A row's height: points, or measured whenever the table asks (a height that follows the
// screen's size). Left empty, the table's own row height.
class RowHeight {
public:
    // Implicit, so that a row reads {.height = 45} or {.height = [this] { return ...; }}.
    RowHeight() = default;
    RowHeight(double points) : points_(points) {}
    template <class Measure, class = std::enable_if_t<std::is_invocable_r_v<double, Measure>>>
    RowHeight(Measure measure) : measure_(std::move(measure)) {}
    std::optional<double> operator()() const { return measure_ ? std::optional<double>(measure_()) : points_; }

private:
    std::optional<double> points_;
    std::function<double()> measure_;
};

// Any part may be left out: a plain cell, the table's row height, nothing filled in, no tap.
struct Row {
    RowKind kind = newCell();
    RowHeight height = {};
    // Fills the cell each time the table asks for the row.
    std::function<void(TableViewCell&)> configure = {};
    // What selecting the row does.
    std::function<void()> tap = {};
};

// A configure step for a row whose kind makes cells of class Cell (other cells are left alone).
template <class Cell, class Fill>
std::function<void(TableViewCell&)> cellAs(Fill fill) {
    return [fill = std::move(fill)](TableViewCell& cell) {
        if (auto* typed = dynamic_cast<Cell*>(&cell)) fill(*typed);
    };
}

class TableRows : public TableViewDataSource, public TableViewDelegate {
public:
    // One section of rows, or several; the table is reloaded by its owner.
    void setRows(std::vector<Row> rows);
    void setSections(std::vector<std::vector<Row>> sections);
    // The row at the path, or null.
    const Row* rowAt(const IndexPath& ip) const;

    int numberOfSectionsInTableView(TableView&) override;
    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override;

private:
    std::vector<std::vector<Row>> sections_;
};

}  // namespace ui
