#pragma once
// The base of list screens: the table screen with the facade, the store and the bars of
// the plain base.
#include <memory>

#include "app/NormalBaseViewController.h"
#include "platform/ui/TableViewController.h"

class TableViewBaseViewController : public ui::TableViewController {
public:
    explicit TableViewBaseViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain)
        : ui::TableViewController(style) {}
    void viewDidLoad() override;
    void backUp() { basescreen::backUp(*this); }

protected:
    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<DBManager> m_dbSingleton;
};
