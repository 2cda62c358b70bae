#pragma once
// A group's room as the chat screens hold one: made for a group on the chat session's
// current stream, joined with the user's nickname (no history, no password), reporting its
// join and its leave to a delegate on the main queue while both live. Several rooms may
// stand for one group (the chat screen's, the member list's); each hears of its own.
// Nothing here ever destroys a room on the server. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Object.h"
#include "platform/xmpp/Stream.h"

class ChatRoom;

class ChatRoomDelegate : public virtual ui::Object {
public:
    virtual void chatRoomDidJoin(ChatRoom&) {}
    virtual void chatRoomDidLeave(ChatRoom&) {}
};

class ChatRoom : public std::enable_shared_from_this<ChatRoom> {
public:
    // Bound to the session's stream of now (none: the room does nothing).
    explicit ChatRoom(std::int64_t groupid);
    ~ChatRoom();
    ChatRoom(const ChatRoom&) = delete;
    ChatRoom& operator=(const ChatRoom&) = delete;

    std::int64_t groupid() const { return groupid_; }
    const std::string& roomJid() const { return roomJid_; }
    // Whether the stream it was made on is still the session's and up.
    bool hasStream() const { return !stream_.expired(); }
    bool isJoined() const { return joined_; }

    void setDelegate(ChatRoomDelegate* d) { delegate_.reset(d); }
    std::shared_ptr<ChatRoomDelegate> delegate() const { return delegate_.lock(); }

    // Sends the join; the answer arrives as chatRoomDidJoin.
    void joinRoomUsingNickname(const std::string& nickname);
    void leaveRoom();
    // The room's member list request; the answer is the stanza protocol's to store.
    void fetchMembersList();

    // From the stream (through the rooms' dispatcher).
    bool isOn(const xmpp::Stream* stream) const;
    void didJoin();
    void didLeave();

private:
    std::int64_t groupid_;
    std::string roomJid_;
    std::weak_ptr<xmpp::Stream> stream_;
    bool joined_ = false;
    const xmpp::Stream* registeredOn_ = nullptr;  // where the dispatcher knows it
    ui::Weak<ChatRoomDelegate> delegate_;
};
