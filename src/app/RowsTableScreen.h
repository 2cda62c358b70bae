#pragma once
// A table screen (a ui::TableViewController or one of its bases) whose rows are described
// with ui::TableRows: the table's row calls go to the described rows.
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/TableRows.h"

template <class Base>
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

private:
    ui::TableRows rows_;
};
