#pragma once
// A navigation stack. Pushing and popping run the life cycle in the phone's order: the
// incoming view loads, the outgoing controller will disappear, the incoming one will
// appear, then (at once, or on the next run-loop turn when animated) the outgoing one did
// disappear and the incoming one did appear. A pushed controller that hides the bottom
// bar hides the tab bar of the enclosing tab container while it is on top. The tool bar at
// the bottom (hidden until a screen shows it) carries the top screen's tool bar items.
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate : public virtual Object {
public:
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(const ViewControllerPtr& root);

    void pushViewControllerAnimated(const ViewControllerPtr& vc, bool animated);
    ViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToViewControllerAnimated(const ViewControllerPtr& vc, bool animated);
    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    ViewControllerPtr visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The tool bar along the bottom edge; the top screen's frame ends above it while shown.
    const std::shared_ptr<Toolbar>& toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHiddenAnimated(bool hidden, bool animated = false);
    // The drag-back gesture (swipe from the left edge pops the top screen).
    bool canDragBack() const { return dragBack_; }
    void setCanDragBack(bool c) { dragBack_ = c; }
    // The user drags back from the left edge (the UI driver): pops when allowed.
    bool userDragBack();
    // Whether a transition is under way (its did-calls not yet made).
    bool isTransitioning() const { return transitioning_; }

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(NavigationControllerDelegate* d) { delegate_.reset(d); }

    void loadView() override;
    // The root screen's item unless this container has its own.
    const TabBarItemPtr& tabBarItem() override;
    void setOwnTabBarItem(TabBarItemPtr item) {
        ownTabItem_ = true;
        setTabBarItem(std::move(item));
    }

    // The frame a screen's view gets below the bar and above the tool bar (when shown).
    Rect contentFrame() const;
    // Recomputes the tab bar's visibility and the content frame (after a change of the top).
    void updateBottomBar();

protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

private:
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                    std::vector<ViewControllerPtr> removed);
    void syncBar();

    std::vector<ViewControllerPtr> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    ViewPtr container_;
    bool toolbarHidden_ = true;
    bool barHidden_ = false, dragBack_ = true, transitioning_ = false, ownTabItem_ = false;
    Weak<NavigationControllerDelegate> delegate_;
};

}  // namespace ui
