// The chat stream over gloox. One I/O thread owns the gloox client for the whole attempt:
// it connects (with its own time-out), reads, runs the queued sends and keeps the ping.
// Between those it sleeps until the server sends something, work is queued or the next of
// its timers is due, so an idle stream costs no CPU.
// gloox turns message types it does not know into "invalid", so every <message> is taken
// as a raw element before gloox sees it; the rest goes on to gloox (roster, disco, SASL,
// resource binding) and is also reported raw.
//
// The server's bytes are read once, by the stanza reader (expat), never by gloox's own
// parser: a message goes to the session as the element the reader built, everything else
// to gloox as a tag tree made from it. A stanza past the reader's bounds (nested too
// deeply, too large, too many attributes or namespace declarations) is refused alone,
// counted as handled, and the stream goes on. Bytes a stream may not hold (not XML, a
// comment, a processing instruction, ...) end the stream with a stream error.
#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/connectiontcpclient.h>
#include <gloox/jid.h>
#include <gloox/loghandler.h>
#include <gloox/rosterlistener.h>
#include <gloox/rostermanager.h>
#include <gloox/tag.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/GlooxTls.h"
#include "platform/xmpp/HandledCount.h"
#include "platform/xmpp/Stanza.h"
#include "platform/xmpp/StanzaReader.h"
#include "platform/xmpp/StreamBase.h"

namespace xmpp {
namespace {

using detail::fromTag;
using detail::incomingTag;
using detail::toTag;

// Under a manual clock (tests) the timers move without waking the thread: it looks this often.
constexpr int kManualClockSliceMillis = 10;
// How long one read of the close in order waits for the server's end.
constexpr int kCloseSliceMicros = 10000;
// How long a teardown may take to send what was queued and close the stream in order: a
// live server answers at once, a dead connection is given up after this.
constexpr double kCloseSeconds = 1.0;
// A connection that has not even taken the bytes queued for it is cut after this.
constexpr double kCutSeconds = kCloseSeconds + 0.5;

// Whether the connection holds nothing in flight: every byte sent taken by the server's side
// (acknowledged by its TCP), none of the server's waiting to be read.
bool nothingInFlight(int socket) {
    int unsent = 0, unread = 0;
    return ::ioctl(socket, SIOCOUTQ, &unsent) == 0 && unsent == 0 && ::ioctl(socket, FIONREAD, &unread) == 0 &&
           unread == 0;
}

// The connection's socket as another thread may see it: a teardown cuts a connection that
// no longer takes bytes (a write into a full buffer that nobody reads waits for ever).
class SocketHandle {
public:
    void set(int fd) {
        std::lock_guard lock(mutex_);
        fd_ = fd;
    }
    // Before the socket is closed, so that its number, reused, is never cut.
    void clear() { set(-1); }
    void cut() {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }

private:
    std::mutex mutex_;
    int fd_ = -1;
};

// A TCP connection that gives up after a time-out (gloox's own connect waits as long as
// the system does) and can be cancelled by a teardown.
class TimedTcpConnection : public gloox::ConnectionTCPClient {
public:
    TimedTcpConnection(gloox::ConnectionDataHandler* handler, const gloox::LogSink& log, const std::string& host,
                       int port, double timeoutSeconds, const std::atomic<bool>& cancel, SocketHandle& handle)
        : gloox::ConnectionTCPClient(handler, log, host, port),
          timeout_(timeoutSeconds),
          cancel_(cancel),
          handle_(handle) {}
    ~TimedTcpConnection() override { handle_.clear(); }

    void cleanup() override {
        handle_.clear();
        gloox::ConnectionTCPClient::cleanup();
    }

    gloox::ConnectionError connect() override {
        if (m_state > gloox::StateDisconnected) return gloox::ConnNoError;
        m_state = gloox::StateConnecting;
        int fd = open();
        if (fd < 0) {
            m_state = gloox::StateDisconnected;
            return failure_;
        }
        m_socket = fd;
        handle_.set(fd);
        m_state = gloox::StateConnected;
        m_cancel = false;
        m_handler->handleConnect(this);
        return gloox::ConnNoError;
    }

    gloox::ConnectionBase* newInstance() const override {
        return new TimedTcpConnection(m_handler, m_logInstance, m_server, m_port, timeout_, cancel_, handle_);
    }

    bool timedOut() const { return timedOut_; }

private:
    int open() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const std::string port = std::to_string(m_port);
        if (getaddrinfo(m_server.c_str(), port.c_str(), &hints, &list) != 0 || !list) {
            failure_ = gloox::ConnDnsError;
            return -1;
        }
        const auto deadline = fnd::Clock::current().monotonic() + fnd::toDuration(timeout_);
        failure_ = gloox::ConnConnectionRefused;
        int result = -1;
        for (addrinfo* a = list; a && result < 0 && !cancel_; a = a->ai_next) {
            int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            const int flags = fcntl(fd, F_GETFL, 0);
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
            int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
            if (rc != 0 && errno == EINPROGRESS) {
                rc = -1;
                while (!cancel_) {
                    const auto left = deadline - fnd::Clock::current().monotonic();
                    if (left <= decltype(left)::zero()) {
                        timedOut_ = true;
                        break;
                    }
                    pollfd p{fd, POLLOUT, 0};
                    // Short slices so that a teardown is noticed.
                    if (::poll(&p, 1, 50) > 0) {
                        int err = 0;
                        socklen_t len = sizeof err;
                        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                        rc = err == 0 ? 0 : -1;
                        break;
                    }
                }
            }
            if (rc == 0) {
                fcntl(fd, F_SETFL, flags);
                result = fd;
            } else {
                ::close(fd);
            }
            if (timedOut_) break;
        }
        freeaddrinfo(list);
        return result;
    }

    double timeout_;
    const std::atomic<bool>& cancel_;
    SocketHandle& handle_;
    gloox::ConnectionError failure_ = gloox::ConnConnectionRefused;
    bool timedOut_ = false;
};

class GlooxStream;

class CampusClient : public gloox::Client {
public:
    CampusClient(GlooxStream& owner, const gloox::JID& jid) : gloox::Client(jid, std::string()), owner_(owner) {}
    void passOn(gloox::Tag* tag) { gloox::Client::handleTag(tag); }
    bool encrypted() const { return m_encryptionActive; }
    // The bytes read, before TLS and after it, go to the stanza reader, not to gloox's parser.
    void handleReceivedData(const gloox::ConnectionBase* connection, const std::string& data) override;
    void handleDecryptedData(const gloox::TLSBase* base, const std::string& data) override;
    // Text as it is, past gloox's stanza handling (the stream's closing tag).
    void sendRaw(const std::string& xml) { send(xml); }
    // The server's bytes broke the stream: it is told why, and the stream ends as on the
    // parser's own error.
    void breakOff(bool restricted) {
        send(std::string("<stream:error><") + (restricted ? "restricted-xml" : "not-well-formed") +
             " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
        gloox::ClientBase::disconnect(gloox::ConnParseError);
    }

private:
    GlooxStream& owner_;
};

class GlooxStream final : public detail::StreamBase,
                          public gloox::ConnectionListener,
                          public gloox::RosterListener,
                          public gloox::LogHandler {
public:
    GlooxStream() {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    }
    ~GlooxStream() override {
        teardown();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    bool connect(const ConnectOptions& options, std::string* error) override {
        auto fail = [&](std::string why) {
            if (error) *error = std::move(why);
            return false;
        };
        if (started_.exchange(true)) return fail("stream already used");
        if (options.host.empty() || options.user.empty() || options.domain.empty()) return fail("incomplete address");
        gloox::JID jid;
        if (!jid.setJID(options.user + "@" + options.domain + (options.resource.empty() ? "" : "/" + options.resource)))
            return fail("address rejected by string preparation");
        options_ = options;
        {
            std::lock_guard lock(mutex_);
            jid_ = jid.full();
        }
        thread_ = std::thread([this, jid] { run(jid); });
        return true;
    }

    bool authenticate(const std::string& password) override {
        if (state_ != State::Connected) return false;
        enqueue([this, password](CampusClient& c) {
            c.setPassword(password);
            authRequested_ = true;
            if (features_) c.passOn(features_.get());
        });
        return true;
    }

    std::string myJid() const override {
        std::lock_guard lock(mutex_);
        return jid_;
    }

    void send(const Element& stanza) override {
        if (state_ != State::Authenticated) return;
        enqueue([stanza](CampusClient& c) { c.send(toTag(stanza)); });
    }

    void startPing(PingDelegate* delegate, double intervalSeconds, double timeoutSeconds) override {
        const std::uint64_t generation = hub_->beginPing(delegate);
        enqueue([this, generation, intervalSeconds, timeoutSeconds](CampusClient&) {
            ping_ = Ping{};
            ping_.active = true;
            ping_.generation = generation;
            ping_.interval = intervalSeconds;
            ping_.timeout = timeoutSeconds;
            ping_.next = fnd::Clock::current().monotonic() + fnd::toDuration(intervalSeconds);
        });
    }

    void stopPing() override {
        hub_->endPing();
        enqueue([this](CampusClient&) { ping_.active = false; });
    }

    void messageDone(bool stored) override {
        // In turn with the sends: a stanza sent after this follows the acknowledgement.
        if (handled_.messageDone(stored)) enqueue([this](CampusClient& c) { acknowledge(c, false); });
    }

    void teardown() override {
        hub_->silence();
        stop_ = true;
        wake();
        if (!thread_.joinable()) return;
        {
            // The close in order takes a moment on a live connection and ends by itself
            // after kCloseSeconds on a silent one; one that does not even take the bytes
            // queued for it is cut.
            std::unique_lock lock(mutex_);
            if (!finished_.wait_for(lock, std::chrono::duration<double>(kCutSeconds), [this] { return ran_; })) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "xmpp: the stream's close did not end within %g s; its connection is cut", kCutSeconds);
                fnd::Log::line(line);
                socket_.cut();
            }
        }
        thread_.join();
        // Nobody was told of them: no error followed.
        for (const std::string& what : std::exchange(said_, {})) fnd::Log::line("xmpp: " + what);
    }

    void teardownQuickly() override {
        quick_ = true;
        teardown();
    }

    // gloox::ConnectionListener (I/O thread): the resource is bound and the roster fetched.
    void onConnect() override {
        // Stream management is the adapter's, not gloox's, which would wait for ever for an
        // answer other than <enabled/>: online once the server has answered either way.
        if (options_.streamManagement && managementOffered_ && client_) {
            managementAsked_ = true;
            client_->sendRaw("<enable xmlns='" + std::string(kNamespaceStreamManagement) + "'/>");
            return;
        }
        goOnline();
    }

    void onDisconnect(gloox::ConnectionError e) override { reportDisconnect(e); }

    // Without a bound resource (or session) the stream is of no use: end it and say why.
    void onResourceBindError(const gloox::Error*) override { endUnbound(); }
    void onSessionCreateError(const gloox::Error*) override { endUnbound(); }

    bool onTLSConnect(const gloox::CertInfo& info) override {
        if (info.status == gloox::CertOk) return true;
        certificateRejected_ = true;
        say("server certificate rejected (" + describeCertificate(info) + ")");
        return false;
    }

    // gloox::RosterListener (I/O thread): only known contacts may subscribe.
    bool handleSubscriptionRequest(const gloox::JID& jid, const std::string&) override {
        gloox::RosterManager* roster = client_ ? client_->rosterManager() : nullptr;
        return roster && roster->getRosterItem(jid.bareJID()) != nullptr;
    }
    bool handleUnsubscriptionRequest(const gloox::JID&, const std::string&) override { return true; }
    void handleItemAdded(const gloox::JID&) override {}
    void handleItemSubscribed(const gloox::JID&) override {}
    void handleItemRemoved(const gloox::JID&) override {}
    void handleItemUpdated(const gloox::JID&) override {}
    void handleItemUnsubscribed(const gloox::JID&) override {}
    void handleRoster(const gloox::Roster&) override {}
    void handleRosterPresence(const gloox::RosterItem&, const std::string&, gloox::Presence::PresenceType,
                              const std::string&) override {}
    void handleSelfPresence(const gloox::RosterItem&, const std::string&, gloox::Presence::PresenceType,
                            const std::string&) override {}
    void handleNonrosterPresence(const gloox::Presence&) override {}
    void handleRosterError(const gloox::IQ&) override {}

    // gloox::LogHandler (I/O thread)
    void handleLog(gloox::LogLevel level, gloox::LogArea area, const std::string& message) override {
        const bool traffic = area == gloox::LogAreaXmlIncoming || area == gloox::LogAreaXmlOutgoing;
        if (level == gloox::LogLevelDebug && !(traffic && options_.logTraffic)) return;
        if (!traffic) {
            // gloox's own warnings may quote what the server sent.
            say(fnd::shownInLog(message, 1024));
            return;
        }
        const char* dir = area == gloox::LogAreaXmlIncoming ? "<- " : "-> ";
        // On one line and a few kilobytes, as the console line of a stanza.
        constexpr std::size_t kShown = 4096;
        std::string line = "xmpp: " + std::string(dir) + fnd::shownInLog(maskSecrets(message), kShown);
        if (message.size() > kShown) line += " (" + std::to_string(message.size()) + " bytes)";
        fnd::Log::line(std::move(line));
    }

    // The server's bytes (I/O thread), read by the stanza reader: each stanza goes on in
    // turn; one past its limits is refused alone, in its place, and the stream goes on.
    // Bytes the stream may not hold end it after what came before them, told by their place
    // and why, never by a byte of them.
    void admit(CampusClient& c, const std::string& data) {
        for (StanzaReader::Event& event : reader_.feed(data)) {
            // The stream ended (a stream error, a parse error): nothing after it is read.
            if (c.state() == gloox::StateDisconnected) return;
            switch (event.kind) {
            case StanzaReader::Event::Kind::Header: {
                header_ = std::move(event.element);
                const std::unique_ptr<gloox::Tag> tag(incomingTag(header_, nullptr));
                c.passOn(tag.get());
                break;
            }
            case StanzaReader::Event::Kind::Stanza: stanza(c, std::move(event.element)); break;
            case StanzaReader::Event::Kind::Refused: refused(event.refusal); break;
            case StanzaReader::Event::Kind::End: c.passOn(nullptr); break;
            }
        }
        const auto& fault = reader_.fault();
        if (!fault || c.state() == gloox::StateDisconnected) return;
        fnd::Log::line("xmpp: unreadable data from the server at byte " + std::to_string(fault->at) + " of " +
                       std::to_string(fault->of) + ": parse error" +
                       (fault->what.empty() ? std::string() : " (" + fault->what + ")"));
        c.breakOff(fault->restricted);
    }

    // One top-level element of the server's (I/O thread).
    void stanza(CampusClient& c, Element&& element) {
        const std::string& name = element.name();
        if (name == "message") {
            if (state_ == State::Authenticated) {
                handled_.messageHandedOver();
                hub_->postMessage(std::move(element));
            } else {
                // Nobody takes it yet: the server keeps it.
                handled_.messageHeld();
            }
            return;
        }
        const std::unique_ptr<gloox::Tag> tag(incomingTag(element, &header_));
        const std::string ns = tag->xmlns();
        const std::string& local = tag->name();
        if (ns == kNamespaceStreamManagement) {
            streamManagement(c, *tag);
            return;
        }
        if (local == "features" && c.authed())
            managementOffered_ = tag->findChild("sm", "xmlns", kNamespaceStreamManagement) != nullptr;
        if (local == "features" && !c.authed() && c.encrypted() && tag->findChild("mechanisms")) {
            features_.reset(tag->clone());
            if (state_ == State::Connecting) {
                state_ = State::Connected;
                toldConnected_ = true;
                hub_->post([](StreamDelegate& d, Stream& s) { d.streamDidConnect(s); });
            }
            if (authRequested_) c.passOn(tag.get());
            return;  // held until authenticate()
        }
        if (local == "failure" && ns == kNamespaceSasl) {
            // The session keeps a connected, unauthenticated stream; gloox would hang up.
            authRequested_ = false;
            hub_->post([failure = std::move(element)](StreamDelegate& d, Stream& s) {
                d.streamDidNotAuthenticate(s, failure);
            });
            return;
        }
        const bool online = state_ == State::Authenticated;
        if (name == "iq" || name == "presence") handled_.stanzaDone();
        if (name == "iq") {
            const std::string id = element.attributeValue("id");
            if (!ping_.outstanding.empty() && id == ping_.outstanding) {
                pong();
                return;
            }
            if (online) hub_->post([iq = element](StreamDelegate& d, Stream& s) { d.streamDidReceiveIQ(s, iq); });
        } else if (name == "presence") {
            if (online) {
                hub_->handlePresence(element);
                hub_->post([p = element](StreamDelegate& d, Stream& s) { d.streamDidReceivePresence(s, p); });
            }
        } else if (local == "error" && ns == kNamespaceStreams) {
            hub_->post([e = element](StreamDelegate& d, Stream& s) { d.streamDidReceiveError(s, e); });
        }
        c.passOn(tag.get());
    }

private:
    enum class State { Idle, Connecting, Connected, Authenticated, Ended };
    struct Ping {
        bool active = false;
        std::uint64_t generation = 0;
        double interval = 30, timeout = 5;
        fnd::MonoTime next{}, deadline{};
        std::string outstanding;
    };
    using Command = std::function<void(CampusClient&)>;

    void enqueue(Command command) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(command));
        }
        wake();
    }

    // Ends the I/O thread's sleep (queued work, a teardown).
    void wake() {
        if (wake_[1] >= 0) (void)!::write(wake_[1], "w", 1);
    }

    // Sleeps until the server sends something, work is queued or a timer is due.
    void waitForInput(int socket) {
        pollfd fds[2] = {{socket, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        (void)::poll(fds, wake_[0] >= 0 ? 2 : 1, millisUntilNextTimer());
        char drained[64];
        while (wake_[0] >= 0 && ::read(wake_[0], drained, sizeof drained) > 0) {
        }
    }

    // Until the connect deadline, or the ping's next send or answer; -1: no timer.
    int millisUntilNextTimer() const {
        const fnd::Clock& clock = fnd::Clock::current();
        if (clock.isManual()) return kManualClockSliceMillis;
        std::optional<fnd::MonoTime> next;
        if (state_ == State::Connecting) next = connectDeadline_;
        if (ping_.active && state_ == State::Authenticated) {
            const fnd::MonoTime due = ping_.outstanding.empty() ? ping_.next : ping_.deadline;
            next = next ? std::min(*next, due) : due;
        }
        if (!next) return -1;
        const double ms = std::chrono::duration<double, std::milli>(*next - clock.monotonic()).count();
        return static_cast<int>(std::clamp(std::ceil(ms), 0.0, 3600.0 * 1000));
    }

    void run(gloox::JID jid) {
        // gloox writes without MSG_NOSIGNAL: a write to a connection the server (or a
        // teardown) has closed must fail with EPIPE here, not end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        state_ = State::Connecting;
        client_ = std::make_unique<CampusClient>(*this, jid);
        CampusClient& c = *client_;
        c.registerConnectionListener(this);
        c.rosterManager()->registerRosterListener(this, true);  // answers from the return value
        c.logInstance().registerLogHandler(options_.logTraffic ? gloox::LogLevelDebug : gloox::LogLevelWarning,
                                           gloox::LogAreaAll, this);
        c.setTls(gloox::TLSRequired);
        c.setCompression(false);
        // Stream management is asked for by the adapter itself once online (onConnect), without
        // resumption: every attempt is a new stream, and what the last one left is the
        // server's to send again.
        // The session sends its own presence once online: gloox's initial one is made
        // invalid, which gloox then skips (its extensions would be added to nothing).
        std::vector<int> extensionTypes;
        for (const gloox::StanzaExtension* se : c.presenceExtensions()) extensionTypes.push_back(se->extensionType());
        for (int type : extensionTypes) c.removePresenceExtension(type);
        c.presence().setPresence(gloox::Presence::Invalid);
        // The TLS object verifies against the system's CAs and the extra file, and checks
        // the name against the domain (the connection itself goes to `host`). The client
        // owns it and frees it with itself.
        auto* tls = new detail::VerifyingTls(&c, options_.domain, detail::sharedTrustStore(options_.caFile),
                                             [this](const std::string& what) { say(what); });
        tls->init();
        c.setEncryptionImpl(tls);
        auto* connection = new TimedTcpConnection(&c, c.logInstance(), options_.host, options_.port,
                                                  options_.connectTimeout, stop_, socket_);
        c.setConnectionImpl(connection);
        connectDeadline_ = fnd::Clock::current().monotonic() + fnd::toDuration(options_.connectTimeout);

        if (!c.connect(false)) {
            reportDisconnect(connection->timedOut() ? gloox::ConnUserDisconnected : gloox::ConnConnectionRefused,
                             connection->timedOut());
        } else {
            while (!stop_ && state_ != State::Ended) {
                runCommands(c);
                if (stop_ || state_ == State::Ended) break;
                waitForInput(connection->socket());
                if (stop_) break;
                if (c.recv(0) != gloox::ConnNoError) break;
                checkTimers(c);
            }
            if (state_ != State::Ended) {
                // Teardown (silent), or the read failed without gloox saying so.
                if (!stop_) reportDisconnect(gloox::ConnIoError);
                else if (state_ == State::Authenticated) closeInOrder(c, connection->socket());
                c.disconnect();
            }
        }
        state_ = State::Ended;
        client_.reset();
        features_.reset();
        std::lock_guard lock(mutex_);
        ran_ = true;
        finished_.notify_all();
    }

    // A teardown of an online stream: what was queued before it (a logout notice, a
    // receipt) goes out, then the stream's end, and the server's end is awaited, so that it
    // has read everything and what it sent meanwhile is read; a dead connection is given up
    // after kCloseSeconds. Where the end cannot wait (quick_), only the bytes are awaited:
    // once the server's side has taken every one and nothing of its own is left unread, the
    // socket closes without a reset and the server reads the rest as it comes; a server that
    // never answers the stream's end held the program's end the whole second.
    void closeInOrder(CampusClient& c, int socket) {
        const auto deadline = fnd::Clock::current().monotonic() + fnd::toDuration(kCloseSeconds);
        runCommands(c);
        if (state_ == State::Ended) return;
        acknowledge(c, false);
        c.sendRaw("</stream:stream>");
        while (state_ != State::Ended && fnd::Clock::current().monotonic() < deadline) {
            if (quick_ && nothingInFlight(socket)) break;
            if (c.recv(kCloseSliceMicros) != gloox::ConnNoError) break;
        }
    }

    void runCommands(CampusClient& c) {
        std::deque<Command> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(commands_);
        }
        for (auto& command : batch) command(c);
    }

    void checkTimers(CampusClient& c) {
        const auto now = fnd::Clock::current().monotonic();
        if (state_ == State::Connecting && now >= connectDeadline_) {
            connectTimedOut_ = true;
            c.disconnect();
            return;
        }
        if (!ping_.active || state_ != State::Authenticated) return;
        if (ping_.outstanding.empty() && now >= ping_.next) {
            ping_.outstanding = nextId("ping-");
            ping_.deadline = now + fnd::toDuration(ping_.timeout);
            ping_.next = now + fnd::toDuration(ping_.interval);
            c.send(toTag(pingRequest(ping_.outstanding)));
            hub_->postPing(ping_.generation, [](PingDelegate& d) { d.pingDidSend(); });
        } else if (!ping_.outstanding.empty() && now >= ping_.deadline) {
            ping_.active = false;
            ping_.outstanding.clear();
            hub_->postPing(ping_.generation, [](PingDelegate& d) { d.pingDidTimeout(); });
        }
    }

    // Tells the server how many stanzas are handled: when it asks, and unasked whenever
    // more are, so that it holds no more than it must.
    void acknowledge(CampusClient& c, bool asked) {
        if (!handled_.enabled()) return;
        const std::uint64_t count = handled_.count();
        if (!asked && count == acknowledged_) return;
        c.sendRaw("<a xmlns='" + std::string(kNamespaceStreamManagement) + "' h='" + std::to_string(count) + "'/>");
        acknowledged_ = count;
    }

    // A stanza the reader refused counts as handled: unacknowledged, the server would send
    // it again at every login.
    void refused(const StanzaReader::Refusal& r) {
        if (r.element == "message" || r.element == "iq" || r.element == "presence") handled_.stanzaDone();
        fnd::Log::line("xmpp: refused a " + fnd::shownInLog(r.element) + " from " +
                       (r.from.empty() ? std::string("the server") : fnd::shownInLog(r.from)) + ": " + r.reason);
    }

    void goOnline() {
        state_ = State::Authenticated;
        hub_->post([](StreamDelegate& d, Stream& s) { d.streamDidAuthenticate(s); });
    }

    // The server's stream management elements (I/O thread); what is not the usual course is
    // said in a line and changes nothing.
    void streamManagement(CampusClient& c, const gloox::Tag& tag) {
        const std::string& name = tag.name();
        // The one answer to the request; any later one is out of course.
        const bool answer = managementAsked_ && (name == "enabled" || name == "failed");
        if (answer) managementAsked_ = false;
        if (name == "r") {
            // Answered with what the session is done with.
            if (handled_.enabled()) acknowledge(c, true);
            else fnd::Log::line("xmpp: the server asked for an acknowledgement without stream management");
        } else if (name == "a") {
            // What the server has of ours: nothing is kept to send again, every stream is new.
            if (!countReadable(tag.findAttribute("h")))
                fnd::Log::line("xmpp: the server's acknowledgement has an unreadable count: " +
                               fnd::shownInLog(tag.findAttribute("h")));
        } else if (name == "enabled" && answer) {
            handled_.enable();
            goOnline();
        } else if (name == "failed" && answer) {
            fnd::Log::line("xmpp: the server refused stream management; going on without it");
            goOnline();
        } else if (name == "enabled") {
            fnd::Log::line("xmpp: the server enabled stream management unasked; ignored");
        } else if (name == "failed") {
            fnd::Log::line("xmpp: the server said stream management failed, unasked; ignored");
        } else if (name == "resumed") {
            fnd::Log::line("xmpp: the server resumed a stream the client never asked to resume; ignored");
        } else {
            fnd::Log::line("xmpp: ignored the server's stream management element " + fnd::shownInLog(name));
        }
    }

    // A count as XEP-0198 writes it: an unsigned 32-bit integer in decimal.
    static bool countReadable(const std::string& h) {
        if (h.empty() || h.size() > 10) return false;
        std::uint64_t value = 0;
        for (const char d : h) {
            if (d < '0' || d > '9') return false;
            value = value * 10 + static_cast<std::uint64_t>(d - '0');
        }
        return value <= 0xffffffffULL;
    }

    // A line of the connection library or the TLS layer of what went wrong (I/O thread): to
    // the log, or held for the caller (ConnectOptions::logFailedAttempt).
    void say(std::string what) {
        if (options_.logFailedAttempt) {
            fnd::Log::line("xmpp: " + what);
        } else if (said_.size() < kSaidHeld) {
            said_.push_back(std::move(what));
        } else {
            ++unsaid_;
        }
    }

    void endUnbound() {
        bindFailed_ = true;
        if (client_) client_->disconnect();
    }

    void pong() {
        ping_.outstanding.clear();
        if (ping_.active) hub_->postPing(ping_.generation, [](PingDelegate& d) { d.pingDidReceivePong(); });
    }

    void reportDisconnect(gloox::ConnectionError e, bool timedOut = false) {
        if (state_ == State::Ended) return;
        state_ = State::Ended;
        ping_.active = false;
        hub_->endPing();
        DisconnectError error = describe(e);
        if (timedOut || connectTimedOut_) error = {DisconnectReason::ConnectTimeout, "connect timed out"};
        if (certificateRejected_) error = {DisconnectReason::CertificateRejected, "server certificate rejected"};
        if (bindFailed_) error = {DisconnectReason::ResourceBindFailed, "resource binding failed"};
        // Once the delegate was told of the connection, it reports the loss itself.
        if (!stop_ && !toldConnected_ && options_.logFailedAttempt)
            fnd::Log::line("xmpp: disconnected: " + error.description);
        error.said = std::exchange(said_, {});
        if (unsaid_ > 0) error.said.push_back(std::to_string(unsaid_) + " more lines left out");
        unsaid_ = 0;
        hub_->post([error](StreamDelegate& d, Stream& s) { d.streamDidDisconnect(s, error); });
    }

    DisconnectError describe(gloox::ConnectionError e) const {
        switch (e) {
        case gloox::ConnStreamError: {
            const std::string text = client_ ? client_->streamErrorText() : std::string();
            return {DisconnectReason::StreamError,
                    text.empty() ? "stream error" : "stream error: " + fnd::shownInLog(text)};
        }
        case gloox::ConnConnectionRefused: return {DisconnectReason::ConnectionRefused, "connection refused"};
        case gloox::ConnDnsError: return {DisconnectReason::HostNotFound, "host not found"};
        case gloox::ConnTlsFailed: return {DisconnectReason::TlsFailed, "TLS handshake failed"};
        case gloox::ConnTlsNotAvailable: return {DisconnectReason::TlsFailed, "server offers no TLS"};
        case gloox::ConnStreamClosed: return {DisconnectReason::ConnectionLost, "connection closed by the server"};
        case gloox::ConnIoError: return {DisconnectReason::ConnectionLost, "connection lost"};
        case gloox::ConnParseError: return {DisconnectReason::ConnectionLost, "unreadable data from the server"};
        default: return {DisconnectReason::Other, "disconnected (" + std::to_string(static_cast<int>(e)) + ")"};
        }
    }

    static std::string describeCertificate(const gloox::CertInfo& info) {
        std::string out;
        auto add = [&](int flag, const char* what) {
            if (info.status & flag) out += (out.empty() ? "" : ", ") + std::string(what);
        };
        add(gloox::CertInvalid, "not trusted");
        add(gloox::CertSignerUnknown, "unknown issuer");
        add(gloox::CertRevoked, "revoked");
        add(gloox::CertExpired, "expired");
        add(gloox::CertNotActive, "not yet valid");
        add(gloox::CertWrongPeer, "issued for another name");
        add(gloox::CertSignerNotCa, "signer is no CA");
        return out.empty() ? "status " + std::to_string(info.status) : out;
    }

    ConnectOptions options_;
    std::atomic<bool> started_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> quick_{false};  // teardownQuickly()
    std::atomic<State> state_{State::Idle};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool ran_ = false;  // the I/O thread is done (guarded by mutex_)
    SocketHandle socket_;
    detail::HandledCount handled_;
    std::string jid_;
    std::deque<Command> commands_;
    // I/O thread only:
    std::unique_ptr<CampusClient> client_;
    std::unique_ptr<gloox::Tag> features_;
    bool authRequested_ = false;
    bool certificateRejected_ = false;
    bool connectTimedOut_ = false;
    bool bindFailed_ = false;
    bool toldConnected_ = false;
    // Stream management: offered by the server after the login; asked for, not yet answered.
    bool managementOffered_ = false;
    bool managementAsked_ = false;
    StanzaReader reader_;
    Element header_;  // the start tag of the stream being read
    fnd::MonoTime connectDeadline_{};
    Ping ping_;
    std::uint64_t acknowledged_ = 0;  // the count last told the server
    // What say() held (I/O thread; read by teardown once it has ended).
    static constexpr std::size_t kSaidHeld = 8;
    std::vector<std::string> said_;
    std::size_t unsaid_ = 0;
    int wake_[2] = {-1, -1};  // a pipe: a byte written wakes the I/O thread
};

void CampusClient::handleReceivedData(const gloox::ConnectionBase* connection, const std::string& data) {
    // Encrypted bytes are read once decrypted.
    if (m_encryptionActive) {
        gloox::Client::handleReceivedData(connection, data);
        return;
    }
    static_cast<GlooxStream&>(owner_).admit(*this, data);
}

void CampusClient::handleDecryptedData(const gloox::TLSBase*, const std::string& data) {
    static_cast<GlooxStream&>(owner_).admit(*this, data);
}

}  // namespace

std::unique_ptr<Stream> makeGlooxStream() { return std::make_unique<GlooxStream>(); }

}  // namespace xmpp
