#pragma once
// The process's one clock. Nothing else reads the system clock: tests install a
// ManualClock and advance it by hand.
#include <chrono>
#include <memory>
#include <string>

namespace fnd {

using WallTime = std::chrono::system_clock::time_point;
using MonoTime = std::chrono::steady_clock::time_point;
using Seconds = std::chrono::duration<double>;

// The longest delay a timer is given: far inside what a time point holds (some 292 years
// of nanoseconds), so the due time never overflows.
inline constexpr double kLongestDelaySeconds = 1e9;

inline std::chrono::steady_clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}

// Posted (no object) when the wall clock jumps or the device zone changes.
inline constexpr const char* kClockChangedNotification = "fnd.ClockChanged";

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    virtual MonoTime monotonic() const = 0;
    // IANA zone id of the device ("Asia/Shanghai"); "UTC" when unknown.
    virtual std::string timeZone() const = 0;
    virtual bool isManual() const { return false; }

    // The installed clock (the system clock until a test installs another).
    static Clock& current();
    static std::shared_ptr<Clock> currentShared();
    // Installs a clock for the whole process; nullptr restores the system clock.
    // Pending timers keep the time they have left. Posts nothing by itself; a zone change
    // is announced by ManualClock::setTimeZone.
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    WallTime now() const override;
    MonoTime monotonic() const override;
    std::string timeZone() const override;  // $TZ, then /etc/localtime, then "UTC"
};

// Time that moves only when a test says so. Advancing fires the due timers and delayed
// calls of every run loop in time order (each at its own due time), on their threads;
// advance() returns once those due on the calling thread have run and the others have
// been handed to their threads. Posted work (perform, main-queue async) is not run by
// advance(): it runs when its loop runs. advance(0) fires what is already due.
class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime start = defaultStart(), std::string zone = "Asia/Shanghai");
    WallTime now() const override;
    MonoTime monotonic() const override;
    std::string timeZone() const override;
    bool isManual() const override { return true; }

    void advance(double seconds);
    // A wall-clock jump (monotonic time does not move) and a zone change; both post
    // kClockChangedNotification on the default notification centre.
    void setNow(WallTime t);
    void setTimeZone(std::string zone);
    static WallTime defaultStart();  // 2026-03-02 08:00:00 +08:00 (a Monday)

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Installs a ManualClock for a scope (tests).
class ScopedManualClock {
public:
    explicit ScopedManualClock(WallTime start = ManualClock::defaultStart(), std::string zone = "Asia/Shanghai");
    ~ScopedManualClock();
    ManualClock& operator*() { return *clock_; }
    ManualClock* operator->() { return clock_.get(); }
    ManualClock& clock() { return *clock_; }

private:
    std::shared_ptr<ManualClock> clock_;
};

// A WallTime counts nanoseconds in 64 bits: about 292 years either side of 1970. Dates
// read from outside (a far past or far future) are held to these ends, a little inside the
// edge; nothing that reads a date may go past them.
inline constexpr double kWallTimeLimitSeconds = 9.2e9;

// Seconds since 1970 as a double, the timeIntervalSince1970 the stored rows and the school use.
double secondsSince1970(WallTime t);
// Held to the ends above; not-a-number gives 1970.
WallTime fromSecondsSince1970(double s);

// The calling thread's own CPU time in seconds (what it ran, not what it waited), for the
// budgets of frames and pages.
double threadCpuSeconds();

}  // namespace fnd
