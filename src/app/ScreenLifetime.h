#pragma once
// The one way a screen (or a cell or view of a screen) is called back later: through its
// weak self. Every view and controller is a ui::Object, so `ui::Weak<Screen>` works from
// its constructor on; a callback made here holds only that and runs with the screen while
// it lives, and not at all once it has gone.
//
//     button->addAction(screenkit::bound(*this, [](Screen& s, ui::Control&) { s.send(); }), ...);
//     timer_ = screenkit::afterDelay(*this, 0.5, [](Screen& s) { s.reload(); });
//     screenkit::later(*this, [](Screen& s) { s.scrollToEnd(); });
//     const auto keep = screenkit::keepAlive(*this);  // across a wait that turns the run loop
#include <memory>
#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Object.h"

namespace screenkit {

// `fn(screen, args...)` while the screen lives; nothing after.
template <class Screen, class Fn>
auto bound(Screen& screen, Fn fn) {
    return [self = ui::Weak<Screen>(&screen), fn = std::move(fn)](auto&&... args) mutable {
        if (auto s = self.lock()) fn(*s, std::forward<decltype(args)>(args)...);
    };
}

// `fn(screen)` after `delay` seconds on the main loop while the screen lives. The token
// cancels it; the screen keeps it when a newer call replaces an older one.
template <class Screen, class Fn>
[[nodiscard]] fnd::TimerToken afterDelay(Screen& screen, double delay, Fn fn) {
    return fnd::RunLoop::main().performAfterDelay(delay, bound(screen, std::move(fn)));
}

// `fn(screen)` on a later turn of the main loop while the screen lives.
template <class Screen, class Fn>
void later(Screen& screen, Fn fn) {
    fnd::mainQueue().async(bound(screen, std::move(fn)));
}

// The screen, owned until the end of the caller's scope: a wait that turns the run loop
// (a blocking call of the school) may see the screen popped and let go meanwhile.
template <class Screen>
std::shared_ptr<Screen> keepAlive(Screen& screen) {
    return ui::Weak<Screen>(&screen).lock();
}

}  // namespace screenkit
