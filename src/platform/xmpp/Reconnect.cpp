/*
 * Runs a series of connection attempts on two timers: timer_ is the wait before the next attempt,
 * heldTimer_ the time a fresh connection must last. The owner reports each attempt with
 * attemptStarted(), then attemptConnected() or attemptFailed(). A failure works out the next wait,
 * may write a log line and arms timer_, whose call runs the owner's attempt_. held() and stop()
 * end the series and set the failure count back to 0.
 */
#include "platform/xmpp/Reconnect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Log.h"

namespace xmpp {

namespace {

double secondsBetween(fnd::MonoTime from, fnd::MonoTime to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

Reconnect::Reconnect(Attempt attempt, ReconnectOptions options)
    : attempt_(std::move(attempt)), options_(options), random_(std::random_device{}()) {}

void Reconnect::connectionLost() {
    holding_ = false;
    heldTimer_.cancel();
    active_ = true;
    failures_ = 0;
    // Each loss is told, so the first failure of its series is too.
    lastLine_.reset();
    unsaid_ = 0;
    const auto now = fnd::Clock::current().monotonic();
    // With no attempt at once made before, the interval counts as passed. By the defaults, a loss
    // 4 s after the last such attempt waits 6 s.
    const double since = lastImmediate_ ? secondsBetween(*lastImmediate_, now) : options_.minImmediateInterval;
    if (since >= options_.minImmediateInterval) attemptNow(true);
    else waitThen(options_.minImmediateInterval - since, true);
}

void Reconnect::resume() {
    // The owner makes this attempt itself, so a pending wait must not start a second one. A series
    // already on keeps its failure count, and so the length of its next wait.
    timer_.cancel();
    if (active_) return;
    active_ = true;
    failures_ = 0;
    lastLine_.reset();
    unsaid_ = 0;
}

void Reconnect::attemptFailed(const std::string& why) {
    heldTimer_.cancel();
    holding_ = false;
    // The first connect's failure begins a series, as a lost connection does.
    if (!active_) resume();
    ++failures_;
    const double wait = nextWait();
    sayFailed(why, wait);
    waitThen(wait, false);
}

void Reconnect::attemptStarted() {
    timer_.cancel();
    heldTimer_.cancel();
    holding_ = false;
}

void Reconnect::attemptConnected() {
    heldTimer_ = fnd::RunLoop::main().performAfterDelay(options_.heldAfter, [this] { held(); });
}

void Reconnect::held() {
    // The owner's word and heldTimer_ can both come for one connection; the second changes
    // nothing.
    if (holding_) return;
    if (active_ && failures_ > 0)
        fnd::Log::line("xmpp: connected again after " + std::to_string(failures_) + " failed attempts");
    // stop() clears holding_, so it has to be set afterwards.
    stop();
    holding_ = true;
}

void Reconnect::networkReachable() {
    // An attempt under way is left to end by itself.
    if (active_ && waiting()) attemptNow(false);
}

void Reconnect::stop() {
    active_ = false;
    holding_ = false;
    failures_ = 0;
    timer_.cancel();
    heldTimer_.cancel();
}

void Reconnect::attemptNow(bool immediate) {
    timer_.cancel();
    if (immediate) lastImmediate_ = fnd::Clock::current().monotonic();
    attempt_();
}

void Reconnect::waitThen(double seconds, bool immediate) {
    // The token is ours: the call goes with the module.
    timer_ = fnd::RunLoop::main().performAfterDelay(seconds, [this, immediate] { attemptNow(immediate); });
}

double Reconnect::nextWait() {
    // The first wait after the attempt at once, doubled at each failure after it, capped.
    const int doublings = std::min(failures_ - 1, 30);
    // By the defaults failures 1, 2 and 3 give 2, 4 and 8 s; the sixth would give 64 and is capped
    // at 60, which the jitter spreads over 48 to 72 s.
    const double delay = std::min(std::ldexp(options_.firstDelay, doublings), options_.maxDelay);
    std::uniform_real_distribution<double> spread(1.0 - options_.jitter, 1.0 + options_.jitter);
    return delay * spread(random_);
}

void Reconnect::sayFailed(const std::string& why, double wait) {
    const auto now = fnd::Clock::current().monotonic();
    if (lastLine_ && secondsBetween(*lastLine_, now) < options_.lineInterval) {
        ++unsaid_;
        return;
    }
    char next[32];
    std::snprintf(next, sizeof next, "%.1f", wait);
    std::string line = "xmpp: reconnect attempt " + std::to_string(failures_) + " failed: " + why + "; ";
    if (unsaid_ > 0) line += std::to_string(unsaid_) + " more failed since the last line; ";
    line += "next in " + std::string(next) + " s";
    fnd::Log::line(line);
    lastLine_ = now;
    unsaid_ = 0;
}

}  // namespace xmpp
