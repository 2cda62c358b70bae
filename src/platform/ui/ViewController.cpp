/*
 * Runs a screen controller's life: it loads the root view on first use, steps through the
 * appearance states, and links the controller to parents, children and a presented controller. An
 * appearance change needs a begin call and then an end call; each acts on this controller first
 * and then on the children given by appearanceChildren. Children and the presented controller are
 * held strongly, parent and presenter weakly, so these links form no ownership cycle. Presenting
 * and dismissing make no appearance calls of their own.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

ViewController::ViewController() { FND_CHECK_MAIN_THREAD("ui::ViewController"); }

ViewController::~ViewController() {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    if (view_) view_->setViewController(nullptr);
}

const ViewPtr& ViewController::view() {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    // The loading_ flag stops recursion: a loadView override that calls view() gets view_ as it
    // stands, which may still be null.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(ViewPtr view) {
    // Unlinking comes first, so setting the same view again still leaves it linked. After a null
    // view, the next view() call loads again and repeats viewDidLoad.
    if (view_) view_->setViewController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewController(this);
}

void ViewController::setToolbarItems(std::vector<BarButtonItemPtr> items, bool) {
    display::mark();
    toolbarItems_ = std::move(items);
    // The items are kept either way; the bar is touched only while this controller is on top and
    // the container's view is already loaded.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this && nav->isViewLoaded()) {
        nav->toolbar()->setItems(toolbarItems_);
        nav->toolbar()->layoutIfNeeded();
    }
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    setView(v);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        (void)view();
        // The view is loaded by now, so viewDidLoad comes before viewWillAppear. The state is set
        // before the hook, so a repeated begin from inside the hook returns early.
        appearance_ = Appearance::Appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        // Reversing midway is allowed: from Appearing this goes to Disappearing, and the next end
        // call gives viewDidDisappear with no viewDidAppear before it.
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (const auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    bool animated = transitionAnimated_;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (const auto& c : appearanceChildren()) c->endAppearanceTransition();
}

void ViewController::viewEnteredWindowBegin(bool inNewWindow, bool wasInWindow) {
    // Moving straight from one window to another gives true for both, so no transition starts and
    // the matching end call does nothing.
    if (inNewWindow == wasInWindow) return;
    windowTransition_ = true;
    beginAppearanceTransition(inNewWindow, false);
}

void ViewController::viewEnteredWindowEnd() {
    if (!windowTransition_) return;
    windowTransition_ = false;
    endAppearanceTransition();
}

void ViewController::setTitle(std::string t) {
    display::mark();
    // Stored before navigationItem() is asked, since a first call there builds the item from
    // title_.
    title_ = t;
    navigationItem()->setTitle(std::move(t));
}

const NavigationItemPtr& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

const TabBarItemPtr& ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController(); old.get() == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_.reset(this);
}

void ViewController::removeFromParentViewController() {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last strong reference; without keep, the erase could destroy
    // this object before the lines below run.
    auto keep = Weak<ViewController>(this).lock();
    auto& c = parent->children_;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const ViewControllerPtr& p) { return p.get() == this; }), c.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    if (auto presenter = presenting_.lock()) return presenter->navigationController();
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    if (auto presenter = presenting_.lock()) return presenter->tabBarController();
    return nullptr;
}

void ViewController::presentViewControllerAnimated(const ViewControllerPtr& vc, bool animated,
                                                   std::function<void()> completion) {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    // One presentation at a time: a second request is dropped along with its completion.
    if (!vc || presented_) return;
    // The presenting controller is the topmost container holding this one.
    auto window = isViewLoaded() ? view_->window() : nullptr;
    if (!window) window = Application::sharedApplication().keyWindow();
    presented_ = vc;
    vc->presenting_.reset(this);
    vc->view()->setFrame(Screen::mainScreen().bounds());
    if (window) window->addSubview(vc->view());
    if (completion) fnd::RunLoop::current().perform(std::move(completion));
    (void)animated;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    FND_CHECK_MAIN_THREAD("ui::ViewController");
    // Called on the presented controller or on its presenter.
    ViewControllerPtr target = presented_;
    ViewController* presenter = this;
    if (!target) {
        if (auto p = presenting_.lock()) {
            presenter = p.get();
            target = p->presented_;
        }
    }
    if (!target) return;
    // Whatever lies above goes first: if A presents B and B presents C, dismissing from A removes
    // C, then B. The inner call gets no completion, so the caller's is queued once.
    if (target->presented_) target->dismissViewControllerAnimated(animated);
    if (target->isViewLoaded()) target->view()->removeFromSuperview();
    target->presenting_.reset();
    presenter->presented_.reset();
    if (completion) fnd::RunLoop::current().perform(std::move(completion));
}

}  // namespace ui
