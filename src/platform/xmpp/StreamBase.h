#pragma once
// What both stream implementations share: the callback hub, the delegates and the room
// operations, which are plain stanzas sent through send().
#include <atomic>
#include <memory>

#include "platform/xmpp/CallbackHub.h"
#include "platform/xmpp/Stream.h"

namespace xmpp::detail {

class StreamBase : public Stream {
public:
    StreamBase();
    ~StreamBase() override;

    void setDelegate(StreamDelegate* delegate) override;
    void joinRoom(const std::string& roomJid, const std::string& nickname, RoomDelegate* delegate) override;
    void leaveRoom(const std::string& roomJid) override;
    void removeRoomDelegate(const std::string& roomJid) override;
    std::string requestMemberList(const std::string& roomJid) override;
    std::vector<Element> takeUndeliveredMessages() override;

protected:
    std::string nextId(const char* prefix);
    std::shared_ptr<CallbackHub> hub_;

private:
    std::atomic<int> ids_{0};
};

}  // namespace xmpp::detail
