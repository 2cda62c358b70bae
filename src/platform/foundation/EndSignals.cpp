#include "platform/foundation/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

namespace fnd {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the thread that posts the end: a pipe is what a handler
// may write to.
int endPipe[2] = {-1, -1};
std::atomic<bool> endAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

void onEndSignal(int signal) {
    if (endAsked.exchange(true)) {
        // The orderly end is under way and the sender insists.
        std::signal(signal, SIG_DFL);
        std::raise(signal);  // delivered as the handler returns
        return;
    }
    const int saved = errno;
    const char byte = 1;
    (void)!::write(endPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void endOnSignals(Task end) {
    if (endPipe[0] >= 0 || ::pipe2(endPipe, O_CLOEXEC) != 0) return;
    std::thread([end = std::move(end)] {
        char byte = 0;
        ssize_t n = 0;
        do n = ::read(endPipe[0], &byte, 1);
        while (n < 0 && errno == EINTR);
        if (n == 1) RunLoop::main().perform(end);
    }).detach();
    for (const int signal : kEndSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // Calls of other threads that the signal lands in go on rather than fail.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace fnd
