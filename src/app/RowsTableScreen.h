#pragma once
// A table screen (a ui::TableViewController or one of its bases) whose rows are described
// with ui::TableRows, or a list of one row kind (ui::ListRows): the table's row calls go to
// the rows.
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/ListRows.h"
#include "platform/ui/TableRows.h"

template <class Base, class Rows = ui::TableRows>
class RowsTableScreen : public Base {
public:
    using Base::Base;

    int numberOfSectionsInTableView(ui::TableView& table) override { return rows_.numberOfSectionsInTableView(table); }
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override {
        return rows_.tableViewNumberOfRowsInSection(table, section);
    }
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        return rows_.tableViewCellForRowAtIndexPath(table, ip);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        return rows_.tableViewHeightForRowAtIndexPath(table, ip);
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        rows_.tableViewDidSelectRowAtIndexPath(table, ip);
    }

protected:
    void setRows(std::vector<ui::Row> rows) { rows_.setRows(std::move(rows)); }
    Rows& rows() { return rows_; }
    const Rows& rows() const { return rows_; }

private:
    Rows rows_;
};
