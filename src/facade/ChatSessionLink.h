#pragma once
// What the facade and the account screens ask of the chat session: connect, close, the
// logout message, the group list, and whether the stream is up. The application delegate that owns the
// chat stream implements it and hands itself to the facade, which hands it a
// ChatSessionHolder in return; the app hands it the student at each login and logout.
#include <memory>
#include <optional>

#include "facade/ChatUser.h"

// What the chat session asks in turn of whoever holds the student's session.
class ChatSessionHolder {
public:
    virtual ~ChatSessionHolder() = default;

    // The question whether to reconnect the chat session (main thread).
    virtual void askToReconnect() = 0;
    // The chat is back by itself: a question still asked is answered (main thread).
    virtual void chatIsBack() = 0;
    // A school notice was stored: the session marks that one is new.
    virtual void schoolNoticeArrived() = 0;
};

class ChatSessionLink {
public:
    virtual ~ChatSessionLink() = default;

    // The student the chat works for from now on; none after a logout. Another student's
    // (or none) ends what the chat still did for the one before.
    virtual void setUser(std::optional<ChatUser> user) = 0;
    // Whom the chat asks to reconnect and tells of school notices (set by the facade).
    virtual void setSessionHolder(std::shared_ptr<ChatSessionHolder> holder) = 0;

    // Starts connecting the chat stream for the student it was handed; true when the
    // attempt could be started.
    virtual bool connect() = 0;
    // Closes the chat stream (no reconnect follows).
    virtual void teardownStream() = 0;
    // The student asked to reconnect: a new stream now. While the chat is tried again after a
    // lost connection, or was online until now, a failed attempt is tried again as then.
    virtual void reconnect() = 0;
    // The same as the application leaves the foreground (on the desktop the program's end):
    // the server is not waited for once it has everything sent, its answer not awaited.
    virtual void teardownStreamQuickly() = 0;
    // Sends the chat server the logout message; waits for no answer.
    virtual void sendLogout() = 0;
    // Asks the chat server for the user's group list, whose answer fills the group table.
    virtual void getGroupList() = 0;
    // The network watch found the network reachable again (main thread).
    virtual void networkBecameReachable() = 0;
    virtual bool isXmppConnected() const = 0;
};
