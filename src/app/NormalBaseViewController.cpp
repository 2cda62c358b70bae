/*
 * Fetches the shared facade and store when a screen's view loads, then styles its bars through
 * free functions that take a plain ui::ViewController, so bases of other types can call them too.
 */
#include "app/NormalBaseViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"

namespace basescreen {

void setUpBars(ui::ViewController& vc) {
    // A screen outside a navigation stack has no bar to tint, so this step is skipped.
    if (auto nav = vc.navigationController()) nav->navigationBar()->setTintColor(pelxThemeGreenColor());
    vc.navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain));
}

void backUp(ui::ViewController& vc) {
    if (auto nav = vc.navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace basescreen

void NormalBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();
    m_dbSingleton = DBManager::sharedInstance();
    basescreen::setUpBars(*this);
}
