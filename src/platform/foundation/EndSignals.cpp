#include "platform/foundation/EndSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fnd {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr std::int64_t kNanoseconds = 1'000'000'000;

// Written by the handler, read by the thread that posts the end: a pipe is what a handler
// may write to.
int endPipe[2] = {-1, -1};
// When the first signal came (monotonic nanoseconds; 0: none yet).
std::atomic<std::int64_t> firstSignalAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");

// The handler reads the clock itself: clock_gettime may be called there, fnd::Clock may not.
std::int64_t monotonicNow() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * kNanoseconds + t.tv_nsec + 1;  // never 0
}

void onEndSignal(int signal) {
    const int saved = errno;
    const std::int64_t now = monotonicNow();
    std::int64_t first = 0;
    // One exchange decides which signal was first, also of two handled at once on two threads.
    if (firstSignalAt.compare_exchange_strong(first, now)) {
        const char byte = 1;
        (void)!::write(endPipe[1], &byte, 1);
    } else if (now - first >= static_cast<std::int64_t>(kEndSignalsTogetherSeconds * kNanoseconds)) {
        // The orderly end is under way and the sender insists.
        std::signal(signal, SIG_DFL);
        std::raise(signal);  // delivered as the handler returns
    }
    errno = saved;
}

}  // namespace

void endOnSignals(Task end) {
    if (!RunLoop::hasMainThread()) throw std::logic_error("fnd::endOnSignals before the main run loop exists");
    if (endPipe[0] >= 0 || ::pipe2(endPipe, O_CLOEXEC) != 0) return;
    sigset_t taken;
    sigemptyset(&taken);
    for (const int signal : kEndSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // Calls of other threads that the signal lands in go on rather than fail.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
        sigaddset(&taken, signal);
    }
    // The signals go to the thread that waits for them alone: the calling thread, and those
    // it starts from now on, block them. It waits in poll, a call in which ThreadSanitizer
    // runs a handler at once; one that lands in another call (a read, a library's futex) it
    // runs only when that thread next makes a call it watches, if ever.
    ::pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    std::thread([end = std::move(end), taken] {
        ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
        pollfd readable{endPipe[0], POLLIN, 0};
        bool posted = false;
        // For the life of the process: a signal that comes later, while the end runs, ends
        // the process from here.
        for (;;) {
            if (::poll(&readable, 1, -1) != 1) continue;  // interrupted by a signal handled here
            char byte = 0;
            if (::read(endPipe[0], &byte, 1) == 1 && !std::exchange(posted, true)) RunLoop::main().perform(end);
        }
    }).detach();
}

}  // namespace fnd
