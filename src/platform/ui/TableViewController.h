#pragma once
// A screen whose view is a table; it is the table's data source and delegate.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

    const std::shared_ptr<TableView>& tableView();
    void setTableView(std::shared_ptr<TableView> t);
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool c) { clearsSelection_ = c; }

    int tableViewNumberOfRowsInSection(TableView&, int) override { return 0; }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }

    void loadView() override;
    // Reloads the table on its first appearance, and clears the selection when asked to.
    void viewWillAppear(bool animated) override;

private:
    TableViewStyle style_;
    std::shared_ptr<TableView> table_;
    bool clearsSelection_ = true, reloadedOnce_ = false;
};

}  // namespace ui
