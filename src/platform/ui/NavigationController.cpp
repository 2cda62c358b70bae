/*
 * Keeps an ordered list of screens in stack_, whose last entry is the one on show, and moves
 * between them. A push, pop or replacement edits stack_ first; then, if the container's view is
 * loaded, it refreshes the bars and places the new top's view. After updateBottomBar, a changed
 * top goes to transition, which makes the will and did calls and detaches dropped screens, at once
 * or on a later run-loop turn. While that later step is pending transitioning_ is true, and
 * userDragBack refuses to pop.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace ui {

NavigationController::NavigationController() = default;

// A null root leaves the stack empty, as the default constructor does.
NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) {
        stack_.push_back(root);
        addChildViewController(root);
    }
}

const TabBarItemPtr& NavigationController::tabBarItem() {
    // The root screen makes the tab's item, unless this container was given its own.
    if (!stack_.empty() && !ownTabItem_) return stack_.front()->tabBarItem();
    return ViewController::tabBarItem();
}

void NavigationController::loadView() {
    // The controller holds this view and the view holds the callback, so capturing the controller
    // strongly would tie them in a cycle that never frees either.
    auto v = std::make_shared<ContainerView>(Screen::mainScreen().bounds(), [self = Weak<NavigationController>(this)] {
        if (auto nav = self.lock())
            if (auto top = nav->topViewController(); top && top->isViewLoaded())
                top->view()->setFrame(nav->contentFrame());
    });
    v->setBackgroundColor(Color::white());
    setView(v);
    bar_ = std::make_shared<NavigationBar>(
        Rect(0, Screen::kStatusBarHeight, v->bounds().width(), Screen::kNavigationBarHeight));
    bar_->controller_.reset(this);
    bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
    // The flag may have been set before there was a bar to hide, so it is applied here.
    bar_->setHidden(barHidden_);
    v->addSubview(bar_);
    toolbar_ = std::make_shared<Toolbar>(
        Rect(0, v->bounds().height() - Screen::kToolbarHeight, v->bounds().width(), Screen::kToolbarHeight));
    toolbar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    toolbar_->setHidden(toolbarHidden_);
    v->addSubview(toolbar_);
    // Must follow the making of both bars: syncBar returns early without bar_ and skips a missing
    // tool bar. Screens pushed before this view loaded get their items into the bars here.
    syncBar();
    if (auto top = topViewController()) {
        top->view()->setFrame(contentFrame());
        v->insertSubviewBelowSubview(top->view(), bar_);
    }
}

// Asking for view() loads it if needed, and loadView is what creates bar_; without that call the
// pointer could still be null.
const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    (void)view();
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    // Neither view is loaded just to be resized; loadView works out the frame from the same flag
    // later.
    if (auto top = topViewController(); top && top->isViewLoaded() && isViewLoaded())
        top->view()->setFrame(contentFrame());
}

// Works from this view's bounds, or the screen's while the view is not loaded, so that asking does
// not load it. If the bounds are 480 high and the bars take 64 above and 44 below, the height is
// 480 - 64 - 44 = 372. Bounds shorter than the bars give 0, not a negative height. Hiding the
// navigation bar also gives up the status bar's strip, so the screen then starts at 0.
Rect NavigationController::contentFrame() const {
    Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::mainScreen().bounds();
    double top = barHidden_ ? 0 : Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
    double bottom = toolbarHidden_ ? 0 : Screen::kToolbarHeight;
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top - bottom));
}

const std::shared_ptr<Toolbar>& NavigationController::toolbar() {
    (void)view();
    return toolbar_;
}

void NavigationController::setToolbarHiddenAnimated(bool hidden, bool) {
    toolbarHidden_ = hidden;
    if (toolbar_) {
        toolbar_->setHidden(hidden);
        if (!hidden) {
            // Placed again from the current bounds, so the bar sits on the bottom edge even if the
            // height has changed since it was made.
            const Rect b = view()->bounds();
            toolbar_->setFrame(Rect(0, b.height() - Screen::kToolbarHeight, b.width(), Screen::kToolbarHeight));
            toolbar_->layoutIfNeeded();  // the items take their places before anyone touches them
        }
    }
    if (auto top = topViewController(); top && top->isViewLoaded() && isViewLoaded())
        top->view()->setFrame(contentFrame());
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    // Looks one level deep: a screen presented by the presented one is not followed.
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

void NavigationController::syncBar() {
    if (!bar_) return;
    std::vector<NavigationItemPtr> items;
    // Items go in stack order, root first, and replace the bar's whole list, so this must run
    // after stack_ has its new contents.
    for (const auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(std::move(items));
    if (toolbar_) {
        toolbar_->setItems(stack_.empty() ? std::vector<BarButtonItemPtr>{} : stack_.back()->toolbarItems());
        toolbar_->layoutIfNeeded();
    }
}

void NavigationController::updateBottomBar() {
    // The tab container goes first, so that contentFrame measures this view after any resizing
    // that brings.
    if (auto tab = tabBarController()) tab->updateTabBarVisibility();
    if (auto top = topViewController(); top && top->isViewLoaded() && isViewLoaded())
        top->view()->setFrame(contentFrame());
}

std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

// The caller has already changed stack_. A null from means nothing was on top before, and a null
// to means the stack is now empty, in which case the delegate is not called.
void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                                      std::vector<ViewControllerPtr> removed) {
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // Screens get their own appearance calls here only once this container has fully appeared.
    // Otherwise the views are still swapped and the delegate still told, but those calls are
    // skipped.
    bool settled = appearance() == Appearance::Appeared;
    auto delegate = delegate_.lock();
    if (delegate && to) delegate->navigationControllerWillShowViewControllerAnimated(*this, *to, animated);
    if (onScreen && settled) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    Weak<NavigationController> self(this);
    // The captured pointers keep popped screens alive until their did-calls are made. The
    // appearance flags are captured too, so the end calls match the begin calls above even if the
    // container's own state changes in between.
    auto finish = [self, from, to, animated, removed, onScreen, settled] {
        auto nav = self.lock();
        if (!nav) return;
        // The covered or popped screen's view leaves before its parent lets it go.
        if (from && from != to && from->isViewLoaded() && (!to || from->view() != to->view()))
            from->view()->removeFromSuperview();
        if (onScreen && settled) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        // Screens dropped from the middle of the stack are detached here too; they get no
        // appearance calls, as those go to from and to alone.
        for (const auto& r : removed) {
            if (r->isViewLoaded()) r->view()->removeFromSuperview();
            r->removeFromParentViewController();
        }
        // Cleared before the delegate is told, so a delegate that asks sees the transition as
        // over.
        nav->transitioning_ = false;
        if (auto d = nav->delegate_.lock(); d && to)
            d->navigationControllerDidShowViewControllerAnimated(*nav, *to, animated);
    };
    if (animated) {
        transitioning_ = true;
        fnd::RunLoop::current().perform(finish);
    } else {
        finish();
    }
}

void NavigationController::pushViewControllerAnimated(const ViewControllerPtr& vc, bool animated) {
    FND_CHECK_MAIN_THREAD("ui::NavigationController");
    // A controller may stand in the stack once only; pushing it again does nothing.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    auto from = topViewController();
    stack_.push_back(vc);
    addChildViewController(vc);
    const auto& v = vc->view();  // loads it (viewDidLoad) before the old screen hears anything
    if (isViewLoaded()) {
        syncBar();
        v->setFrame(contentFrame());
        // Directly below the bar means above the old top's view, which stays underneath until
        // finish removes it.
        view()->insertSubviewBelowSubview(v, bar_);
    }
    updateBottomBar();
    transition(from, vc, animated, {});
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    FND_CHECK_MAIN_THREAD("ui::NavigationController");
    // The root is never popped: a stack of one or none returns null.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    auto to = topViewController();
    if (isViewLoaded()) {
        syncBar();
        to->view()->setFrame(contentFrame());
        // The revealed view goes under the popped one, which stays in front until the transition
        // ends.
        view()->insertSubviewBelowSubview(to->view(), popped->isViewLoaded() ? popped->view() : bar_);
    }
    updateBottomBar();
    transition(popped, to, animated, {popped});
    return popped;
}

// Returns the dropped screens from lowest to highest. With A, B, C, D on the stack and B asked
// for, C and D are returned and the transition runs from D to B. A controller that is not on the
// stack, or is already on top, changes nothing and gives an empty list.
std::vector<ViewControllerPtr> NavigationController::popToViewControllerAnimated(const ViewControllerPtr& vc,
                                                                                 bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<ViewControllerPtr> removed(it + 1, stack_.end());
    // Taken before the erase, after which back() would be vc itself.
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    if (isViewLoaded()) {
        syncBar();
        vc->view()->setFrame(contentFrame());
        view()->insertSubviewBelowSubview(vc->view(), from->isViewLoaded() ? from->view() : bar_);
    }
    updateBottomBar();
    transition(from, vc, animated, removed);
    return removed;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    // This passes a reference into stack_ itself; it stays valid because the erase starts after
    // the root's slot.
    return popToViewControllerAnimated(stack_.front(), animated);
}

// Entries must not be null, since syncBar calls into each one. Going from A, B to A, C drops B and
// runs a transition from B to C.
void NavigationController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated) {
    FND_CHECK_MAIN_THREAD("ui::NavigationController");
    auto from = topViewController();
    std::vector<ViewControllerPtr> removed;
    // Collected before stack_ is overwritten, while the old list can still be compared with the
    // new one.
    for (const auto& old : stack_)
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) removed.push_back(old);
    stack_ = std::move(vcs);
    for (const auto& vc : stack_) addChildViewController(vc);
    auto to = topViewController();
    if (isViewLoaded()) {
        syncBar();
        if (to) {
            to->view()->setFrame(contentFrame());
            view()->insertSubviewBelowSubview(to->view(), bar_);
        }
    }
    updateBottomBar();
    // With the same top before and after, nothing visible changes, so no appearance or delegate
    // calls are made and dropped screens just lose their parent.
    if (from != to) transition(from, to, animated, removed);
    else
        for (const auto& r : removed) r->removeFromParentViewController();
}

bool NavigationController::userDragBack() {
    // Refusing during a transition keeps a second drag from popping another screen before the
    // first one's did-calls.
    if (!dragBack_ || stack_.size() < 2 || transitioning_) return false;
    popViewControllerAnimated(true);
    return true;
}

}  // namespace ui
