#pragma once
// The base of plain screens pushed inside the tabs: hands them the facade and the store,
// tints the bar and gives the next pushed screen a back button with only its arrow.
#include <memory>

#include "platform/ui/ViewController.h"
#include "store/DBManager.h"

class PELXWebServiceHelper;

namespace basescreen {
// The shared part of viewDidLoad of the plain and list bases.
void setUpBars(ui::ViewController& vc);
void backUp(ui::ViewController& vc);
}  // namespace basescreen

class NormalBaseViewController : public ui::ViewController {
public:
    NormalBaseViewController() = default;
    void viewDidLoad() override;
    void backUp() { basescreen::backUp(*this); }

protected:
    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<DBManager> m_dbSingleton;
};
