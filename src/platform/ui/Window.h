#pragma once
// A window: the root of a view tree on screen. Views entering or leaving a window tell
// their controllers, which drives the appearance calls of controllers that are not held
// by a container (the window's root controller, a controller whose view a screen lays
// over its own).
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class ViewController;

class Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Puts the controller's view in the window (sized to it) in place of the old one.
    void setRootViewController(std::shared_ptr<ViewController> vc);

    // What a picture of the window shows: the window, or while its root controller's view
    // loads (the launch's first screen, whose viewDidLoad may block on a call) that view as
    // built so far, in the window's place.
    ViewPtr shownView();
    bool isLoadingRoot() const;
    // While the window's first root loads (the launch's first screen) nothing of the window
    // can take input yet; a root put in later loads in a window that does.
    bool isLoadingFirstRoot() const;

private:
    void installRoot();
    std::shared_ptr<ViewController> root_;
    bool installing_ = false;  // inside the root's view load
    bool rootShown_ = false;   // a root's view has been in the window
};

}  // namespace ui
