/*
 * Plays a chat stream in memory, with the test acting as the server. The state goes from Idle
 * through Connecting, Connected and Authenticated to Ended, and the scripting calls check it
 * first, so one made out of turn does nothing. Callbacks reach the delegates through hub_. A
 * stream finishes either through end(), which reports a disconnect, or through teardown(), which
 * silences the hub and reports nothing. The recorded stanzas and messageDone results share
 * sentMutex_.
 */
#include "platform/xmpp/FakeStream.h"

#include <algorithm>

#include "platform/xmpp/CallbackHub.h"
#include "platform/xmpp/Stanza.h"

namespace xmpp {

FakeStream::FakeStream() = default;

FakeStream::~FakeStream() {
    hub_->silence();
    // The entry is nulled, not erased, so the other streams keep their index: after the second of
    // three is destroyed, the third is still at index 2.
    if (registry_) std::replace(registry_->begin(), registry_->end(), this, static_cast<FakeStream*>(nullptr));
}

StreamFactory FakeStream::factory(std::shared_ptr<std::vector<FakeStream*>> created) {
    return [created]() -> std::unique_ptr<Stream> {
        auto s = std::make_unique<FakeStream>();
        s->registry_ = created;
        // The registry holds plain pointers in creation order; the caller of the factory owns the
        // stream.
        created->push_back(s.get());
        return s;
    };
}

bool FakeStream::connect(const ConnectOptions& options, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (connectCalled_ || tornDown_) return fail("stream already used");
    // Set before the checks below, so a refused attempt also uses the stream up and a second
    // connect fails. A refusal leaves the state Idle and posts no callback; the return value is
    // the only sign of it.
    connectCalled_ = true;
    options_ = options;
    if (refuseConnect_) return fail("connection refused by the test");
    if (options.host.empty() || options.user.empty() || options.domain.empty()) return fail("incomplete address");
    state_ = State::Connecting;
    connectTimer_ = fnd::RunLoop::current().performAfterDelay(options.connectTimeout, [this] {
        if (state_ == State::Connecting) end({DisconnectReason::ConnectTimeout, "connect timed out"});
    });
    return true;
}

bool FakeStream::authenticate(const std::string& password) {
    if (state_ != State::Connected) return false;
    // Only records the password; the outcome comes when the test calls acceptAuthentication or
    // rejectAuthentication.
    password_ = password;
    return true;
}

std::string FakeStream::myJid() const {
    if (!connectCalled_) return {};
    // User "u", domain "d" and resource "r" give "u@d/r"; without a resource it is "u@d".
    std::string jid = options_.user + "@" + options_.domain;
    if (!options_.resource.empty()) jid += "/" + options_.resource;
    return jid;
}

void FakeStream::send(const Element& stanza) {
    if (!isAuthenticated()) return;  // as on the wire: nothing goes out before authentication
    std::lock_guard lock(sentMutex_);
    sent_.push_back(stanza);
}

std::vector<Element> FakeStream::sent() const {
    std::lock_guard lock(sentMutex_);
    return sent_;
}

std::vector<Element> FakeStream::sentMessages() const {
    std::lock_guard lock(sentMutex_);
    std::vector<Element> out;
    std::copy_if(sent_.begin(), sent_.end(), std::back_inserter(out),
                 [](const Element& e) { return e.name() == "message"; });
    return out;
}

void FakeStream::clearSent() {
    std::lock_guard lock(sentMutex_);
    sent_.clear();
}

void FakeStream::messageDone(bool stored) {
    std::lock_guard lock(sentMutex_);
    done_.push_back(stored);
}

std::vector<bool> FakeStream::messagesDone() const {
    std::lock_guard lock(sentMutex_);
    return done_;
}

bool FakeStream::pingRunning() const { return pingTimer_.active(); }

void FakeStream::startPing(PingDelegate* delegate, double intervalSeconds, double timeoutSeconds) {
    // A timeout still pending from an earlier run would otherwise fire into this one and cancel
    // its ping timer.
    pingTimeoutTimer_.cancel();
    pingGeneration_ = hub_->beginPing(delegate);
    pingInterval_ = intervalSeconds;
    pingTimeout_ = timeoutSeconds;
    pingTimer_ = fnd::RunLoop::current().addTimer(intervalSeconds, true, [this] { pingTick(); });
}

void FakeStream::pingTick() {
    // One ping is outstanding at a time. With an interval of 2 s and a timeout of 5 s, a ping sent
    // at 2 s makes the ticks at 4 s and 6 s do nothing, and the timeout comes at 7 s.
    if (!isConnected() || pingTimeoutTimer_.active()) return;
    const std::uint64_t generation = pingGeneration_;
    send(pingRequest(nextId("ping-")));
    hub_->postPing(generation, [](PingDelegate& d) { d.pingDidSend(); });
    if (answersPings_) {
        hub_->postPing(generation, [](PingDelegate& d) { d.pingDidReceivePong(); });
        return;
    }
    pingTimeoutTimer_ = fnd::RunLoop::current().performAfterDelay(pingTimeout_, [this, generation] {
        // No more pings go out after a timeout until startPing is called again.
        pingTimer_.cancel();
        hub_->postPing(generation, [](PingDelegate& d) { d.pingDidTimeout(); });
    });
}

void FakeStream::stopPing() {
    pingTimer_.cancel();
    pingTimeoutTimer_.cancel();
    hub_->endPing();
}

void FakeStream::teardown() {
    tornDown_ = true;
    // Silenced before anything else changes, and end() is not used, so the delegate hears of no
    // disconnect.
    hub_->silence();
    state_ = State::Ended;
    connectTimer_.cancel();
    pingTimer_.cancel();
    pingTimeoutTimer_.cancel();
}

void FakeStream::acceptConnection() {
    if (state_ != State::Connecting) return;
    connectTimer_.cancel();
    state_ = State::Connected;
    hub_->post([](StreamDelegate& d, Stream& s) { d.streamDidConnect(s); });
}

void FakeStream::acceptAuthentication() {
    if (state_ != State::Connected || !password_) return;
    state_ = State::Authenticated;
    hub_->post([](StreamDelegate& d, Stream& s) { d.streamDidAuthenticate(s); });
}

void FakeStream::rejectAuthentication() {
    // The state stays Connected, so the code under test can call authenticate again with another
    // password.
    if (state_ != State::Connected) return;
    Element failure("failure");
    failure.setAttribute("xmlns", kNamespaceSasl);
    failure.addChild(Element("not-authorized"));
    hub_->post([failure](StreamDelegate& d, Stream& s) { d.streamDidNotAuthenticate(s, failure); });
}

void FakeStream::receive(const Element& stanza) {
    // Being connected is enough here, authentication is not required. A stanza with a name not
    // handled below is dropped silently.
    if (!isConnected()) return;
    const std::string& name = stanza.name();
    if (name == "message") {
        hub_->postMessage(stanza);
    } else if (name == "iq") {
        hub_->post([stanza](StreamDelegate& d, Stream& s) { d.streamDidReceiveIQ(s, stanza); });
    } else if (name == "presence") {
        hub_->handlePresence(stanza);
        hub_->post([stanza](StreamDelegate& d, Stream& s) { d.streamDidReceivePresence(s, stanza); });
    } else if (name == "stream:error" || name == "error") {
        hub_->post([stanza](StreamDelegate& d, Stream& s) { d.streamDidReceiveError(s, stanza); });
        // Comes after the error is posted, so the stanza is queued ahead of the disconnect it
        // causes.
        end({DisconnectReason::StreamError, "stream error"});
    }
}

bool FakeStream::receiveXml(std::string_view xml) {
    auto e = Element::parse(xml);
    if (!e) return false;
    receive(*e);
    // True means only that the text parsed; receive may still have dropped the stanza.
    return true;
}

void FakeStream::confirmRoomJoin(const std::string& roomJid) {
    auto nick = hub_->roomNickname(roomJid);
    // Without a nickname known to the hub for this room there is no join to confirm.
    if (!nick) return;
    Element p("presence");
    p.setAttribute("from", roomJid + "/" + *nick);
    p.setAttribute("to", myJid());
    // The reference stays valid because p gets no further child after this one.
    Element& x = p.addChild(Element("x"));
    x.setAttribute("xmlns", kNamespaceMucUser);
    x.addChild(Element("item")).setAttribute("affiliation", "member").setAttribute("role", "participant");
    x.addChild(Element("status")).setAttribute("code", "110");
    receive(p);
}

void FakeStream::dropConnection(DisconnectError error) {
    // Keeps a stream that never began connecting, or has already ended, from reporting a
    // disconnect.
    if (state_ == State::Idle || state_ == State::Ended) return;
    end(std::move(error));
}

void FakeStream::end(DisconnectError error) {
    // The state is not checked here. Each caller checks it first, and since Ended passes none of
    // those checks, the disconnect is posted at most once.
    state_ = State::Ended;
    connectTimer_.cancel();
    pingTimer_.cancel();
    pingTimeoutTimer_.cancel();
    hub_->endPing();
    hub_->post([error](StreamDelegate& d, Stream& s) { d.streamDidDisconnect(s, error); });
}

}  // namespace xmpp
