/*
 * Numbers the stanzas as they are read and derives the count to acknowledge from the oldest
 * message still open and the first one held. One mutex guards the state; countLocked() expects it
 * taken, as std::mutex cannot be locked twice by a thread.
 */
#include "platform/xmpp/HandledCount.h"

#include <algorithm>

namespace xmpp::detail {

void HandledCount::enable() {
    std::lock_guard lock(mutex_);
    enabled_ = true;
    read_ = 0;
    open_.clear();
    held_.reset();
}

bool HandledCount::enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void HandledCount::stanzaDone() {
    std::lock_guard lock(mutex_);
    if (enabled_) ++read_;
}

void HandledCount::messageHandedOver() {
    std::lock_guard lock(mutex_);
    if (enabled_) open_.push_back(++read_);
}

void HandledCount::messageHeld() {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    ++read_;
    if (!held_) held_ = read_;
}

bool HandledCount::messageDone(bool stored) {
    std::lock_guard lock(mutex_);
    if (open_.empty()) return false;
    const std::uint64_t before = countLocked();
    if (!stored && !held_) held_ = open_.front();
    open_.pop_front();
    return countLocked() > before;
}

std::uint64_t HandledCount::count() const {
    std::lock_guard lock(mutex_);
    return countLocked();
}

std::uint64_t HandledCount::countLocked() const {
    // With five stanzas read and messages 3 and 5 open the count is 2; once 3 is stored it is 4.
    std::uint64_t count = open_.empty() ? read_ : open_.front() - 1;
    if (held_) count = std::min(count, *held_ - 1);
    return count;
}

}  // namespace xmpp::detail
