#pragma once
// Delivery of a stream's callbacks: to the main queue (stream and room delegates) or to
// the worker pool (ping delegate), never after the stream was silenced. Posted tasks hold
// the hub weakly and look the delegate up when they run, so a delegate removed in between
// is not called.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/xmpp/Stream.h"

namespace xmpp::detail {

class CallbackHub : public std::enable_shared_from_this<CallbackHub> {
public:
    explicit CallbackHub(Stream& owner) : owner_(owner) {}

    void setDelegate(StreamDelegate* d);
    // Starts a new ping generation with this delegate; returns the generation.
    std::uint64_t beginPing(PingDelegate* d);
    // Stops the ping: callbacks already posted are dropped. A ping that ends by its own
    // time-out does not call this, so the time-out is still delivered.
    void endPing();
    // Rooms by bare address (compared without regard to ASCII case).
    void addRoom(const std::string& room, const std::string& nickname, RoomDelegate* d);
    void removeRoomDelegate(const std::string& room);
    std::optional<std::string> roomNickname(const std::string& room) const;
    // Reports join or leave when the presence is a registered room's self-presence.
    void handlePresence(const Element& presence);
    void silence();

    // Any thread.
    void post(std::function<void(StreamDelegate&, Stream&)> call);
    // A message for streamDidReceiveMessage: kept until its callback runs or takeMessages()
    // hands it over, also when the hub is silenced (it is not delivered then).
    void postMessage(Element message);
    std::vector<Element> takeMessages();
    void postPing(std::uint64_t generation, std::function<void(PingDelegate&)> call);
    void postRoom(const std::string& room, std::function<void(RoomDelegate&, Stream&)> call);

private:
    Stream& owner_;
    mutable std::mutex mutex_;
    bool silenced_ = false;
    StreamDelegate* delegate_ = nullptr;
    PingDelegate* ping_ = nullptr;
    std::uint64_t pingGeneration_ = 0;
    struct Room {
        std::string nickname;
        RoomDelegate* delegate = nullptr;
    };
    std::map<std::string, Room> rooms_;
    std::deque<std::pair<std::uint64_t, Element>> messages_;  // by their number, oldest first
    std::uint64_t messageNumber_ = 0;
};

}  // namespace xmpp::detail
