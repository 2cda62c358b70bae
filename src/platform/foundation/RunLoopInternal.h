#pragma once
// Between the run loop, the queues and the manual clock (not for other folders).
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace fnd::detail {

// Earliest due time among the calling thread's loop's timers.
std::optional<MonoTime> nextTimerDueOnCurrentLoop();
// Fires the calling thread's earliest timer if it is due on the installed clock.
bool fireOneDueTimerOnCurrentLoop();
// Wakes every waiting loop so it looks at the clock again.
void wakeAllRunLoops();

// Moves every pending timer from one clock's time line to another's, keeping the time
// each has left.
void rebaseAllTimers(MonoTime oldNow, MonoTime newNow);

// The innermost serial queue whose work the calling thread runs (null outside any), and
// whether the calling thread runs work of the given one (as SerialQueue::isCurrent).
const void* innermostSerialQueue();
bool runsInSerialQueue(const void* queue);

// Runs work whose exceptions have nowhere to go: they are logged, the loop goes on.
void runReportingExceptions(const Task& task, const std::string& where);

}  // namespace fnd::detail
