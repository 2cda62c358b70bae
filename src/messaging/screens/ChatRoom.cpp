#include "messaging/screens/ChatRoom.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Utf8.h"

namespace {

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The stream reports a room to one delegate; this one passes the report on to every live
// ChatRoom of that stream and room. It lives as long as the process, so no stream ever
// holds a delegate that has gone. Main thread only, like the reports.
class RoomDispatch final : public xmpp::RoomDelegate {
public:
    static RoomDispatch& shared() {
        static RoomDispatch* d = new RoomDispatch();  // never destroyed: streams may outlive statics
        return *d;
    }
    void add(const xmpp::Stream* stream, const std::string& jid, ChatRoom* room) {
        rooms_[{stream, lowered(jid)}].push_back(room);
    }
    void remove(const xmpp::Stream* stream, const std::string& jid, ChatRoom* room) {
        auto it = rooms_.find({stream, lowered(jid)});
        if (it == rooms_.end()) return;
        std::erase(it->second, room);
        if (it->second.empty()) rooms_.erase(it);
    }
    void roomDidJoin(xmpp::Stream& stream, const std::string& jid) override {
        each(stream, jid, [](ChatRoom& room) { room.didJoin(); });
    }
    void roomDidLeave(xmpp::Stream& stream, const std::string& jid) override {
        each(stream, jid, [](ChatRoom& room) { room.didLeave(); });
    }

private:
    // A report may make a screen let go of rooms; only rooms still registered when their
    // turn comes, and still on this very stream, hear of it.
    template <class Call>
    void each(const xmpp::Stream& stream, const std::string& jid, Call call) {
        const std::pair<const xmpp::Stream*, std::string> key{&stream, lowered(jid)};
        auto it = rooms_.find(key);
        if (it == rooms_.end()) return;
        const std::vector<ChatRoom*> heard = it->second;
        for (ChatRoom* room : heard) {
            auto now = rooms_.find(key);
            if (now == rooms_.end() || std::find(now->second.begin(), now->second.end(), room) == now->second.end())
                continue;
            if (room->isOn(&stream)) call(*room);
        }
    }

    std::map<std::pair<const xmpp::Stream*, std::string>, std::vector<ChatRoom*>> rooms_;
};

}  // namespace

ChatRoom::ChatRoom(std::int64_t groupid) : groupid_(groupid), roomJid_(XMPPXmlManager::roomAddress(groupid)) {
    FND_CHECK_MAIN_THREAD("ChatRoom");
    if (auto session = XMPPSession::current()) stream_ = session->xmppStream();
}

ChatRoom::~ChatRoom() {
    if (registeredOn_) RoomDispatch::shared().remove(registeredOn_, roomJid_, this);
}

bool ChatRoom::isOn(const xmpp::Stream* stream) const { return stream_.lock().get() == stream; }

void ChatRoom::joinRoomUsingNickname(const std::string& nickname) {
    auto stream = stream_.lock();
    if (!stream) return;
    if (!registeredOn_) {
        RoomDispatch::shared().add(stream.get(), roomJid_, this);
        registeredOn_ = stream.get();
    }
    stream->joinRoom(roomJid_, nickname, &RoomDispatch::shared());
}

void ChatRoom::leaveRoom() {
    if (auto stream = stream_.lock()) stream->leaveRoom(roomJid_);
    joined_ = false;
}

void ChatRoom::fetchMembersList() {
    if (auto stream = stream_.lock()) stream->requestMemberList(roomJid_);
}

void ChatRoom::didJoin() {
    joined_ = true;
    if (auto d = delegate()) d->chatRoomDidJoin(*this);
}

void ChatRoom::didLeave() {
    joined_ = false;
    fnd::Log::line("xmpp room left: " + fnd::shownInLog(roomJid_));
    if (auto d = delegate()) d->chatRoomDidLeave(*this);
}
