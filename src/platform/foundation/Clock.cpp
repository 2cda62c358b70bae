#include "platform/foundation/Clock.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoopInternal.h"

namespace fnd {

namespace {
struct Installed {
    std::mutex mutex;
    std::shared_ptr<Clock> current;
    // Every clock ever installed stays alive, so a reference from current() never dangles
    // while another thread swaps clocks (tests install a handful).
    std::vector<std::shared_ptr<Clock>> keep;
};

Installed& installed() {
    static auto* i = [] {
        auto* s = new Installed;
        s->current = std::make_shared<SystemClock>();
        s->keep.push_back(s->current);
        return s;
    }();
    return *i;
}

std::atomic<Clock*>& currentPtr() {
    static std::atomic<Clock*> p{installed().current.get()};
    return p;
}
}  // namespace

Clock& Clock::current() { return *currentPtr().load(std::memory_order_acquire); }

std::shared_ptr<Clock> Clock::currentShared() {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    return i.current;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    auto& i = installed();
    {
        std::lock_guard lock(i.mutex);
        if (!clock) clock = std::make_shared<SystemClock>();
        // Pending timers keep the time they have left; the two clocks' monotonic readings
        // have nothing in common.
        detail::rebaseAllTimers(i.current->monotonic(), clock->monotonic());
        i.current = clock;
        i.keep.push_back(clock);
        currentPtr().store(clock.get(), std::memory_order_release);
    }
    // Waiting loops measure their timers on the new clock from now on.
    detail::wakeAllRunLoops();
}

WallTime SystemClock::now() const { return std::chrono::system_clock::now(); }
MonoTime SystemClock::monotonic() const { return std::chrono::steady_clock::now(); }

std::string SystemClock::timeZone() const {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string z = tz;
        if (z[0] == ':') z.erase(0, 1);
        const auto pos = z.find("zoneinfo/");
        if (pos != std::string::npos) z = z.substr(pos + 9);
        if (!z.empty()) return z;
    }
    char buf[512];
    const ssize_t n = ::readlink("/etc/localtime", buf, sizeof buf - 1);
    if (n > 0) {
        std::string target(buf, static_cast<std::size_t>(n));
        const auto pos = target.find("zoneinfo/");
        if (pos != std::string::npos) return target.substr(pos + 9);
    }
    std::ifstream f("/etc/timezone");
    std::string z;
    if (f && std::getline(f, z) && !z.empty()) return z;
    return "UTC";
}

// ---- ManualClock

struct ManualClock::State {
    mutable std::mutex mutex;
    WallTime wall;
    MonoTime mono;
    std::string zone;
};

ManualClock::ManualClock(WallTime start, std::string zone) : state_(std::make_shared<State>()) {
    state_->wall = start;
    // An arbitrary, fixed origin: monotonic readings mean nothing by themselves.
    state_->mono = MonoTime(std::chrono::hours(24 * 365));
    state_->zone = std::move(zone);
}

WallTime ManualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->wall;
}

MonoTime ManualClock::monotonic() const {
    std::lock_guard lock(state_->mutex);
    return state_->mono;
}

std::string ManualClock::timeZone() const {
    std::lock_guard lock(state_->mutex);
    return state_->zone;
}

void ManualClock::advance(double seconds) {
    if (!(seconds >= 0)) return;  // time never runs backwards (NaN included)
    MonoTime target;
    {
        std::lock_guard lock(state_->mutex);
        target = state_->mono + toDuration(seconds);
    }
    auto moveTo = [this](MonoTime t) {
        std::lock_guard lock(state_->mutex);
        if (t > state_->mono) {
            state_->wall += std::chrono::duration_cast<WallTime::duration>(t - state_->mono);
            state_->mono = t;
        }
    };
    // Step through this thread's own timers one due time at a time, so each sees the clock
    // at its own due time and they run in order; the other loops fire theirs when woken.
    // Only this clock's installation drives the loops: a clock that is not installed just
    // moves.
    const bool drives = &Clock::current() == this;
    while (drives) {
        const auto next = detail::nextTimerDueOnCurrentLoop();
        if (!next || *next > target) break;
        moveTo(*next);
        detail::fireOneDueTimerOnCurrentLoop();
    }
    moveTo(target);
    if (drives) detail::wakeAllRunLoops();
}

void ManualClock::setNow(WallTime t) {
    {
        std::lock_guard lock(state_->mutex);
        state_->wall = t;
    }
    NotificationCenter::defaultCenter().post(kClockChangedNotification);
}

void ManualClock::setTimeZone(std::string zone) {
    {
        std::lock_guard lock(state_->mutex);
        state_->zone = std::move(zone);
    }
    NotificationCenter::defaultCenter().post(kClockChangedNotification);
}

WallTime ManualClock::defaultStart() {
    // 2026-03-02 00:00:00 UTC = 08:00 in Shanghai.
    return WallTime(std::chrono::seconds(1772409600));
}

ScopedManualClock::ScopedManualClock(WallTime start, std::string zone)
    : clock_(std::make_shared<ManualClock>(start, std::move(zone))) {
    Clock::install(clock_);
}

ScopedManualClock::~ScopedManualClock() { Clock::install(nullptr); }

double secondsSince1970(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

WallTime fromSecondsSince1970(double s) {
    s = std::isnan(s) ? 0.0 : std::clamp(s, -kWallTimeLimitSeconds, kWallTimeLimitSeconds);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(s)));
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace fnd
