#pragma once
// A screen controller with the life cycle: the view is made on first use (loadView, then
// viewDidLoad); containers and windows call will/did appear and disappear; the destructor
// is the controller's destruction. Controllers are shared; parents, presenters and the
// storyboard are weak back-references.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class Storyboard;
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class StatusBarStyle { Default, LightContent };

class ViewController : public virtual Object {
public:
    ViewController();
    ~ViewController() override;

    // The root view, loaded on first use.
    const ViewPtr& view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    void setView(ViewPtr view);

    // Overridables of the life cycle.
    virtual void loadView();  // default: a plain view the size of the screen
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void awakeFromNib() {}
    virtual void didReceiveMemoryWarning() {}

    // Appearance transitions, as containers and windows drive them. Each call is made
    // once per transition: a will-appear while appearing or appeared does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::string t);
    const NavigationItemPtr& navigationItem();
    virtual const TabBarItemPtr& tabBarItem();
    void setTabBarItem(TabBarItemPtr item) { tabBarItem_ = std::move(item); }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
    bool wantsFullScreenLayout() const { return fullScreen_; }
    void setWantsFullScreenLayout(bool f) { fullScreen_ = f; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsInsets_ = a; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    // What the navigation container's tool bar shows while this screen is on top.
    const std::vector<BarButtonItemPtr>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The nearest navigation / tab container among the ancestors (or this one's presenter's).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation: the presented controller's view covers the window.
    void presentViewControllerAnimated(const ViewControllerPtr& vc, bool animated,
                                       std::function<void()> completion = {});
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // The storyboard this controller came from, if any.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    void setStoryboard(std::shared_ptr<Storyboard> s) { storyboard_ = std::move(s); }
    const std::string& storyboardIdentifier() const { return storyboardId_; }
    void setStoryboardIdentifier(std::string id) { storyboardId_ = std::move(id); }

protected:
    // Containers forward appearance to the children on show.
    virtual std::vector<ViewControllerPtr> appearanceChildren() const { return {}; }
    void setParent(ViewController* parent) { parent_.reset(parent); }
    friend class View;
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;

private:
    void viewEnteredWindowBegin(bool inNewWindow, bool wasInWindow);
    void viewEnteredWindowEnd();
    bool windowTransition_ = false;

    ViewPtr view_;
    bool loading_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    std::string title_;
    NavigationItemPtr navigationItem_;
    TabBarItemPtr tabBarItem_;
    bool hidesBottomBar_ = false, fullScreen_ = false, adjustsInsets_ = true;
    Weak<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    std::vector<BarButtonItemPtr> toolbarItems_;
    ViewControllerPtr presented_;
    Weak<ViewController> presenting_;
    std::shared_ptr<Storyboard> storyboard_;
    std::string storyboardId_;
};

}  // namespace ui
