// A second start of the program finds the first's window on the display by the name it
// answers to (its documents folder's) and brings it to the front: without a window manager
// it raises it and gives it the keyboard, with one it asks the manager to activate it. A
// name no window answers to, and the window's once it has closed, find none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/window/DesktopWindow.h"
#include "xvfb/Xvfb.h"

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The _NET_ACTIVE_WINDOW request a manager is sent on the root window, within `seconds`.
std::optional<XClientMessageEvent> activationAsked(::Display* x, double seconds) {
    const Atom active = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent e;
        while (XCheckTypedEvent(x, ClientMessage, &e))
            if (e.xclient.message_type == active) return e.xclient;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

TEST(SecondStartTest, TheFirstsWindowIsFoundByItsNameAndBroughtToTheFront) {
    xvfb::Display display(1024, 1400);
    ASSERT_TRUE(display.ok()) << display.error();
    ::setenv("DISPLAY", display.name().c_str(), 1);
    std::string error;
    auto desktop = window::DesktopWindow::open({1, "campus"}, &error);
    ASSERT_TRUE(desktop) << error;
    desktop->answerTo("documents-1");
    const auto first = display.findWindow("campus", 10);
    ASSERT_TRUE(first);

    // Another program's window opens over it and takes the keyboard.
    ::Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    const ::Window root = DefaultRootWindow(x);
    const ::Window other = XCreateSimpleWindow(x, root, 0, 0, 800, 1200, 0, 0, 0);
    XMapRaised(x, other);
    XSync(x, False);
    XSetInputFocus(x, other, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    ASSERT_EQ(display.stackedWindows().back(), std::to_string(other));

    EXPECT_FALSE(window::raiseWindowOf("documents-2"));
    EXPECT_EQ(display.focusedWindow(), std::to_string(other));
    EXPECT_TRUE(window::raiseWindowOf("documents-1"));
    EXPECT_EQ(display.stackedWindows().back(), *first);
    EXPECT_EQ(display.focusedWindow(), *first);

    // With a window manager (its check window on the root, as managers have it) the manager
    // is asked, as a pager asks it.
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    for (const ::Window w : {root, other})
        XChangeProperty(x, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&other), 1);
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);
    EXPECT_TRUE(window::raiseWindowOf("documents-1"));
    const auto asked = activationAsked(x, 10);
    ASSERT_TRUE(asked);
    EXPECT_EQ(std::to_string(asked->window), *first);
    EXPECT_EQ(asked->data.l[0], 2);

    // Closed (as its program ends, however it ends), it answers no more.
    desktop.reset();
    EXPECT_FALSE(window::raiseWindowOf("documents-1"));
    XCloseDisplay(x);
    ::unsetenv("DISPLAY");
}

}  // namespace
