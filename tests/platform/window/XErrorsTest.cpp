// The window's requests that may fail have their own X errors held back and told; an error
// of a request made before them goes where it would have gone without them.
#include <gtest/gtest.h>

#include "platform/window/XErrors.h"
#include "xvfb/Xvfb.h"

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>

namespace {

int errorsElsewhere = 0;

int countErrorsElsewhere(::Display*, XErrorEvent*) {
    ++errorsElsewhere;
    return 0;
}

TEST(XErrorsTest, OnlyTheRequestsOwnErrorsAreHeldBackAndTold) {
    xvfb::Display server;
    ASSERT_TRUE(server.ok()) << server.error();
    ::Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const XErrorHandler previous = XSetErrorHandler(countErrorsElsewhere);
    const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);
    ASSERT_EQ(errorsElsewhere, 0);

    // Made before and not sent yet: its error is not the requests'.
    XMapWindow(display, gone);
    EXPECT_EQ(window::xErrorOf(display, [&] { XNoOp(display); }), Success);
    EXPECT_EQ(errorsElsewhere, 1);
    // The requests' own: the first told, none passed on.
    EXPECT_EQ(window::xErrorOf(display,
                               [&] {
                                   XNoOp(display);
                                   XMapWindow(display, gone);
                                   XFreePixmap(display, gone);
                               }),
              BadWindow);
    EXPECT_EQ(errorsElsewhere, 1);

    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

}  // namespace
