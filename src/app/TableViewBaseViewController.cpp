/*
 * Fills a list screen's facade and store pointers, null until viewDidLoad, then sets up its bars.
 */
#include "app/TableViewBaseViewController.h"

#include "facade/PELXWebServiceHelper.h"

void TableViewBaseViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();
    m_dbSingleton = DBManager::sharedInstance();
    basescreen::setUpBars(*this);
}
