/*
 * Gives a UI test a clean start and end by clearing the kit's shared state around a window of its
 * own. The constructor resets before it creates the window; the destructor empties the window
 * first and then clears what that left behind.
 */
#include "support/ui/UiDriver.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"

namespace ui::test {

UiEnvironment::UiEnvironment() {
    Application::reset();
    AlertView::clearShownAlerts();
    ActionSheet::clearShownSheets();
    if (auto fr = View::currentFirstResponder()) {
        fr->resignFirstResponder();
    }
    View::clearAnimationLog();
    SegmentedControl::appearance() = {};
    SearchBar::appearance() = {};
    Toolbar::appearance() = {};
    NavigationBar::appearance() = {};
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
}

UiEnvironment::~UiEnvironment() {
    if (auto fr = View::currentFirstResponder()) fr->endEditing(true);
    // The idle run comes after the root is removed and before the lists are cleared, so alerts or
    // sheets shown by that last work are cleared too.
    window_->setRootViewController(nullptr);
    runUntilIdle();
    AlertView::clearShownAlerts();
    ActionSheet::clearShownSheets();
    Application::reset();
}

void UiEnvironment::show(const ViewControllerPtr& vc) {
    window_->setRootViewController(vc);
    runUntilIdle();
}

}  // namespace ui::test
