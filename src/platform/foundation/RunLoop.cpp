#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoopInternal.h"
#include "platform/foundation/Utf8.h"

namespace fnd {

namespace {
std::atomic<bool> escapingExceptionsTerminate{false};
}  // namespace

void setEscapingExceptionsTerminate(bool terminate) { escapingExceptionsTerminate = terminate; }

namespace {
using RealClock = std::chrono::steady_clock;

// Repeating timers fire at most this often, so a zero interval cannot spin a loop.
constexpr double kMinRepeatInterval = 0.0001;

void runGuarded(const Task& task, const char* what) { detail::runReportingExceptions(task, what); }
}  // namespace

struct TimerToken::Impl {
    std::weak_ptr<RunLoop::Impl> loop;
    double interval = 0;
    bool repeats = false;
    bool whenIdle = false;  // runs once the loop has worked no more for an interval
    Task task;
    // Guarded by the loop's mutex.
    MonoTime due{};
    std::uint64_t seq = 0;
    bool scheduled = false;
    std::uint64_t workSeen = 0;     // the loop's work count when an idle watch last looked
    std::atomic<bool> done{false};  // cancelled, or a one-shot that has fired
};

struct RunLoop::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Task> tasks;
    std::map<std::pair<MonoTime, std::uint64_t>, std::shared_ptr<TimerToken::Impl>> timers;
    std::uint64_t nextSeq = 0;
    // Posted tasks and delayed calls begun, for the idle watches (not repeating timers: they
    // poll whether anyone uses the program or not).
    std::uint64_t work = 0;
    bool woken = false;
    int stopRequests = 0;
    std::atomic<int> depth{0};
    bool preferTimer = false;  // alternates so neither posted work nor timers starve
    bool retired = false;      // the thread has ended
    std::thread::id thread;

    void wake() {
        {
            std::lock_guard lock(mutex);
            woken = true;
        }
        cv.notify_all();
    }

    void schedule(const std::shared_ptr<TimerToken::Impl>& t, MonoTime due) {
        t->due = due;
        t->seq = nextSeq++;
        t->scheduled = true;
        timers.emplace(std::make_pair(due, t->seq), t);
    }

    void unschedule(TimerToken::Impl& t) {
        if (!t.scheduled) return;
        timers.erase(std::make_pair(t.due, t.seq));
        t.scheduled = false;
    }

    // Takes the earliest timer due at `now` (rescheduling a repeating one); null if none.
    std::shared_ptr<TimerToken::Impl> takeDueTimer(MonoTime now) {
        if (timers.empty() || timers.begin()->first.first > now) return nullptr;
        auto t = timers.begin()->second;
        timers.erase(timers.begin());
        t->scheduled = false;
        if (!t->repeats && !t->whenIdle) ++work;
        if (t->repeats) {
            const auto interval = toDuration(t->interval);
            MonoTime next = t->due + interval;
            // A loop that was away for several intervals fires once, not once per interval.
            if (next <= now) next = now + interval;
            schedule(t, next);
        }
        return t;
    }

    void fire(const std::shared_ptr<TimerToken::Impl>& t) {
        if (t->done.load()) return;
        if (t->whenIdle) {
            std::lock_guard lock(mutex);
            if (work != t->workSeen) {
                // Busy in the last period: one more.
                t->workSeen = work;
                if (!t->done.load()) schedule(t, Clock::current().monotonic() + toDuration(t->interval));
                return;
            }
        }
        if (!t->repeats) t->done = true;
        runGuarded(t->task, "a timer");
        if (!t->repeats) t->task = nullptr;  // lets go of what the call captured
    }

    // Runs one posted task or one due timer. Returns false if nothing was ready.
    bool runOne() {
        std::unique_lock lock(mutex);
        const MonoTime now = Clock::current().monotonic();
        const bool timerDue = !timers.empty() && timers.begin()->first.first <= now;
        if (!tasks.empty() && !(timerDue && preferTimer)) {
            ++work;
            Task task = std::move(tasks.front());
            tasks.pop_front();
            preferTimer = true;
            lock.unlock();
            runGuarded(task, "a run-loop task");
            return true;
        }
        if (timerDue) {
            auto t = takeDueTimer(now);
            preferTimer = false;
            lock.unlock();
            fire(t);
            return true;
        }
        return false;
    }

    // Waits (real time) until work may be ready, at most until `until`.
    void wait(RealClock::time_point until) {
        std::unique_lock lock(mutex);
        if (woken) {
            woken = false;
            return;
        }
        if (!tasks.empty()) return;
        const Clock& clock = Clock::current();
        if (!timers.empty()) {
            const auto untilTimer = timers.begin()->first.first - clock.monotonic();
            if (untilTimer <= RealClock::duration::zero()) return;
            // Under a manual clock a timer comes due only when someone advances it, which
            // wakes this loop.
            if (!clock.isManual()) {
                const auto timerAt = RealClock::now() + untilTimer;
                if (timerAt < until) until = timerAt;
            }
        }
        cv.wait_until(lock, until, [&] { return woken || !tasks.empty(); });
        woken = false;
    }
};

namespace detail {
struct RunLoopAccess {
    static RunLoop::Impl& of(RunLoop& loop) { return *loop.impl_; }

    // Drops what the ended thread left behind, outside the lock: the tasks' captures may
    // post elsewhere while they are destroyed.
    static void retire(RunLoop& loop) {
        auto& impl = *loop.impl_;
        std::deque<Task> tasks;
        std::map<std::pair<MonoTime, std::uint64_t>, std::shared_ptr<TimerToken::Impl>> timers;
        {
            std::lock_guard lock(impl.mutex);
            impl.retired = true;
            tasks.swap(impl.tasks);
            timers.swap(impl.timers);
            for (auto& [key, t] : timers) {
                t->scheduled = false;
                t->done = true;
            }
        }
    }
};
}  // namespace detail

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<RunLoop::Impl>> loops;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::atomic<RunLoop*> gMainLoop{nullptr};
std::atomic<std::thread::id> gMainThread{};

// Loops of threads that have ended. They are kept (small) rather than deleted, because
// other threads may still hold a reference and post to them; such work is dropped.
struct Retired {
    std::mutex mutex;
    std::vector<RunLoop*> loops;
};

Retired& retired() {
    static auto* r = new Retired;
    return *r;
}

struct ThreadLoop {
    RunLoop* loop = nullptr;
    ~ThreadLoop() {
        // The main thread's loop stays alive and working while the process exits.
        if (!loop || loop == gMainLoop.load()) return;
        detail::RunLoopAccess::retire(*loop);
        {
            auto& reg = registry();
            const RunLoop::Impl* impl = &detail::RunLoopAccess::of(*loop);
            std::lock_guard lock(reg.mutex);
            std::erase_if(reg.loops, [impl](const auto& w) {
                auto l = w.lock();
                return !l || l.get() == impl;
            });
        }
        auto& r = retired();
        std::lock_guard lock(r.mutex);
        r.loops.push_back(loop);
    }
};
thread_local ThreadLoop tThreadLoop;

struct DepthGuard {
    std::atomic<int>& d;
    explicit DepthGuard(std::atomic<int>& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
};

RealClock::time_point realDeadline(double seconds) {
    if (seconds <= 0) return RealClock::now();
    if (seconds > 1e7) seconds = 1e7;
    return RealClock::now() + std::chrono::duration_cast<RealClock::duration>(Seconds(seconds));
}
}  // namespace

// ---- TimerToken

TimerToken& TimerToken::operator=(TimerToken&& other) noexcept {
    if (this != &other) {
        cancel();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

TimerToken::~TimerToken() { cancel(); }

void TimerToken::cancel() {
    if (!impl_) return;
    impl_->done = true;
    if (auto loop = impl_->loop.lock()) {
        std::lock_guard lock(loop->mutex);
        loop->unschedule(*impl_);
    }
    impl_.reset();
}

bool TimerToken::active() const { return impl_ && !impl_->done.load(); }

void TimerToken::detach() { impl_.reset(); }

// ---- RunLoop

RunLoop::RunLoop() : impl_(std::make_shared<Impl>()) {
    impl_->thread = std::this_thread::get_id();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.loops, [](const auto& w) { return w.expired(); });
    r.loops.push_back(impl_);
}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::current() {
    if (!tThreadLoop.loop) tThreadLoop.loop = new RunLoop();
    return *tThreadLoop.loop;
}

RunLoop& RunLoop::main() {
    if (RunLoop* m = gMainLoop.load(std::memory_order_acquire)) return *m;
    static std::mutex m;
    std::lock_guard lock(m);
    if (RunLoop* existing = gMainLoop.load()) return *existing;
    RunLoop& loop = current();
    gMainThread.store(std::this_thread::get_id());
    gMainLoop.store(&loop, std::memory_order_release);
    return loop;
}

bool RunLoop::isMainThread() {
    // Asking does not make the caller the main thread; only main() does that.
    return gMainLoop.load(std::memory_order_acquire) != nullptr && gMainThread.load() == std::this_thread::get_id();
}

bool RunLoop::hasMainThread() { return gMainLoop.load(std::memory_order_acquire) != nullptr; }

void RunLoop::perform(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->retired) return;  // its thread has ended; task is destroyed here
        impl_->tasks.push_back(std::move(task));
    }
    impl_->cv.notify_all();
}

TimerToken RunLoop::addTimer(double intervalSeconds, bool repeats, Task task) {
    auto t = std::make_shared<TimerToken::Impl>();
    t->repeats = repeats;
    t->interval = repeats && !(intervalSeconds >= kMinRepeatInterval) ? kMinRepeatInterval
                                                                      : std::max(0.0, intervalSeconds);
    t->task = std::move(task);
    return start(std::move(t));
}

TimerToken RunLoop::start(std::shared_ptr<TimerToken::Impl> t) {
    t->loop = impl_;
    const MonoTime due = Clock::current().monotonic() + toDuration(t->interval);
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->retired) return TimerToken();
        t->workSeen = impl_->work;
        impl_->schedule(t, due);
        // A loop waiting on another thread recomputes how long it may sleep.
        if (impl_->thread != std::this_thread::get_id()) impl_->woken = true;
    }
    impl_->cv.notify_all();
    return TimerToken(std::move(t));
}

TimerToken RunLoop::performAfterDelay(double delaySeconds, Task task) {
    return addTimer(delaySeconds, false, std::move(task));
}

TimerToken RunLoop::performWhenIdle(double idleSeconds, Task task) {
    auto t = std::make_shared<TimerToken::Impl>();
    t->whenIdle = true;
    // NaN too: the shortest period.
    t->interval = idleSeconds >= kMinRepeatInterval ? std::min(idleSeconds, kLongestDelaySeconds) : kMinRepeatInterval;
    t->task = std::move(task);
    return start(std::move(t));
}

bool RunLoop::runOnce(double maxWaitSeconds) {
    DepthGuard guard(impl_->depth);
    // Everything already due, but not work that this pass itself queues again.
    auto runDue = [this] {
        std::size_t budget;
        {
            // Timers not yet due count for nothing: with them in the budget a pass would run
            // the work it queues itself.
            std::lock_guard lock(impl_->mutex);
            const auto due = impl_->timers.upper_bound({Clock::current().monotonic(), UINT64_MAX});
            budget = impl_->tasks.size() + static_cast<std::size_t>(std::distance(impl_->timers.begin(), due)) + 1;
        }
        bool ran = false;
        while (budget-- > 0 && impl_->runOne()) ran = true;
        return ran;
    };
    const bool ran = runDue();
    if (ran || maxWaitSeconds <= 0) return ran;
    impl_->wait(realDeadline(maxWaitSeconds));
    return runDue();
}

bool RunLoop::runUntil(const std::function<bool()>& pred, MonoTime deadline) {
    DepthGuard guard(impl_->depth);
    for (;;) {
        if (pred()) return true;
        if (impl_->runOne()) continue;
        const Clock& clock = Clock::current();
        const MonoTime now = clock.monotonic();
        if (now >= deadline) return pred();
        // Real time to sleep: up to the deadline on the system clock; under a manual clock
        // only someone advancing it (which wakes us) or posted work can end the wait, and
        // the slice merely bounds a missed wake-up.
        RealClock::time_point until;
        if (clock.isManual()) until = RealClock::now() + std::chrono::milliseconds(50);
        else until = RealClock::now() + (deadline - now);
        impl_->wait(until);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    if (timeoutSeconds > 1e9) timeoutSeconds = 1e9;
    return runUntil(pred, Clock::current().monotonic() + toDuration(std::max(0.0, timeoutSeconds)));
}

void RunLoop::run() {
    DepthGuard guard(impl_->depth);
    for (;;) {
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->stopRequests > 0) {
                --impl_->stopRequests;
                return;
            }
        }
        if (impl_->runOne()) continue;
        impl_->wait(realDeadline(1.0));
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->stopRequests;
        impl_->woken = true;
    }
    impl_->cv.notify_all();
}

void RunLoop::wakeUp() { impl_->wake(); }

int RunLoop::nestingDepth() const { return impl_->depth.load(); }

// ---- for the manual clock

namespace detail {

std::optional<MonoTime> nextTimerDueOnCurrentLoop() {
    auto& impl = RunLoopAccess::of(RunLoop::current());
    std::lock_guard lock(impl.mutex);
    if (impl.timers.empty()) return std::nullopt;
    return impl.timers.begin()->first.first;
}

bool fireOneDueTimerOnCurrentLoop() {
    auto& impl = RunLoopAccess::of(RunLoop::current());
    std::shared_ptr<TimerToken::Impl> t;
    {
        std::lock_guard lock(impl.mutex);
        t = impl.takeDueTimer(Clock::current().monotonic());
    }
    if (!t) return false;
    impl.fire(t);
    return true;
}

void runReportingExceptions(const Task& task, const std::string& where) {
    try {
        task();
    } catch (const std::exception& e) {
        // Its text may quote what it failed to read.
        Log::line(concat("uncaught exception in ", where, ": ", shownInLog(e.what(), 512)));
        if (escapingExceptionsTerminate.load()) std::terminate();
    } catch (...) {
        Log::line(concat("uncaught exception in ", where));
        if (escapingExceptionsTerminate.load()) std::terminate();
    }
}

namespace {
std::vector<std::shared_ptr<RunLoop::Impl>> allLoops() {
    std::vector<std::shared_ptr<RunLoop::Impl>> loops;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& w : r.loops)
        if (auto l = w.lock()) loops.push_back(std::move(l));
    return loops;
}
}  // namespace

void wakeAllRunLoops() {
    for (auto& l : allLoops()) l->wake();
}

void rebaseAllTimers(MonoTime oldNow, MonoTime newNow) {
    const auto shift = newNow - oldNow;
    for (auto& l : allLoops()) {
        std::lock_guard lock(l->mutex);
        auto timers = std::move(l->timers);
        l->timers.clear();
        for (auto& [key, t] : timers) {
            t->due += shift;
            l->timers.emplace(std::make_pair(t->due, t->seq), t);
        }
    }
}

}  // namespace detail

}  // namespace fnd
