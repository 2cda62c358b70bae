#include "messaging/XMPPSession.h"

#include <algorithm>
#include <cmath>

#include "common/Notifications.h"
#include "messaging/ChatSettings.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"

namespace {

std::mutex& currentMutex() {
    static std::mutex m;
    return m;
}

std::weak_ptr<XMPPSession>& currentSession() {
    static std::weak_ptr<XMPPSession> s;
    return s;
}

void post(const char* name) { XMPPXmlManager::postOnMain(name); }

// The server ended the stream because another login took over the resource or the
// account is not allowed: a new attempt would only repeat it.
bool endsForGood(const xmpp::Element& error) { return error.child("conflict") || error.child("not-authorized"); }

// What a stanza's console line shows of it: a few kilobytes.
constexpr std::size_t kShown = 4096;

// A stanza's console line: on one line, whole up to a few kilobytes, else its start.
std::string consoleLine(const std::string& xml, bool cut) {
    std::string line = fnd::shownInLog(xml, kShown);
    if (cut || xml.size() > kShown) line += " (more than " + std::to_string(kShown) + " bytes)";
    return line;
}

// The types whose body is the server's data, not what anyone wrote: shown whole when the
// server sent it.
bool showsItsBody(const xmpp::Element& message) {
    using M = XMPPXmlManager;
    const std::string type = message.attributeValue("type");
    for (const char* t : {M::kTypeWebChat, M::kTypePlatform, M::kTypeLogout, M::kTypeReceipt, M::kTypeGroupList})
        if (type == t) return ChatSettings::isTrustedSender(message.attributeValue("from"));
    return false;
}

// The element to be shown: each text as its length ("[N characters]"), the markup as it is,
// but the body of the server's own data; no more of it than the line shows (a message of
// sixty thousand children costs the main thread no more than one of a few).
class Shown {
public:
    explicit Shown(bool data) : data_(data) {}
    xmpp::Element of(const xmpp::Element& element, bool top = true) {
        xmpp::Element out(element.name());
        spend(element.name().size() + 3);
        for (const auto& [name, value] : element.attributes()) {
            out.addAttribute(name, value);
            spend(name.size() + value.size() + 4);
        }
        if (!element.text().empty()) out.setText(fnd::charactersMark(element.text()));
        for (const xmpp::Element& child : element.children()) {
            if (left_ == 0) {
                cut_ = true;
                break;
            }
            if (top && data_ && child.name() == "body") {
                out.addChild(child);
                spend(child.text().size());
            } else {
                out.addChild(of(child, false));
            }
        }
        return out;
    }
    bool cut() const { return cut_; }

private:
    void spend(std::size_t bytes) { left_ -= std::min(left_, bytes); }
    bool data_;
    std::size_t left_ = kShown;
    bool cut_ = false;
};

// What people write stays out of the console: each text shows only how long it is (a
// subject, a createDate, a standard client's rich text), but the body of the server's own
// data.
std::string consoleLine(const xmpp::Element& message) {
    Shown shown(showsItsBody(message));
    const xmpp::Element e = shown.of(message);
    return consoleLine(e.xml(), shown.cut());
}

}  // namespace

XMPPSession::XMPPSession(xmpp::StreamFactory factory, xmpp::ReconnectOptions reconnect)
    : factory_(std::move(factory)), reconnect_([this] { reconnectNow(); }, reconnect) {}

XMPPSession::~XMPPSession() { teardownStream(); }

std::shared_ptr<XMPPSession> XMPPSession::current() {
    std::lock_guard lock(currentMutex());
    return currentSession().lock();
}

void XMPPSession::setCurrent(std::weak_ptr<XMPPSession> session) {
    std::lock_guard lock(currentMutex());
    currentSession() = std::move(session);
}

std::optional<ChatUser> XMPPSession::user() const {
    std::lock_guard lock(userMutex_);
    if (!user_ || !user_->session.current()) return std::nullopt;
    return user_;
}

std::optional<ChatUser> XMPPSession::currentUser() {
    const auto session = current();
    return session ? session->user() : std::nullopt;
}

std::shared_ptr<ChatSessionHolder> XMPPSession::sessionHolder() const {
    std::lock_guard lock(userMutex_);
    return holder_;
}

void XMPPSession::setUser(std::optional<ChatUser> user) {
    // The stream was the last student's: what it still holds goes with their session
    // before another's (or nobody's) begins.
    const auto before = this->user();
    if (!before || !user || before->umcid != user->umcid) teardownStream();
    std::lock_guard lock(userMutex_);
    user_ = std::move(user);
}

void XMPPSession::setSessionHolder(std::shared_ptr<ChatSessionHolder> holder) {
    std::lock_guard lock(userMutex_);
    holder_ = std::move(holder);
}

void XMPPSession::askToReconnect() {
    if (auto holder = sessionHolder()) holder->askToReconnect();
}

void XMPPSession::chatIsBack() {
    pingTimedOut_ = false;
    if (auto holder = sessionHolder()) holder->chatIsBack();
}

void XMPPSession::heardFrom(const xmpp::Stream& stream) {
    // The server answers again on the stream whose ping went unanswered.
    if (pingTimedOut_ && xmppStream().get() == &stream) chatIsBack();
}

std::shared_ptr<xmpp::Stream> XMPPSession::xmppStream() const {
    std::lock_guard lock(streamMutex_);
    return stream_;
}

void XMPPSession::setupStream() {
    teardownStream(false);
    delivery_ = std::make_shared<XMPPXmlManager::Delivery>();
    pingTimedOut_ = false;
    std::shared_ptr<xmpp::Stream> stream = factory_();
    stream->setDelegate(this);
    std::lock_guard lock(streamMutex_);
    stream_ = std::move(stream);
}

bool XMPPSession::connect() {
    // Any attempt, also one asked for while the reconnect module waits, is the next one.
    reconnect_.attemptStarted();
    post(notification::kXMPPConnecting);
    setupStream();
    connected_ = false;
    noAutoReconnect_ = false;

    const auto user = this->user();
    xmpp::ConnectOptions options;
    if (user) {
        options.host = user->chatHost;
        options.user = std::to_string(user->umcid);
    }
    options.port = ChatSettings::port();
    options.domain = ChatSettings::domain();
    options.resource = ChatSettings::resource();
    options.connectTimeout = kConnectTimeout;
    options.caFile = ChatSettings::caFile();
    // A message is acknowledged once stored: what a crash leaves, the server sends again.
    options.streamManagement = true;
    // Every failure is told here: those of a series by the reconnect module, a line a
    // minute at most, with what the connection library said of them.
    options.logFailedAttempt = false;

    auto stream = xmppStream();
    std::string error;
    if (!stream->connect(options, &error)) {
        fnd::Log::line("xmpp: connect not started: " + error);
        // It would not start the next time either: the question is the student's.
        reconnect_.stop();
        askToReconnect();
        return false;
    }
    return true;
}

void XMPPSession::teardownStream() {
    reconnect_.stop();
    teardownStream(false);
}

void XMPPSession::reconnect() {
    // Asked for during a cut, or with the stream still up (a ping that timed out): should
    // this attempt fail, the next come as after a lost connection.
    const bool series = reconnect_.active() || connected_;
    teardownStream(false);
    if (!user()) {
        reconnect_.stop();
        return;
    }
    if (series) reconnect_.resume();
    connect();
}

void XMPPSession::teardownStreamQuickly() {
    // On the desktop the program's end: what the stream handed over is stored and answered
    // before it closes.
    storeReceivedBeforeEnd();
}

void XMPPSession::teardownStream(bool quickly) {
    platformTimer_.cancel();
    std::shared_ptr<xmpp::Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        stream = std::move(stream_);
    }
    if (stream) {
        stream->setDelegate(nullptr);
        stream->stopPing();
        if (quickly) stream->teardownQuickly();
        else stream->teardown();
        // What the server handed over is not sent again: it is stored like the rest, in
        // turn, while the same student is logged in.
        std::vector<xmpp::Element> received = stream->takeUndeliveredMessages();
        const auto user = this->user();
        if (!received.empty() && user) {
            for (xmpp::Element& message : received)
                pending_.push_back({std::move(message), user->session, {}, delivery_});
            std::weak_ptr<XMPPSession> weak = weak_from_this();
            fnd::mainQueue().async([weak] {
                if (auto self = weak.lock()) self->dispatchPending();
            });
        }
    }
    // Without a stream nothing is connected: a message sent now is stored as failed.
    connected_ = false;
}

std::size_t XMPPSession::storeReceivedBeforeEnd(double seconds) {
    const auto deadline = fnd::Clock::current().monotonic() + fnd::toDuration(seconds);
    // The end takes them all in its own steps, in order: nothing is dispatched beside it.
    dispatching_ = true;
    const auto storeWaiting = [&] {
        std::deque<xmpp::Element> messages;
        std::deque<std::weak_ptr<xmpp::Stream>> streams;
        std::deque<std::shared_ptr<XMPPXmlManager::Delivery>> deliveries;
        for (Pending& p : pending_) {
            // No longer the student's: left for the server to send again.
            if (!p.session.current() || !p.session.umcid()) {
                if (auto s = p.stream.lock()) s->messageDone(false);
                continue;
            }
            messages.push_back(std::move(p.message));
            streams.push_back(std::move(p.stream));
            deliveries.push_back(std::move(p.delivery));
        }
        pending_.clear();
        const auto handle = [&](const xmpp::Element& m) {
            bool stored = false;
            const auto done = [&stored](bool s) { stored = s; };
            dispatchMessage(m, done, deliveries.front().get());
            deliveries.pop_front();
            return stored;
        };
        return XMPPXmlManager::storeBeforeEnd(deadline, std::move(messages), handle, [&](bool stored) {
            if (auto s = streams.front().lock()) s->messageDone(stored);
            streams.pop_front();
        });
    };
    // Store, answer, then close: what is stored while the stream is up is answered (its
    // receipts, and acknowledged where the server keeps what it sent) before the stream's
    // end, so that its sender sees it delivered and the server does not send it again.
    std::size_t left = 0;
    if (const auto stream = xmppStream()) {
        stream->stopPing();
        const auto user = this->user();
        // What it read and has not delivered yet, as long as more comes and time is left.
        const auto take = [&] {
            auto taken = stream->takeUndeliveredMessages();
            for (xmpp::Element& message : taken)
                pending_.push_back({std::move(message), user ? user->session : SessionToken(), stream, delivery_});
            return !taken.empty();
        };
        take();
        left += storeWaiting();
        while (left == 0 && take()) left += storeWaiting();
    }
    // What the close hands over (read as it closed) is stored unanswered: the server sends
    // it again, and it is known again.
    reconnect_.stop();
    teardownStream(true);
    left += storeWaiting();
    dispatching_ = false;
    if (left > 0) fnd::Log::line("chat: " + std::to_string(left) + " messages received were not stored before the end");
    return left;
}

void XMPPSession::sendLogout() { XMPPXmlManager::sendLogout(); }

void XMPPSession::getGroupList() { XMPPXmlManager::getGroupList(); }

void XMPPSession::networkBecameReachable() { reconnect_.networkReachable(); }

void XMPPSession::goOnline() {
    auto stream = xmppStream();
    if (!stream) return;
    stream->send(xmpp::Element("presence"));
    XMPPXmlManager::getGroupList();
    stream->startPing(this, kPingInterval, kPingTimeout);
    std::weak_ptr<XMPPSession> weak = weak_from_this();
    platformTimer_ = fnd::RunLoop::main().performAfterDelay(kPlatformDelay, [weak] {
        if (auto self = weak.lock()) self->sendPlatformAfterOnline();
    });
}

void XMPPSession::sendPlatformAfterOnline() {
    XMPPXmlManager::sendPlatform();
    XMPPXmlManager::getOfflineMessage();
}

void XMPPSession::checkSendMessageState() { XMPPXmlManager::checkSendMessageState(); }

// ---------------------------------------------------------------- stream callbacks

void XMPPSession::streamDidConnect(xmpp::Stream& stream) {
    // Not yet a connection that holds: a server may drop it right after TLS.
    reconnect_.attemptConnected();
    connected_ = true;
    post(notification::kXMPPConnected);
    post(notification::kXMPPStateChange);
    stream.authenticate(ChatSettings::password());
}

void XMPPSession::streamDidAuthenticate(xmpp::Stream&) {
    chatIsBack();
    goOnline();
    XMPPXmlManager::getOfflineMessage();
    post(notification::kXMPPMessageReceiving);
    post(notification::kXMPPIsOnline);
}

void XMPPSession::streamDidNotAuthenticate(xmpp::Stream&, const xmpp::Element&) {
    // A refused login is not a connection: nothing may be sent as if it were, and trying
    // again with the same password would only be refused again.
    fnd::Log::line("xmpp: authentication refused");
    connected_ = false;
    noAutoReconnect_ = true;
    post(notification::kXMPPStateChange);
}

void XMPPSession::streamDidReceiveMessage(xmpp::Stream& from, const xmpp::Element& message) {
    heardFrom(from);
    // Without a student it is nobody's: dropped in turn.
    const auto user = this->user();
    std::weak_ptr<xmpp::Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        if (stream_.get() == &from) stream = stream_;
    }
    auto delivery = stream.expired() ? std::make_shared<XMPPXmlManager::Delivery>() : delivery_;
    pending_.push_back({message, user ? user->session : SessionToken(), std::move(stream), std::move(delivery)});
    dispatchPending();
}

void XMPPSession::dispatchPending() {
    // Called again from a batch that ended at once: the loop below goes on.
    if (dispatching_) return;
    dispatching_ = true;
    while (!batchRunning_ && !pending_.empty()) {
        const Pending next = std::move(pending_.front());
        pending_.pop_front();
        const auto done = [stream = next.stream](bool stored) {
            if (auto s = stream.lock()) s->messageDone(stored);
        };
        // Held back for a batch while the student logged out: no longer theirs to store,
        // and the server keeps it for their next login.
        if (!next.session.current()) {
            done(false);
            continue;
        }
        dispatchMessage(next.message, done, next.delivery.get());
    }
    dispatching_ = false;
}

std::function<void(bool)> XMPPSession::batchEnd(bool announce, std::function<void(bool)> done) {
    batchRunning_ = true;
    std::weak_ptr<int> alive = alive_;
    return [this, alive, announce, done = std::move(done)](bool stored) {
        if (done) done(stored);
        if (alive.expired()) return;
        if (announce) post(notification::kXMPPMessageReceived);
        batchRunning_ = false;
        dispatchPending();
    };
}

void XMPPSession::streamDidReceiveIQ(xmpp::Stream& from, const xmpp::Element& iq) {
    heardFrom(from);
    XMPPXmlManager::receiveGroupMember(iq);
}

void XMPPSession::streamDidReceivePresence(xmpp::Stream& from, const xmpp::Element&) { heardFrom(from); }

void XMPPSession::streamDidReceiveError(xmpp::Stream&, const xmpp::Element& error) {
    if (endsForGood(error)) noAutoReconnect_ = true;
}

void XMPPSession::streamDidDisconnect(xmpp::Stream&, const xmpp::DisconnectError& error) {
    post(notification::kXMPPDisconnecting);
    const bool wasConnected = connected_;
    // Tried again only while the student is here and the server did not end it for good.
    const bool again = !forceOffLine_ && !noAutoReconnect_ && user();
    forceOffLine_ = false;
    // An attempt of a series, or a first connect that failed: the reconnect module tells of
    // it, a line a minute at most, however it failed.
    const bool attempt = again && (reconnect_.active() || !wasConnected);
    if (!attempt) {
        for (const std::string& said : error.said) fnd::Log::line("xmpp: " + said);
        if (wasConnected) fnd::Log::line("xmpp: disconnected: " + error.description);
    }
    connected_ = false;
    post(notification::kXMPPStateChange);
    // The stream is gone either way; the new one comes with the next attempt.
    if (again && wasConnected) teardownStream(false);
    if (!again) {
        reconnect_.stop();
    } else if (attempt) {
        std::string why = error.description;
        for (std::size_t i = 0; i < error.said.size(); ++i) why += (i == 0 ? " (" : ", ") + error.said[i];
        if (!error.said.empty()) why += ")";
        reconnect_.attemptFailed(why);
    } else {
        reconnect_.connectionLost();
    }
}

void XMPPSession::reconnectNow() {
    // The student may have gone meanwhile.
    if (!user()) {
        reconnect_.stop();
        return;
    }
    connect();
}

// ---------------------------------------------------------------- dispatch

void XMPPSession::dispatchMessage(const xmpp::Element& message, const std::function<void(bool)>& done,
                                  XMPPXmlManager::Delivery* delivery) {
    using M = XMPPXmlManager;
    fnd::Log::line(consoleLine(message));
    const std::string type = message.attributeValue("type");
    // Done unless it is left for the server to send again.
    const auto handled = [&](M::Handled h) {
        if (done) done(h.fate != M::Fate::Later);
    };

    // Only the server itself and its group service may send these (room messages are
    // checked by their handlers: they come from the rooms).
    const bool serverOnly = type == M::kTypeWebChat || type == M::kTypeReceipt || type == M::kTypeOffline ||
                            type == M::kTypeGroupList || type == M::kTypeHistory || type == M::kTypeNegative;
    if (serverOnly && !ChatSettings::isTrustedSender(message.attributeValue("from"))) {
        fnd::Log::line("xmpp: dropped " + fnd::shownInLog(type) + " from untrusted sender " +
                       fnd::shownInLog(message.attributeValue("from")));
        handled({M::Fate::Dropped});
        return;
    }

    if (type == M::kTypeOffline) {
        M::receiveOfflineMessage2(message, batchEnd(true, done));
        return;
    }
    if (type == M::kTypeHistory) {
        M::receiveOfflineMessage(message, batchEnd(false, done));
        return;
    }
    M::Handled h;
    if (M::isOneToOneType(type)) {
        h = M::receiveHeadlineMsg(message, delivery);
        if (h.sound) M::playMsgSound();
    } else if (type == M::kTypeGroupChat) {
        h = M::receiveGroupChat(message);
    } else if (type == M::kTypeWebChat) {
        h = M::receiveShoolNotify(message);
        if (h.sound) M::playMsgSound();
    } else if (type == M::kTypePlatform) {
        M::receivePlatform(message);
    } else if (type == M::kTypeReceipt || type == M::kTypeNegative) {
        h = M::receiveHeadlineReceipt(message);
    } else if (type == M::kTypeGroupList) {
        h = M::receiveGroupList(message);
    } else if (type == M::kTypeGroupMsg) {
        h = M::receiveGroupMsg(message);
        if (h.sound) M::playMsgSound();
    } else {
        h = M::ignoreUnhandled(message);
    }
    handled(h);
}

// ---------------------------------------------------------------- keep-alive (worker pool)

void XMPPSession::pingDidSend() {
    if (fnd::UserDefaults::standard().boolean(XMPPXmlManager::kCheckDefaultsKey)) checkSendMessageState();
    XMPPXmlManager::getOfflineMessage();
}

void XMPPSession::pingDidReceivePong() {
    // Logged in and answered: the connection holds.
    fnd::mainQueue().async([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->connected_) self->reconnect_.held();
    });
}

void XMPPSession::pingDidTimeout() {
    // The stream stops this ping itself; the question waits until it is on screen.
    fnd::mainQueue().sync([weak = weak_from_this(), holder = sessionHolder()] {
        if (auto self = weak.lock()) self->pingTimedOut_ = true;
        if (holder) holder->askToReconnect();
    });
}
