#include "platform/ui/Window.h"

#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A window is hidden until made visible; its root controller's view goes in then, so the
// root screen loads and appears at that moment (as on the phone), not at assignment.
Window::Window() : View(Screen::mainScreen().bounds()) { setHidden(true); }

Window::Window(Rect frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    installRoot();
}

void Window::installRoot() {
    if (!root_ || isHidden()) return;
    ViewPtr v;
    {
        // Over however the load ends: a viewDidLoad that throws must not leave the window
        // showing a half-built screen and refusing input for good.
        struct Loading {
            bool& flag;
            bool before = std::exchange(flag, true);
            ~Loading() { flag = before; }
        } loading{installing_};
        v = root_->view();
    }
    if (v->superview().get() == this) return;
    v->setFrame(bounds());
    addSubview(v);
    rootShown_ = true;
}

bool Window::isLoadingRoot() const { return installing_ && root_ && root_->isViewLoaded(); }

bool Window::isLoadingFirstRoot() const { return isLoadingRoot() && !rootShown_; }

ViewPtr Window::shownView() {
    if (isLoadingRoot()) return root_->view();
    return Weak<Window>(this).lock();
}

void Window::makeKeyWindow() {
    auto self = Weak<Window>(this).lock();
    if (self) Application::sharedApplication().setKeyWindow(self);
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (root_ == vc) return;
    auto old = root_;
    root_ = vc;
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    installRoot();
}

}  // namespace ui
