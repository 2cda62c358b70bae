/*
 * Delegate pointers, joined rooms and undelivered messages sit behind one mutex, and each post
 * function turns an event into a queued task. When the task runs it locks the hub, checks that the
 * event still counts, copies the delegate pointer and calls it after unlocking. Calling outside
 * the lock matters because the mutex is not recursive: a delegate that calls back into the hub
 * would otherwise deadlock. Incoming presence takes the same path, through the room table and then
 * a room task.
 */
#include "platform/xmpp/CallbackHub.h"

#include "platform/foundation/Dispatch.h"
#include "platform/xmpp/Stanza.h"

namespace xmpp::detail {

void CallbackHub::setDelegate(StreamDelegate* d) {
    std::lock_guard lock(mutex_);
    delegate_ = d;
}

std::uint64_t CallbackHub::beginPing(PingDelegate* d) {
    std::lock_guard lock(mutex_);
    ping_ = d;
    return ++pingGeneration_;
}

// Leaves the delegate in place: raising the generation is enough, since a task posted under 3
// finds 4 and returns.
void CallbackHub::endPing() {
    std::lock_guard lock(mutex_);
    ++pingGeneration_;
}

namespace {

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 characters,
// pass unchanged.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Adding a room again replaces both its nickname and its delegate.
void CallbackHub::addRoom(const std::string& room, const std::string& nickname, RoomDelegate* d) {
    std::lock_guard lock(mutex_);
    rooms_[lowered(room)] = Room{nickname, d};
}

void CallbackHub::removeRoomDelegate(const std::string& room) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(lowered(room));
    // The entry stays, so the nickname can still be looked up and presence still matches the room.
    if (it != rooms_.end()) it->second.delegate = nullptr;
}

std::optional<std::string> CallbackHub::roomNickname(const std::string& room) const {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(lowered(room));
    if (it == rooms_.end()) return std::nullopt;
    return it->second.nickname;
}

// From "Room@Host/Nick" the lookup key is "room@host", the occupant "Nick", and delegates are told
// "Room@Host" as it arrived. The occupant is compared with case.
void CallbackHub::handlePresence(const Element& presence) {
    const std::string from = presence.attributeValue("from");
    const auto slash = from.find('/');
    if (slash == std::string::npos) return;
    const std::string room = lowered(from.substr(0, slash));
    const std::string occupant = from.substr(slash + 1);
    bool self = false;
    {
        std::lock_guard lock(mutex_);
        auto it = rooms_.find(room);
        if (it == rooms_.end()) return;
        self = occupant == it->second.nickname;
    }
    // Status 110 marks self-presence in multi-user chat, so it counts even when the occupant
    // differs from the stored nickname.
    if (const Element* x = presence.child("x", kNamespaceMucUser))
        for (const Element* status : x->childrenNamed("status"))
            if (status->attributeValue("code") == "110") self = true;
    if (!self) return;
    const std::string original = from.substr(0, slash);
    if (presence.attributeValue("type") == "unavailable") {
        postRoom(room, [original](RoomDelegate& d, Stream& s) { d.roomDidLeave(s, original); });
    } else if (presence.attributeValue("type").empty()) {
        // No type means available; other types, such as "error", report neither join nor leave.
        postRoom(room, [original](RoomDelegate& d, Stream& s) { d.roomDidJoin(s, original); });
    }
}

// Leaves messages_ alone so that takeMessages() can still collect them.
void CallbackHub::silence() {
    std::lock_guard lock(mutex_);
    silenced_ = true;
    delegate_ = nullptr;
    ping_ = nullptr;
    rooms_.clear();
}

void CallbackHub::post(std::function<void(StreamDelegate&, Stream&)> call) {
    fnd::mainQueue().async([weak = weak_from_this(), call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        StreamDelegate* d = nullptr;
        {
            std::lock_guard lock(self->mutex_);
            if (self->silenced_) return;
            d = self->delegate_;
        }
        if (d) call(*d, self->owner_);
    });
}

void CallbackHub::postMessage(Element message) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        number = ++messageNumber_;
        messages_.emplace_back(number, std::move(message));
        if (silenced_) return;
    }
    fnd::mainQueue().async([weak = weak_from_this(), number] {
        auto self = weak.lock();
        if (!self) return;
        StreamDelegate* d = nullptr;
        Element message;
        {
            std::lock_guard lock(self->mutex_);
            // Taken meanwhile, or kept for whoever takes the undelivered ones.
            if (self->silenced_ || self->messages_.empty() || self->messages_.front().first != number) return;
            message = std::move(self->messages_.front().second);
            self->messages_.pop_front();
            d = self->delegate_;
        }
        // The message has left the queue by now, so without a delegate it is dropped.
        if (d) d->streamDidReceiveMessage(self->owner_, message);
    });
}

std::vector<Element> CallbackHub::takeMessages() {
    std::lock_guard lock(mutex_);
    std::vector<Element> out;
    out.reserve(messages_.size());
    for (auto& [number, message] : messages_) out.push_back(std::move(message));
    messages_.clear();
    return out;
}

void CallbackHub::postPing(std::uint64_t generation, std::function<void(PingDelegate&)> call) {
    fnd::globalQueue().async([weak = weak_from_this(), generation, call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        PingDelegate* d = nullptr;
        {
            std::lock_guard lock(self->mutex_);
            // A ping that was replaced or stopped reports nothing more.
            if (self->silenced_ || generation != self->pingGeneration_) return;
            d = self->ping_;
        }
        if (d) call(*d);
    });
}

// The room must already be in lower case, as handlePresence passes it, because the lookup here
// does not convert it.
void CallbackHub::postRoom(const std::string& room, std::function<void(RoomDelegate&, Stream&)> call) {
    fnd::mainQueue().async([weak = weak_from_this(), room, call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        RoomDelegate* d = nullptr;
        {
            std::lock_guard lock(self->mutex_);
            if (self->silenced_) return;
            auto it = self->rooms_.find(room);
            if (it == self->rooms_.end()) return;
            d = it->second.delegate;
        }
        if (d) call(*d, self->owner_);
    });
}

}  // namespace xmpp::detail
