/*
 * Tells whether the caller is on the main thread or on a checker's bound sequence, and ends the
 * process with a line on stderr for a broken rule.
 */
#include "platform/foundation/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopInternal.h"

namespace fnd {

void threadCheckFailed(const char* what, const char* rule, const char* file, int line) {
    // Straight to stderr: the log's sinks may belong to the very object in trouble.
    std::fprintf(stderr, "thread check failed: %s %s (%s:%d)\n", what, rule, file, line);
    std::fflush(stderr);
    std::abort();
}

bool calledOnMainThread() { return RunLoop::isMainThread() || !RunLoop::hasMainThread(); }

bool SequenceChecker::calledOnValidSequence() const {
    const void* queue = detail::innermostSerialQueue();
    const auto thread = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    if (!bound_) {
        bound_ = true;
        queue_ = queue;
        thread_ = thread;
        return true;
    }
    // A queue's work may run on a sync caller's thread, so once bound to a queue the thread is not
    // compared.
    if (queue_) return detail::runsInSerialQueue(queue_);
    return thread_ == thread;
}

void SequenceChecker::detach() {
    std::lock_guard lock(mutex_);
    // The old queue_ and thread_ may stay: the next check overwrites both.
    bound_ = false;
}

}  // namespace fnd
