#pragma once
// Between the run loop and the manual clock (not for other folders).
#include <optional>

#include "platform/foundation/Clock.h"

namespace fnd::detail {

// Earliest due time among the calling thread's loop's timers.
std::optional<MonoTime> nextTimerDueOnCurrentLoop();
// Fires the calling thread's earliest timer if it is due on the installed clock.
bool fireOneDueTimerOnCurrentLoop();
// Wakes every waiting loop so it looks at the clock again.
void wakeAllRunLoops();

}  // namespace fnd::detail
