#pragma once
// Thread rules, checked in debug and sanitizer builds: a call from the wrong thread ends
// the process at once, naming the rule it broke, instead of racing quietly. Builds with
// NDEBUG (ci, release) compile the checks out unless CAMPUS_THREAD_CHECKS is defined.
#include <mutex>
#include <thread>

namespace fnd {

#if !defined(NDEBUG) || defined(CAMPUS_THREAD_CHECKS)
inline constexpr bool kThreadChecks = true;
#else
inline constexpr bool kThreadChecks = false;
#endif

// Writes the broken rule to stderr and aborts.
[[noreturn]] void threadCheckFailed(const char* what, const char* rule, const char* file, int line);

// True on the main thread, and on every thread while no main thread is pinned yet (a
// program that never calls RunLoop::main() has nothing to check against).
bool calledOnMainThread();

// Binds to the sequence of its first check: the innermost serial queue the caller runs in
// (on the queue's thread or in a sync turn on the caller's), or else the calling thread.
// Later checks pass only on that sequence.
class SequenceChecker {
public:
    bool calledOnValidSequence() const;
    // The next check binds again (an object handed over to another sequence).
    void detach();

private:
    mutable std::mutex mutex_;
    mutable bool bound_ = false;
    mutable const void* queue_ = nullptr;
    mutable std::thread::id thread_;
};

}  // namespace fnd

#define FND_CHECK_MAIN_THREAD(what)                                                             \
    do {                                                                                        \
        if constexpr (::fnd::kThreadChecks) {                                                   \
            if (!::fnd::calledOnMainThread())                                                   \
                ::fnd::threadCheckFailed(what, "used off the main thread", __FILE__, __LINE__); \
        }                                                                                       \
    } while (0)

#define FND_CHECK_SEQUENCE(checker, what)                                                        \
    do {                                                                                         \
        if constexpr (::fnd::kThreadChecks) {                                                    \
            if (!(checker).calledOnValidSequence())                                              \
                ::fnd::threadCheckFailed(what, "used off its own sequence", __FILE__, __LINE__); \
        }                                                                                        \
    } while (0)
