/*
 * Makes a screen-sized table on demand, or takes one set from outside, and shows it as the
 * controller's view. tableView() goes through view() so that loading has happened before the table
 * is used.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Screen.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

void TableViewController::loadView() {
    if (!table_) {
        table_ = std::make_shared<TableView>(Screen::mainScreen().bounds(), style_);
        table_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        table_->setDataSource(this);
        table_->setDelegate(this);
    }
    setView(table_);
}

const std::shared_ptr<TableView>& TableViewController::tableView() {
    (void)view();
    return table_;
}

void TableViewController::setTableView(std::shared_ptr<TableView> t) {
    table_ = std::move(t);
    // Before loading, the table is just kept; loadView then finds it and makes none of its own.
    if (isViewLoaded()) setView(table_);
}

void TableViewController::viewWillAppear(bool animated) {
    if (!reloadedOnce_) {
        reloadedOnce_ = true;
        tableView()->reloadData();
    }
    if (clearsSelection_)
        if (auto ip = tableView()->indexPathForSelectedRow()) table_->deselectRowAtIndexPath(*ip, animated);
}

}  // namespace ui
