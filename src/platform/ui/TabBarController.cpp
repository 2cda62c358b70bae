/*
 * Shows one child controller at a time above a tab bar and keeps three things in step: the
 * selected index, the bar's selected item and the child view in the container. Selections in code
 * and by tap meet in show(), which swaps the views and sends the appearance calls;
 * handleUserSelection adds the delegate calls around it. The bar is built on demand, so tabs can
 * be set before the view is loaded.
 */
#include "platform/ui/TabBarController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace ui {

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
    // The callback holds the controller weakly: the controller owns this view, so a strong capture
    // would form a cycle and neither would be freed.
    auto v = std::make_shared<ContainerView>(Screen::mainScreen().bounds(), [self = Weak<TabBarController>(this)] {
        if (auto tabs = self.lock())
            if (auto vc = tabs->selectedViewController(); vc && vc->isViewLoaded())
                vc->view()->setFrame(tabs->contentFrame());
    });
    v->setBackgroundColor(Color::white());
    setView(v);
    (void)tabBar();
    v->addSubview(tabBar_);
    if (auto vc = selectedViewController()) {
        vc->view()->setFrame(contentFrame());
        // Tab views go below the bar so that it stays on top of them.
        v->insertSubviewBelowSubview(vc->view(), tabBar_);
    }
    updateTabBarVisibility();
}

// Builds the bar on first call from the tabs and selection of that moment. Its top is the
// container's height less the bar's: at a height of 480, a bar 50 high would sit at y 430.
const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    if (!tabBar_) {
        Rect b = isViewLoaded() ? view()->bounds() : Screen::mainScreen().bounds();
        tabBar_ = std::make_shared<TabBar>(
            Rect(0, b.height() - Screen::kTabBarHeight, b.width(), Screen::kTabBarHeight));
        tabBar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
        tabBar_->setDelegate(this);
        std::vector<TabBarItemPtr> items;
        for (const auto& vc : tabs_) items.push_back(vc->tabBarItem());
        tabBar_->setItems(std::move(items));
        if (auto vc = selectedViewController()) tabBar_->setSelectedItem(vc->tabBarItem());
    }
    return tabBar_;
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool) {
    FND_CHECK_MAIN_THREAD("ui::TabBarController");
    // Read before tabs_ is replaced, because selectedViewController() looks up selected_ in the
    // current list.
    auto old = selectedViewController();
    bool onScreen = appearance() == Appearance::Appeared;
    for (const auto& vc : tabs_) {
        if (vc->isViewLoaded() && vc != old) vc->view()->removeFromSuperview();
    }
    tabs_ = std::move(vcs);
    for (const auto& vc : tabs_) addChildViewController(vc);
    std::vector<TabBarItemPtr> items;
    for (const auto& vc : tabs_) items.push_back(vc->tabBarItem());
    tabBar()->setItems(std::move(items));
    // The selection is kept by position, not by controller. With index 2 selected, a new list of
    // two tabs selects 0, an empty list gives -1, and a list of four keeps 2, whichever controller
    // is there now.
    if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) selected_ = tabs_.empty() ? -1 : 0;
    auto now = selectedViewController();
    // When the same controller is still at the selected position, its view stays in place and it
    // gets no appearance calls.
    if (old != now) {
        if (onScreen && old) old->beginAppearanceTransition(false, false);
        if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
        if (isViewLoaded() && now) {
            now->view()->setFrame(contentFrame());
            view()->insertSubviewBelowSubview(now->view(), tabBar_);
        }
        if (onScreen && now) now->beginAppearanceTransition(true, false);
        if (onScreen && old) old->endAppearanceTransition();
        if (onScreen && now) now->endAppearanceTransition();
    }
    // Iterates over a copy, since removing a child changes the list being walked. It comes after
    // the transitions, so the old controller is still a child when it gets its last appearance
    // call.
    for (const auto& vc : std::vector<ViewControllerPtr>(childViewControllers()))
        if (std::find(tabs_.begin(), tabs_.end(), vc) == tabs_.end()) vc->removeFromParentViewController();
    if (now) tabBar_->setSelectedItem(now->tabBarItem());
    updateTabBarVisibility();
}

ViewControllerPtr TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return nullptr;
    return tabs_[static_cast<std::size_t>(selected_)];
}

// An index out of range or already selected is ignored, so selecting the current tab in code does
// not pop its stack as a tap does.
void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || index == selected_) return;
    show(index, true);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    if (it != tabs_.end()) setSelectedIndex(static_cast<int>(it - tabs_.begin()));
}

// The appearance calls nest: the old tab begins to leave, the new one begins to appear, then the
// old ends and the new ends. They are sent when notifyAppearance is set and the container itself
// has appeared.
void TabBarController::show(int index, bool notifyAppearance) {
    FND_CHECK_MAIN_THREAD("ui::TabBarController");
    auto old = selectedViewController();
    selected_ = index;
    auto now = selectedViewController();
    bool onScreen = notifyAppearance && appearance() == Appearance::Appeared;
    if (onScreen && old) old->beginAppearanceTransition(false, false);
    // The tab's view has its place before it hears it will appear: loading it lays it out at
    // the screen's size, and what its screen measures then must be what shows.
    if (isViewLoaded() && now) {
        now->view()->setFrame(contentFrame());
        view()->insertSubviewBelowSubview(now->view(), tabBar_);
    }
    if (onScreen && now) now->beginAppearanceTransition(true, false);
    // The old view leaves after the new one is in place, so the container is not empty in between.
    // The old != now test keeps a reshown tab from losing its view.
    if (old && old != now && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (onScreen && old) old->endAppearanceTransition();
    if (onScreen && now) now->endAppearanceTransition();
    if (now) tabBar()->setSelectedItem(now->tabBarItem());
    updateTabBarVisibility();
}

bool TabBarController::handleUserSelection(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    // Holds a strong reference for the whole call, as a delegate may drop the last other one. vc
    // and d are strong copies for the same reason.
    auto keep = Weak<TabBarController>(this).lock();
    auto vc = tabs_[static_cast<std::size_t>(index)];
    auto d = delegate_.lock();
    // A refusal comes before any change, so the selection and the stack stay as they were.
    if (d && !d->tabBarControllerShouldSelectViewController(*this, *vc)) return false;
    if (index != selected_) {
        show(index, true);
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
        // Tapping the selected tab goes back to the stack's root.
        nav->popToRootViewControllerAnimated(true);
    }
    auto item = tabBar()->items()[static_cast<std::size_t>(index)];
    // The bar's delegate hook runs first and the controller's delegate second. Both are also told
    // when the tap was on the tab already selected.
    tabBarDidSelectItem(*tabBar_, *item);
    if (d) d->tabBarControllerDidSelectViewController(*this, *vc);
    return true;
}

bool TabBarController::isTabBarHidden() const {
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    if (!nav) return false;
    const auto& stack = nav->viewControllers();
    // Starts at 1 because the root was not pushed, so its flag does not count. One flagged screen
    // hides the bar for those above it too: in a stack of root, list and detail, a flag on list
    // keeps it hidden while detail shows.
    for (std::size_t i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

// With a container of 320 × 480 and a bar 50 high, the result is 320 × 430, or the full 480 while
// the bar is hidden. The const_cast is there to call view() from a const method.
Rect TabBarController::contentFrame() const {
    Rect b = isViewLoaded() ? const_cast<TabBarController*>(this)->view()->bounds() : Screen::mainScreen().bounds();
    double bar = isTabBarHidden() ? 0 : Screen::kTabBarHeight;
    return Rect(0, 0, b.width(), b.height() - bar);
}

// The selected view is resized along with the bar, since contentFrame() depends on whether the bar
// is hidden.
void TabBarController::updateTabBarVisibility() {
    bool hidden = isTabBarHidden();
    if (tabBar_) tabBar_->setHidden(hidden);
    if (auto vc = selectedViewController(); vc && vc->isViewLoaded() && isViewLoaded())
        vc->view()->setFrame(contentFrame());
}

// Just the selected tab is listed, as the views of the others are not in the container.
std::vector<ViewControllerPtr> TabBarController::appearanceChildren() const {
    if (auto vc = selectedViewController()) return {vc};
    return {};
}

}  // namespace ui
