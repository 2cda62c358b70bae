#pragma once
// The UI driver as the tests use it: everything of ui::driver (touches, typing, drags,
// alerts, finders) under ui::test, plus a fresh kit state per test case.
#include <memory>

#include "platform/driver/UiDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui::test {

using namespace ui::driver;

// Resets the kit's process-wide state (application, alerts, sheets, keyboard focus,
// animation log, appearance registries) and gives a visible key window. Tests make one
// per case.
class UiEnvironment {
public:
    UiEnvironment();
    ~UiEnvironment();
    const std::shared_ptr<Window>& window() const { return window_; }
    // Puts the controller in the window as its root (it loads and appears).
    void show(const ViewControllerPtr& vc);

private:
    std::shared_ptr<Window> window_;
};

}  // namespace ui::test
