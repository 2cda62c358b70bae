#pragma once
// Automatic reconnection of a chat connection that was lost by accident.
//
// A series begins when an established connection is lost (one attempt at once), or when an
// attempt outside a series fails (the first connect): then, while attempts fail (refused,
// unanswered, or connected and lost before the session held), one after each wait, every
// wait longer than the one before (a few seconds at first, doubling, about a minute at
// most, each with some jitter so that many clients cut at once do not come back at once).
// Whenever the network comes back while it waits, the next attempt goes at once. The series
// ends once a connection has held (the owner says so, or it stayed up `heldAfter`): only
// then do the waits start over, so a server that drops every stream soon after accepting
// it is asked ever less often. The owner stops it too (a teardown: leaving the foreground, a
// logout, another student). A reconnect asked for by hand is one attempt at once, the
// series going on should it fail.
//
// The owner makes the attempts (a new stream each) and tells the module how each ends.
// A failed attempt of a series is said in a line, the first at once, then one a minute at
// most; the attempts between are counted in the next. The waits are the main run loop's
// delayed calls on the process clock, so a test drives them with the manual clock. Main
// thread only.
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace xmpp {

struct ReconnectOptions {
    double firstDelay = 2.0;  // the wait after the attempt at once failed (seconds)
    double maxDelay = 60.0;   // no wait is longer (before the jitter)
    double jitter = 0.2;      // each wait is its delay times a factor within 1 ± jitter
    // A lost connection gets its attempt at once only this long after the last one: a
    // server that drops every stream it accepts is not asked again and again.
    double minImmediateInterval = 10.0;
    double lineInterval = 60.0;  // at most one line of failed attempts this often
    // A connection up this long has held, also without the owner saying so.
    double heldAfter = 60.0;
};

class Reconnect {
public:
    using Attempt = std::function<void()>;

    explicit Reconnect(Attempt attempt, ReconnectOptions options = {});
    Reconnect(const Reconnect&) = delete;
    Reconnect& operator=(const Reconnect&) = delete;

    // An established connection was lost: a series begins with an attempt at once.
    void connectionLost();
    // A series goes on, or begins, with the attempt the owner makes now (one asked for by
    // hand): its failure is followed by the next wait.
    void resume();
    // The attempt under way ended before it held (a series begins with it when none runs):
    // the next one after the next wait.
    void attemptFailed(const std::string& why);
    // An attempt was started (the series' own, or one asked for elsewhere): no other while
    // it runs.
    void attemptStarted();
    // The attempt's connection is up: it holds once the owner says so, or after `heldAfter`.
    void attemptConnected();
    // The connection held: the series ends and the waits start over.
    void held();
    // The network watch found the network reachable again.
    void networkReachable();
    // No more attempts until the next lost connection.
    void stop();

    // A series is on (waiting, or an attempt of it under way, connected or not).
    bool active() const { return active_; }
    // The current connection has held.
    bool holding() const { return holding_; }
    // Waiting for the next attempt.
    bool waiting() const { return timer_.active(); }

private:
    void attemptNow(bool immediate);
    void waitThen(double seconds, bool immediate);
    double nextWait();
    void sayFailed(const std::string& why, double wait);

    Attempt attempt_;
    ReconnectOptions options_;
    bool active_ = false;
    bool holding_ = false;
    int failures_ = 0;  // in this series
    std::optional<fnd::MonoTime> lastImmediate_;
    std::optional<fnd::MonoTime> lastLine_;
    int unsaid_ = 0;  // failed attempts since the last line
    std::mt19937 random_;
    fnd::TimerToken timer_;
    fnd::TimerToken heldTimer_;
};

}  // namespace xmpp
