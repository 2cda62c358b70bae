#pragma once
// The signals that ask a program to end (SIGTERM: a desktop session's logout; SIGHUP: its
// terminal closed; SIGINT: the terminal's Ctrl+C), turned into work on the main run loop,
// so that the program takes its orderly end there as when its window is closed.
#include "platform/foundation/RunLoop.h"

namespace fnd {

// Signals that come together are one request: a session's logout sends SIGTERM and at once
// SIGHUP.
constexpr double kEndSignalsTogetherSeconds = 1.0;

// From now on the first of those signals runs `end` on the main run loop (posted by a thread
// that waits for it: a signal handler may do next to nothing itself). Others within
// kEndSignalsTogetherSeconds of the first change nothing; one later than that, while the end
// runs, ends the process at once, as the signal would have without a handler. A signal the
// process was started with set to be ignored (nohup, a background job's SIGINT) stays
// ignored. The calling thread and the threads it starts from then on block those signals,
// so that they reach the thread that waits for them: call it on the main thread before it
// starts others. Once per process, after the main run loop exists (`RunLoop::main()`):
// before it, std::logic_error (the thread that waits would become the main thread).
void endOnSignals(Task end);

}  // namespace fnd
