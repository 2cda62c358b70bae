/*
 * Passes delegate and message calls on to the shared callback hub and turns room calls into
 * stanzas for send().
 */
#include "platform/xmpp/StreamBase.h"

#include "platform/xmpp/Stanza.h"

namespace xmpp::detail {

StreamBase::StreamBase() : hub_(std::make_shared<CallbackHub>(*this)) {}

// The hub is shared and may outlive this object, whose reference it was built with.
StreamBase::~StreamBase() { hub_->silence(); }

void StreamBase::setDelegate(StreamDelegate* delegate) { hub_->setDelegate(delegate); }

void StreamBase::joinRoom(const std::string& roomJid, const std::string& nickname, RoomDelegate* delegate) {
    // Registered before the presence goes out, so a quick reply finds the room.
    hub_->addRoom(roomJid, nickname, delegate);
    send(roomJoinPresence(roomJid, nickname));
}

void StreamBase::leaveRoom(const std::string& roomJid) {
    // Without a recorded nickname nothing is sent.
    if (auto nick = hub_->roomNickname(roomJid)) send(roomLeavePresence(roomJid, *nick));
}

void StreamBase::removeRoomDelegate(const std::string& roomJid) { hub_->removeRoomDelegate(roomJid); }

std::string StreamBase::requestMemberList(const std::string& roomJid) {
    std::string id = nextId("members-");
    send(memberListRequest(roomJid, id));
    return id;
}

std::vector<Element> StreamBase::takeUndeliveredMessages() { return hub_->takeMessages(); }

// Incremented before use: the first id ends in 1.
std::string StreamBase::nextId(const char* prefix) { return prefix + std::to_string(++ids_); }

}  // namespace xmpp::detail
