#pragma once
// The chat stream: one XMPP client connection as the chat session sees it.
//
// A Stream is used for one connection attempt: connect() once, then authenticate() from
// the did-connect callback; a new attempt takes a new Stream (see StreamFactory).
//
// Callbacks. The StreamDelegate's callbacks are posted to the main queue, in this order
// over a stream's life:
//   streamDidConnect        the TCP connection is up, TLS is established and the server's
//                           certificate verified; not yet authenticated
//   streamDidAuthenticate   the password was accepted and the resource bound; the roster
//                           fetch has been answered
//   streamDidNotAuthenticate  the password was refused; the stream stays connected
//   streamDidReceiveMessage / IQ / Presence / Error   every stanza, as a raw Element
//                           (messages of any type, also custom ones; IQs are also
//                           answered by the client where the standard asks for it)
//   streamDidDisconnect     the attempt failed or the connection ended, with the reason
// teardown() (and destroying the stream) is silent: no callback is delivered after it,
// also none that was already queued; the messages among them are kept for
// takeUndeliveredMessages(). An online stream first sends what was queued before
// the teardown and ends the stream in order, waiting a short while (about a second at
// most) for the server to end its side, so that a last message is not lost. A delegate (or ping or room delegate) that
// goes away removes itself first with setDelegate(nullptr) / stopPing() / removeRoomDelegate(), or tears the stream
// down.
//
// Keep-alive ping (XEP-0199, addressed to the server): startPing() sends a ping every
// interval; its callbacks are posted to the global worker pool. A ping not answered
// within the time-out reports pingDidTimeout and the ping stops (the stream stays up);
// startPing() again begins a new one. Ping callbacks carry no stream: they run off the
// main thread, where the stream may already be gone.
//
// Rooms (XEP-0045): joinRoom() sends the join presence (no history request, no password);
// the room's self-presence reports roomDidJoin to the room's delegate on the main queue.
// requestMemberList() sends the muc#admin request for members; the answer arrives as a raw
// IQ through streamDidReceiveIQ. No room is ever destroyed from here.
//
// Sends may come from any thread; they are queued in order on the stream's I/O thread. A
// send before the stream is authenticated, or after it ended, is dropped.
//
// Stream management (XEP-0198), when ConnectOptions asks for it and the server offers it:
// the server keeps every stanza it sent until the client acknowledges it, and when the
// stream ends unacknowledged (a crash, a lost connection) keeps what it can to send again at
// the next login. A message is acknowledged only once the delegate is done with it: it
// calls messageDone() once for each message delivered through streamDidReceiveMessage, in
// the order they were delivered, once the message is stored, dropped on purpose or refused
// for good; with false when it could not be stored now but may be later, and then nothing
// from that message on is acknowledged on this stream. Messages taken with
// takeUndeliveredMessages() before the teardown count as delivered after those before them
// (messageDone() tells of them too, in that order); those taken after it are never
// acknowledged. Without it, with a server that does not
// offer it or that refuses to enable it (the stream goes online without it, with a line),
// messageDone() does nothing.
//
// What the server sends is bounded (StanzaReader.h): a stanza nested too deeply, too large
// or too wide is never built; it is refused with a line naming its sender, counted as
// handled, and the stream goes on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/xmpp/Element.h"

namespace xmpp {

class Stream;

struct ConnectOptions {
    std::string host;  // where to connect (name or address)
    int port = 5222;
    std::string user;    // the local part of the address (the user id)
    std::string domain;  // the chat domain
    std::string resource;
    double connectTimeout = 10.0;  // seconds until did-connect, else the attempt ends
    // Trust: the system's CA bundle plus this optional PEM file; the certificate's name is
    // checked against `domain`.
    std::string caFile;
    // Writes the XML traffic to the log (SASL data masked). Off in normal runs.
    bool logTraffic = false;
    // Stream management where the server offers it; the delegate then says when each
    // message is done (Stream::messageDone).
    bool streamManagement = false;
    // An attempt that never connected is said in a line of the stream's own, and what the
    // connection library and TLS say goes to the log as it comes; off for a caller that
    // tells of failures itself: those are held for DisconnectError::said (written at a
    // teardown, which has no error).
    bool logFailedAttempt = true;
};

enum class DisconnectReason {
    ConnectTimeout,     // nothing connected within the time-out
    ConnectionRefused,  // the host refused or could not be reached
    HostNotFound,
    TlsFailed,            // no STARTTLS, or the handshake failed
    CertificateRejected,  // the server's certificate is not trusted or not for the domain
    StreamError,          // the server ended the stream with an error
    ConnectionLost,       // the connection broke or the server closed it
    ResourceBindFailed,
    Other,
};

struct DisconnectError {
    DisconnectReason reason = DisconnectReason::Other;
    std::string description;  // one line, for the log
    // With ConnectOptions::logFailedAttempt off: what the connection library and TLS said
    // of the connection, held for the caller to tell (shown as the log shows the server's
    // text, without the "xmpp: " of a line).
    std::vector<std::string> said = {};
};

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void streamDidConnect(Stream&) {}
    virtual void streamDidAuthenticate(Stream&) {}
    // `failure` is the server's SASL failure element.
    virtual void streamDidNotAuthenticate(Stream&, const Element& failure) { (void)failure; }
    virtual void streamDidReceiveMessage(Stream&, const Element& message) { (void)message; }
    virtual void streamDidReceiveIQ(Stream&, const Element& iq) { (void)iq; }
    virtual void streamDidReceivePresence(Stream&, const Element& presence) { (void)presence; }
    virtual void streamDidReceiveError(Stream&, const Element& error) { (void)error; }
    virtual void streamDidDisconnect(Stream&, const DisconnectError& error) { (void)error; }
};

class PingDelegate {
public:
    virtual ~PingDelegate() = default;
    virtual void pingDidSend() {}
    virtual void pingDidReceivePong() {}
    virtual void pingDidTimeout() {}
};

class RoomDelegate {
public:
    virtual ~RoomDelegate() = default;
    virtual void roomDidJoin(Stream&, const std::string& roomJid) { (void)roomJid; }
    virtual void roomDidLeave(Stream&, const std::string& roomJid) { (void)roomJid; }
};

class Stream {
public:
    virtual ~Stream() = default;

    // Main thread. The delegate must outlive the stream or be removed first.
    virtual void setDelegate(StreamDelegate* delegate) = 0;

    // Starts the connection attempt; the outcome arrives through the callbacks. Returns
    // false (and reports nothing) when the attempt cannot be started: a second call, an
    // empty host, or an address that the XMPP string preparation rejects.
    virtual bool connect(const ConnectOptions& options, std::string* error = nullptr) = 0;
    // Authenticates with the password (after streamDidConnect). false when the stream is
    // not connected. The password is never logged.
    virtual bool authenticate(const std::string& password) = 0;
    // The own full address after string preparation ("1001@campus.test/res"); empty before
    // connect().
    virtual std::string myJid() const = 0;

    // Sends one stanza as it is built (any element, any type, any child).
    virtual void send(const Element& stanza) = 0;

    virtual void startPing(PingDelegate* delegate, double intervalSeconds = 30.0, double timeoutSeconds = 5.0) = 0;
    virtual void stopPing() = 0;

    virtual void joinRoom(const std::string& roomJid, const std::string& nickname, RoomDelegate* delegate) = 0;
    virtual void leaveRoom(const std::string& roomJid) = 0;
    virtual void removeRoomDelegate(const std::string& roomJid) = 0;
    // Sends the member-list request and returns its IQ id.
    virtual std::string requestMemberList(const std::string& roomJid) = 0;

    // The oldest message delivered and not yet done is done: stored (or dropped on purpose,
    // or refused for good), or not stored now. Any thread; see stream management above.
    virtual void messageDone(bool stored) = 0;

    // Ends the connection without reporting anything (also drops queued callbacks).
    virtual void teardown() = 0;
    // The same where the end cannot wait (the application leaving the foreground, on the
    // desktop the program's end): the close in order ends once the server's side has taken
    // every byte sent and nothing it sent is left unread, without awaiting its end of the
    // stream, which a server may never send (the whole second, then).
    virtual void teardownQuickly() = 0;
    // The messages read from the server whose callback has not run, in the order they
    // came; their callbacks will not run. After teardown() these are the messages it
    // silenced, with those read while the stream closed in order: the server has handed
    // them over and does not send them again.
    virtual std::vector<Element> takeUndeliveredMessages() = 0;
};

using StreamFactory = std::function<std::unique_ptr<Stream>()>;

// The real stream: gloox over TCP, STARTTLS required, SASL with the password.
std::unique_ptr<Stream> makeGlooxStream();

}  // namespace xmpp
