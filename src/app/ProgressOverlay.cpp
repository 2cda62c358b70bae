/*
 * Puts a busy HUD on a view and blocks input while it is up. A show call disables touches on the
 * view, adds the HUD and locks the bars; the update and hide calls look the HUD up again from the
 * view, so callers need not keep the returned pointer but must pass the same screen or view.
 */
#include "app/ProgressOverlay.h"

#include "platform/ui/TabBarController.h"

namespace {

// Bar buttons and tab items lie outside the screen's view, so disabling touches on that view does
// not reach them.
void setBarsLocked(ui::ViewController& vc, bool locked, bool animated) {
    const auto& item = vc.navigationItem();
    item->setHidesBackButton(locked, animated);
    if (auto right = item->rightBarButtonItem()) right->setEnabled(!locked);
    if (auto left = item->leftBarButtonItem()) left->setEnabled(!locked);
    if (auto tabs = vc.tabBarController())
        for (const auto& tab : tabs->tabBar()->items()) tab->setEnabled(!locked);
}

// An overlay laid over a screen's own view locks that screen's bars as well: a bar button
// must not send again what the covered view is still waiting for.
void setScreenBarsLocked(const ui::ViewPtr& view, bool locked) {
    // A view without a view controller has no bars to lock; only its own touches are blocked.
    if (auto vc = view->viewController()) setBarsLocked(*vc, locked, true);
}

}  // namespace

ProgressOverlay::HUD ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(ui::ViewController& vc,
                                                                                const std::string& label,
                                                                                bool animated) {
    const auto& view = vc.view();
    view->setUserInteractionEnabled(false);
    auto hud = std::make_shared<ui::ProgressHUD>(view);
    hud->setLabelText(label);
    view->addSubview(hud);
    hud->show(animated);
    setBarsLocked(vc, true, true);
    return hud;
}

ProgressOverlay::HUD ProgressOverlay::updateHUDLabelLabelAnimated(ui::ViewController& vc, const std::string& label,
                                                                  bool /*animated*/) {
    // Null when no overlay is up: an update never creates one.
    auto hud = ui::ProgressHUD::HUDForView(vc.view());
    if (hud) hud->setLabelText(label);
    return hud;
}

ProgressOverlay::HUD ProgressOverlay::showHUDAddedToAnimated(const ui::ViewPtr& view, bool animated) {
    view->setUserInteractionEnabled(false);
    auto hud = std::make_shared<ui::ProgressHUD>(view);
    view->addSubview(hud);
    hud->show(animated);
    setScreenBarsLocked(view, true);
    return hud;
}

bool ProgressOverlay::hideHUDForViewControllerAnimated(ui::ViewController& vc, bool animated) {
    if (!hideHUDForViewAnimated(vc.view(), animated)) return false;
    setBarsLocked(vc, false, true);
    return true;
}

bool ProgressOverlay::hideHUDForViewAnimated(const ui::ViewPtr& view, bool animated) {
    // Touches come back before the lookup, so the view responds again even when no HUD is found
    // and the result is false.
    view->setUserInteractionEnabled(true);
    auto hud = ui::ProgressHUD::HUDForView(view);
    if (!hud) return false;
    // Set before hiding, so that the HUD also leaves the view's subviews once hidden.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    setScreenBarsLocked(view, false);
    return true;
}

int ProgressOverlay::hideAllHUDsForViewAnimated(const ui::ViewPtr& view, bool animated) {
    view->setUserInteractionEnabled(true);
    const auto huds = ui::ProgressHUD::allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    // One unlock serves all the HUDs; with none found the bars keep their state and 0 is returned.
    if (!huds.empty()) setScreenBarsLocked(view, false);
    return static_cast<int>(huds.size());
}
