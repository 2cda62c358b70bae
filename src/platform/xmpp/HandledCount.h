#pragma once
// What a client acknowledges under stream management (XEP-0198): how many of the stanzas
// the server sent since it enabled it the client is done with. The server forgets each
// acknowledged stanza and, when the stream ends, keeps the rest to send again at the next
// login; so a message counts only once its handler is done with it (stored, dropped on
// purpose, or refused by the store for good), and the count never passes one that could not
// be stored now. Other stanzas count when read, also one the stream refused unparsed.
// Thread-safe: the I/O thread reads the stanzas, the main thread is done with messages.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace xmpp::detail {

class HandledCount {
public:
    // The server enabled it: counting starts from nothing.
    void enable();
    bool enabled() const;

    // A stanza read: done at once.
    void stanzaDone();
    // A message handed to the session, which says when it is done (messageDone).
    void messageHandedOver();
    // A message that is not stored and not dropped on purpose: the count stops before it.
    void messageHeld();
    // The oldest message handed over and not yet done is done: stored (or dropped on
    // purpose, or refused for good), or not stored now. Whether the count went up.
    bool messageDone(bool stored);

    // The count to acknowledge: every stanza up to the first message not yet done, and
    // never past one held.
    std::uint64_t count() const;

private:
    std::uint64_t countLocked() const;

    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::uint64_t read_ = 0;             // stanzas read since enabled
    std::deque<std::uint64_t> open_;     // the numbers of the messages handed over, not done
    std::optional<std::uint64_t> held_;  // the first that could not be stored
};

}  // namespace xmpp::detail
