/*
 * Turns the callbacks of a stream, its ping and its rooms into text lines a test can wait for and
 * compare. Most callbacks go through add(), which appends the line and keeps the stanza if there
 * is one; the readers return copies or results taken under the same mutex. A test can therefore
 * poll while callbacks arrive on other threads.
 */
#pragma once
// Records every stream, ping and room callback as a line, in the order they arrive, for
// tests of anything built on xmpp::Stream.
#include <mutex>
#include <string>
#include <vector>

#include "platform/xmpp/Stream.h"

namespace xmpp::testing {

class RecordingDelegate : public StreamDelegate, public PingDelegate, public RoomDelegate {
public:
    void streamDidConnect(Stream&) override { add("connect"); }
    void streamDidAuthenticate(Stream&) override { add("authenticate"); }
    void streamDidNotAuthenticate(Stream&, const Element&) override { add("not-authenticate"); }
    // A message of type "chat" is recorded as "message:chat", and the element itself is kept for
    // stanzas().
    void streamDidReceiveMessage(Stream&, const Element& m) override { add("message:" + m.attributeValue("type"), m); }
    void streamDidReceiveIQ(Stream&, const Element& iq) override { add("iq:" + iq.attributeValue("type"), iq); }
    void streamDidReceivePresence(Stream&, const Element& p) override { add("presence", p); }
    void streamDidReceiveError(Stream&, const Element& e) override { add("error", e); }
    void streamDidDisconnect(Stream&, const DisconnectError& e) override {
        // The error and the line are stored under one lock, so a test that has seen "disconnect"
        // finds its error in lastError(). Calling add() while holding the lock would deadlock.
        std::lock_guard lock(mutex_);
        lastError_ = e;
        events_.push_back("disconnect");
    }
    void pingDidSend() override { add("ping-sent"); }
    void pingDidReceivePong() override { add("pong"); }
    void pingDidTimeout() override { add("ping-timeout"); }
    void roomDidJoin(Stream&, const std::string& room) override { add("joined:" + room); }
    void roomDidLeave(Stream&, const std::string& room) override { add("left:" + room); }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Element> stanzas() const {
        std::lock_guard lock(mutex_);
        return stanzas_;
    }
    // Compares whole lines: "message" does not find "message:chat".
    bool has(const std::string& event) const {
        std::lock_guard lock(mutex_);
        for (const auto& e : events_)
            if (e == event) return true;
        return false;
    }
    int count(const std::string& event) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        // Each comparison adds 1 or 0, so n ends as the number of equal lines.
        for (const auto& e : events_) n += e == event;
        return n;
    }
    DisconnectError lastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }
    // The last disconnect error is kept; only the lines and stanzas go.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
        stanzas_.clear();
    }

private:
    void add(std::string event, const Element& stanza = {}) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        // Events without a stanza add nothing here, so stanzas_ can be shorter than events_ and
        // the two must not be matched by index.
        if (!stanza.empty()) stanzas_.push_back(stanza);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<Element> stanzas_;
    // Holds its default value until the first disconnect.
    DisconnectError lastError_;
};

}  // namespace xmpp::testing
