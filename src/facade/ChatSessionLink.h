#pragma once
// What the facade and the account screens ask of the chat session: connect, close, the
// logout message, the group list, and whether the stream is up. The application delegate that owns the
// chat stream implements it and hands itself to the facade.

class ChatSessionLink {
public:
    virtual ~ChatSessionLink() = default;

    // Starts connecting the chat stream; true when the attempt could be started.
    virtual bool connect() = 0;
    // Closes the chat stream (no reconnect follows).
    virtual void teardownStream() = 0;
    // Sends the chat server the logout message; waits for no answer.
    virtual void sendLogout() = 0;
    // Asks the chat server for the user's group list, whose answer fills the group table.
    virtual void getGroupList() = 0;
    virtual bool isXmppConnected() const = 0;
};
