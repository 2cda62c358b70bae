#pragma once
// One run loop per thread, created on first use. Work posted from any thread, timers and
// one-shot delayed calls run on the loop's own thread while it runs. Runs may nest: a
// blocking call that spins the loop still sees timers, delayed calls and main-queue work.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace fnd {

namespace detail {
struct RunLoopAccess;
}

using Task = std::function<void()>;

// Cancels its timer or delayed call when destroyed or cancel()ed. Holding the token in
// the object that the callback touches keeps a dead object from being reached.
class TimerToken {
public:
    TimerToken() = default;
    TimerToken(TimerToken&&) noexcept = default;
    TimerToken& operator=(TimerToken&&) noexcept;
    ~TimerToken();
    void cancel();
    bool active() const;  // scheduled and not yet fired (one-shot) or cancelled
    // Keeps the timer running after the token is gone (fire-and-forget delayed calls).
    void detach();

    struct Impl;
    explicit TimerToken(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

// An exception that escapes posted work, a timer or an async block is logged and the loop
// goes on, unless the program asks for the phone's behaviour: then it ends the process
// through std::terminate, whose handler sees it as the current exception (crash report).
void setEscapingExceptionsTerminate(bool terminate);

class RunLoop {
public:
    static RunLoop& current();  // the calling thread's loop
    static RunLoop& main();     // the main thread's loop (the thread that first called main())
    static bool isMainThread();
    static bool hasMainThread();  // main() has been called

    // Thread-safe: queue a task for this loop's thread (the loop's source).
    void perform(Task task);

    // Timers fire on this loop's thread, measured on Clock::current().monotonic().
    [[nodiscard]] TimerToken addTimer(double intervalSeconds, bool repeats, Task task);
    [[nodiscard]] TimerToken performAfterDelay(double delaySeconds, Task task);
    // Runs task once the loop has run no posted work and no delayed call for idleSeconds
    // (between one and two times that after its last): repeating timers, which poll whether
    // or not anyone uses the program, do not count. Busy meanwhile, it looks again one
    // period later; idle, it wakes the loop once.
    [[nodiscard]] TimerToken performWhenIdle(double idleSeconds, Task task);

    // Runs what is due now, waiting at most maxWaitSeconds (real time) for something to
    // arrive first. Returns true if anything ran.
    bool runOnce(double maxWaitSeconds = 0);

    // Spins until pred() is true (checked after every task) or the deadline (on the
    // installed clock's monotonic time) passes. Returns pred()'s last value.
    bool runUntil(const std::function<bool()>& pred, MonoTime deadline);
    bool runUntil(const std::function<bool()>& pred, double timeoutSeconds);

    // Runs until stop() is called (the program's main loop).
    void run();
    void stop();

    // Wakes a waiting runOnce/runUntil without posting work.
    void wakeUp();

    int nestingDepth() const;  // how many runOnce/runUntil/run frames are active

    ~RunLoop();
    struct Impl;

private:
    RunLoop();
    TimerToken start(std::shared_ptr<TimerToken::Impl> timer);
    std::shared_ptr<Impl> impl_;
    friend struct detail::RunLoopAccess;
};

}  // namespace fnd
