#pragma once
// Work started for one student (a background load, a chat batch, a receipt) carries a
// token of the session it was started in. The store's writes that such work makes take the
// token and refuse it, inside their transaction, once that session has ended: the logout
// empties the store in a step of its own after its session ended, so an answer for the
// student who left never lands after it.
//
// The session's holder (the facade) owns the live counter; the store only reads it, which
// is why both types live down here.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class SessionToken {
public:
    // A token of no session: never current (work that started without one writes nothing).
    SessionToken() = default;

    // The session it was taken in is still the live one.
    bool current() const { return live_ && live_->load() == taken_; }
    // The student it was taken for (unset: no one was logged in).
    std::optional<std::int64_t> umcid() const { return umcid_; }

private:
    friend class SessionCounter;
    SessionToken(std::shared_ptr<const std::atomic<std::uint64_t>> live, std::uint64_t taken,
                 std::optional<std::int64_t> umcid)
        : live_(std::move(live)), taken_(taken), umcid_(umcid) {}

    std::shared_ptr<const std::atomic<std::uint64_t>> live_;
    std::uint64_t taken_ = 0;
    std::optional<std::int64_t> umcid_;
};

// The live session's number: it moves on whenever a session ends or another student's
// begins, and every token taken before then is refused from that moment.
class SessionCounter {
public:
    SessionToken token(std::optional<std::int64_t> umcid) const { return {live_, live_->load(), umcid}; }
    void moveOn() { ++*live_; }

private:
    // Shared with the tokens, so that one outlives the holder it came from.
    std::shared_ptr<std::atomic<std::uint64_t>> live_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};
