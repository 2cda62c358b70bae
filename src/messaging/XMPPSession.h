#pragma once
// The chat session: the one connection to the chat server. It builds a new stream for
// every connect, logs in with the user id, goes online, keeps the connection alive with a
// ping, connects again when an established connection is lost, and routes every incoming
// message by its type to XMPPXmlManager's handlers.
//
// The application delegate owns one session, makes it current (the stanza senders reach
// the stream through XMPPSession::current()) and hands it to the facade as its chat link.
// The student comes with the link's setUser (the app's login and logout): the stream logs
// in as them, and what the stream receives is theirs while their session lasts.
// Main thread only, except the ping callbacks (worker pool), user() and isXmppConnected().
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "facade/ChatSessionLink.h"
#include "facade/ChatUser.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/Reconnect.h"
#include "platform/xmpp/Stream.h"
#include "store/SessionToken.h"

class XMPPSession final : public ChatSessionLink,
                          public xmpp::StreamDelegate,
                          public xmpp::PingDelegate,
                          public std::enable_shared_from_this<XMPPSession> {
public:
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kPingInterval = 30.0;
    static constexpr double kPingTimeout = 5.0;
    static constexpr double kPlatformDelay = 0.1;
    // How long an orderly end may take to store what was received.
    static constexpr double kStoreAtEndSeconds = 3.0;

    // `reconnect`: the waits between attempts after a lost connection or a failed first
    // attempt, and when a connection has held (the client's defaults).
    explicit XMPPSession(xmpp::StreamFactory factory = xmpp::makeGlooxStream, xmpp::ReconnectOptions reconnect = {});
    ~XMPPSession() override;
    XMPPSession(const XMPPSession&) = delete;
    XMPPSession& operator=(const XMPPSession&) = delete;

    // The session the stanza senders use (nullptr when none is set or it is gone).
    static std::shared_ptr<XMPPSession> current();
    static void setCurrent(std::weak_ptr<XMPPSession> session);

    // The student handed over, while the session it was handed for lasts (any thread).
    std::optional<ChatUser> user() const;
    // The same of the current session (none without one).
    static std::optional<ChatUser> currentUser();
    // Whom the chat asks to reconnect and tells of school notices (nullptr: nobody).
    std::shared_ptr<ChatSessionHolder> sessionHolder() const;

    // ChatSessionLink
    void setUser(std::optional<ChatUser> user) override;
    void setSessionHolder(std::shared_ptr<ChatSessionHolder> holder) override;
    bool connect() override;
    void teardownStream() override;
    void teardownStreamQuickly() override;
    void reconnect() override;
    void sendLogout() override;
    void getGroupList() override;
    void networkBecameReachable() override;
    bool isXmppConnected() const override { return connected_.load(); }

    // An orderly end of the program (main thread), before the store closes; the same as the
    // application leaves the foreground (teardownStreamQuickly). The messages the stream
    // handed over (held for a batch, or read and not yet dispatched) are stored, in steps,
    // within `seconds`, and answered (receipts, and acknowledged where the server keeps what
    // it sent) before the stream is closed; what the close still reads is stored after it,
    // unanswered. What could not be stored is logged with its count, which is returned.
    std::size_t storeReceivedBeforeEnd(double seconds = kStoreAtEndSeconds);

    void setupStream();
    void goOnline();
    void sendPlatformAfterOnline();
    void checkSendMessageState();

    // The current stream (nullptr when there is none); safe from any thread.
    std::shared_ptr<xmpp::Stream> xmppStream() const;
    bool isForceOffLine() const { return forceOffLine_; }
    void setIsForceOffLine(bool value) { forceOffLine_ = value; }

    // Routes one incoming message by its type; plays the sound where the type asks for it.
    // The stream's messages come through here one at a time, in the order they arrived:
    // those that arrive while a batch is still being stored wait for its end. `done` is
    // told once the message is handled (at once, or at a batch's end): whether it is done
    // with (stored, dropped on purpose, or refused by the store for good), or left for the
    // server to send again. `delivery` is the stream's it came in (none: one of its own).
    void dispatchMessage(const xmpp::Element& message, const std::function<void(bool stored)>& done = {},
                         XMPPXmlManager::Delivery* delivery = nullptr);

    // xmpp::StreamDelegate
    void streamDidConnect(xmpp::Stream&) override;
    void streamDidAuthenticate(xmpp::Stream&) override;
    void streamDidNotAuthenticate(xmpp::Stream&, const xmpp::Element& failure) override;
    void streamDidReceiveMessage(xmpp::Stream&, const xmpp::Element& message) override;
    void streamDidReceiveIQ(xmpp::Stream&, const xmpp::Element& iq) override;
    void streamDidReceivePresence(xmpp::Stream&, const xmpp::Element& presence) override;
    void streamDidReceiveError(xmpp::Stream&, const xmpp::Element& error) override;
    void streamDidDisconnect(xmpp::Stream&, const xmpp::DisconnectError& error) override;

    // xmpp::PingDelegate (worker pool)
    void pingDidSend() override;
    void pingDidReceivePong() override;
    void pingDidTimeout() override;

private:
    void askToReconnect();
    // Logged in again, or the stream whose ping went unanswered speaks again: the
    // reconnect question still asked goes away.
    void chatIsBack();
    void heardFrom(const xmpp::Stream& stream);
    // Drops the current stream; a series of reconnect attempts goes on (quickly:
    // xmpp::Stream::teardownQuickly).
    void teardownStream(bool quickly);
    // The reconnect module's attempt.
    void reconnectNow();
    void dispatchPending();
    // Marks a batch as running; what the batch calls at its end (announcing the offline
    // messages when asked, telling `done`), which lets the waiting messages through.
    std::function<void(bool)> batchEnd(bool announce, std::function<void(bool)> done);

    struct Pending {
        xmpp::Element message;
        SessionToken session;                                // of the student it arrived for
        std::weak_ptr<xmpp::Stream> stream;                  // told when it is done (none: taken at a teardown)
        std::shared_ptr<XMPPXmlManager::Delivery> delivery;  // of the stream it came in
    };
    std::deque<Pending> pending_;
    bool batchRunning_ = false;
    bool dispatching_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for the end of a batch

    mutable std::mutex userMutex_;
    std::optional<ChatUser> user_;
    std::shared_ptr<ChatSessionHolder> holder_;

    xmpp::StreamFactory factory_;
    mutable std::mutex streamMutex_;
    std::shared_ptr<xmpp::Stream> stream_;
    // The current stream's delivery (main thread): how many alike of each message it brought.
    std::shared_ptr<XMPPXmlManager::Delivery> delivery_ = std::make_shared<XMPPXmlManager::Delivery>();
    std::atomic<bool> connected_{false};
    bool forceOffLine_ = false;
    // No automatic reconnect for the current stream: its password was refused, or the
    // server ended it because another login took over or the account is not allowed.
    bool noAutoReconnect_ = false;
    // The current stream's ping went unanswered and nothing was heard from it since.
    bool pingTimedOut_ = false;
    // Tries again after a connection lost by accident or a failed first connect; a teardown
    // (but the session's own before each attempt) stops it.
    xmpp::Reconnect reconnect_;
    fnd::TimerToken platformTimer_;
};
