#include "platform/window/XErrors.h"

#include <X11/Xlib.h>

namespace window {

namespace {

// The requests under way on the main thread.
struct Caught {
    ::Display* display = nullptr;
    unsigned long first = 0;  // the serial of the first of them
    int code = Success;
    XErrorHandler previous = nullptr;
};
Caught caught;

int holdBack(::Display* display, XErrorEvent* error) {
    // Xlib sends the requests made before with ours: their errors are not ours to hold.
    if (display != caught.display || error->serial < caught.first)
        return caught.previous ? caught.previous(display, error) : 0;
    if (caught.code == Success) caught.code = error->error_code;
    return 0;
}

}  // namespace

int xErrorOf(::Display* display, const std::function<void()>& requests) {
    caught = Caught{display, NextRequest(display), Success, nullptr};
    caught.previous = XSetErrorHandler(holdBack);
    requests();
    XSync(display, False);
    XSetErrorHandler(caught.previous);
    return caught.code;
}

}  // namespace window
