#pragma once
// A tab container. A user's tap on an item (tabBar().userSelectItemAtIndex) asks the
// delegate, switches tabs and tells the tab bar's delegate (this container's
// tabBarDidSelectItem, which subclasses override) and the delegate; a selection made in
// code (setSelectedIndex) tells nobody.
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate : public virtual Object {
public:
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController, public TabBarDelegate {
public:
    TabBarController();

    const std::vector<ViewControllerPtr>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& vc);

    const std::shared_ptr<TabBar>& tabBar();
    // Hidden while a pushed screen asks for the bottom bar to be hidden.
    bool isTabBarHidden() const;

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(TabBarControllerDelegate* d) { delegate_.reset(d); }

    // The tab bar's delegate (the user selected an item). Subclasses override it to
    // react; the switch of tabs has already happened.
    void tabBarDidSelectItem(TabBar&, TabBarItem&) override {}

    void loadView() override;

    // Called by the tab bar on a user's tap.
    bool handleUserSelection(int index);
    // The frame of a tab's view (the whole container less the visible tab bar).
    Rect contentFrame() const;
    // Shows or hides the tab bar as the selected stack asks (after a push or pop).
    void updateTabBarVisibility();

protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

private:
    void show(int index, bool notifyAppearance);

    std::vector<ViewControllerPtr> tabs_;
    int selected_ = -1;
    std::shared_ptr<TabBar> tabBar_;
    Weak<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
