/*
 * Runs the real client stream against a chat server started for the test, and against connections
 * that are stalled, cut or fed raw bytes. A test sets a delegate, connects, waits for "connect",
 * authenticates and waits again; the delegate records each callback, and the checks read that
 * record. A second client, the harness, plays the school, and a TcpForwarder between client and
 * server lets a test break the connection while the server stays up. The clock is the real one, so
 * time limits are kept short and absence is checked by watching for a moment.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "chat-server/ProsodyServer.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/Stanza.h"
#include "platform/xmpp/Stream.h"
#include "support/main/Sanitized.h"
#include "support/xmpp/GroupComponent.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"
#include "support/xmpp/TcpForwarder.h"

using namespace xmpp;
using xmpp::testing::RecordingDelegate;

namespace {

using xmpp::testing::waitFor;

// clientJid() builds the full address from this and the harness sends to that address, so the
// client has to log in with exactly this resource.
constexpr const char* kResource = "iphone_student_1.0.8";

class GlooxStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        chatserver::ProsodyServer::Options options;
        options.accounts = {{"1001", "pluto"}, {"school", "harness-secret"}, {"2002", "stranger"}};
        server = chatserver::ProsodyServer::start(options, &error);
        ASSERT_TRUE(server) << error;
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and then there may be no server to ask for its
        // log.
        if (HasFailure() && server) std::cerr << server->log();
    }

    // Port 0 keeps the server's own port; another port leads through a forwarder or to a second
    // server, with the other options unchanged.
    ConnectOptions clientOptions(int port = 0) const {
        ConnectOptions o = xmpp::testing::prosodyOptions(*server, "1001", kResource);
        if (port) o.port = port;
        return o;
    }

    // Connects and authenticates a stream; true once online.
    bool bringOnline(Stream& s, RecordingDelegate& rec, ConnectOptions o, const std::string& password) {
        s.setDelegate(&rec);
        if (!s.connect(o)) return false;
        // Waits for either outcome, so a failed attempt returns as soon as it is reported instead
        // of using up the whole wait.
        if (!waitFor([&] { return rec.has("connect") || rec.has("disconnect"); })) return false;
        if (!rec.has("connect")) return false;
        s.authenticate(password);
        return waitFor([&] { return rec.has("authenticate") || rec.has("not-authenticate"); }) &&
               rec.has("authenticate");
    }

    // The school side: a second client whose address the server module forwards to.
    void startHarness() {
        harness = makeGlooxStream();
        ConnectOptions o = clientOptions();
        o.user = "school";
        o.resource = "harness";
        // A failed ASSERT returns from this helper only, so the calling test runs on with a
        // harness that is not online.
        ASSERT_TRUE(bringOnline(*harness, harnessRec, o, "harness-secret"));
    }

    std::string clientJid() const { return "1001@" + server->domain() + "/" + kResource; }

    std::unique_ptr<chatserver::ProsodyServer> server;
    std::unique_ptr<Stream> harness;
    RecordingDelegate harnessRec;
};

}  // namespace

TEST_F(GlooxStreamTest, ConnectsOverTlsAuthenticatesAndGoesOnline) {
    fnd::LogCapture log;
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ConnectOptions o = clientOptions();
    // Puts the exchanged XML into the log, where the checks below search for what must not be
    // there.
    o.logTraffic = true;
    ASSERT_TRUE(bringOnline(*s, rec, o, "pluto")) << rec.lastError().description << "\n" << log.joined();
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"connect", "authenticate"}));
    EXPECT_EQ(s->myJid(), clientJid());
    // No password and no SASL payload in the traffic log; no automatic presence went out.
    EXPECT_TRUE(log.contains("<auth"));
    EXPECT_FALSE(log.contains("pluto"));
    EXPECT_FALSE(log.contains("AHBsdXRv"));
    EXPECT_FALSE(log.contains("-> <presence")) << log.joined();
}

// The certificate is checked before anything is said over TLS: one from a CA we do not
// trust, and one from our CA for another name, both end the attempt with the reason.
TEST_F(GlooxStreamTest, RefusesAnUntrustedServerCertificateBeforeAuthentication) {
    chatserver::ProsodyServer::Options elsewhere;
    elsewhere.accounts = {{"1001", "pluto"}};
    elsewhere.harnessClient = false;
    elsewhere.certificateName = "elsewhere.test";
    std::string error;
    auto misnamed = chatserver::ProsodyServer::start(elsewhere, &error);
    ASSERT_TRUE(misnamed) << error;
    struct Case {
        const char* what;
        int port;
        std::string caFile;
        const char* logged;
    };
    // Each case breaks one thing. The first gives the fixture's server a CA file that is not its
    // own; the second gives the matching CA file, but for a server whose certificate is made out
    // to elsewhere.test while the client expects the fixture's domain.
    const Case cases[] = {
        {"unknown CA", server->c2sPort(), server->otherCaFile(), "unknown issuer"},
        {"another name", misnamed->c2sPort(), misnamed->caFile(), "issued for another name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and recorder are new for each case, so the first case's disconnect cannot satisfy
        // the wait of the second.
        fnd::LogCapture log;
        RecordingDelegate rec;
        auto s = makeGlooxStream();
        s->setDelegate(&rec);
        ConnectOptions o = clientOptions(c.port);
        o.caFile = c.caFile;
        // connect() only starts the attempt and still returns true; the certificate is seen later,
        // and its refusal comes as a disconnect.
        ASSERT_TRUE(s->connect(o));
        ASSERT_TRUE(waitFor([&] { return rec.has("disconnect"); }));
        EXPECT_EQ(rec.events(), std::vector<std::string>{"disconnect"});
        EXPECT_EQ(rec.lastError().reason, DisconnectReason::CertificateRejected);
        // After the refusal a caller can no longer get the password sent: authenticate() turns it
        // down.
        EXPECT_FALSE(s->authenticate("pluto"));
        EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    }
}

TEST_F(GlooxStreamTest, RefusedPasswordLeavesTheStreamConnected) {
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    EXPECT_FALSE(bringOnline(*s, rec, clientOptions(), "wrong"));
    // bringOnline also returns false when the connection itself fails; this makes sure it was the
    // password.
    EXPECT_TRUE(rec.has("not-authenticate"));
    // Nothing else follows: no disconnect while we look.
    fnd::RunLoop::current().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"connect", "not-authenticate"}));
}

TEST_F(GlooxStreamTest, CustomMessagesTravelIntactBothWays) {
    startHarness();
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(), "pluto"));
    // The stream sends no presence of its own after the login; the client becomes available only
    // through this one.
    s->send(Element("presence"));

    // School side to client: every custom type, with its attributes and children.
    std::vector<std::string> types = {"webchat", "webreply"};
    // Two web types and nine expansions make eleven messages, told apart by their type and by the
    // id derived from it.
    for (int i = 1; i <= 9; ++i) types.push_back("expansion" + std::to_string(i));
    for (const auto& type : types) {
        Element m("message");
        m.setAttribute("type", type);
        m.setAttribute("to", clientJid());
        m.setAttribute("id", "id-" + type);
        m.addChild(Element("body", "{\"conid\":\"7\",\"title\":\"通知 <1> & 2\"}"));
        m.addChild(Element("subject", "张三/" + type));
        m.addChild(Element("createDate", "2026-03-02 08:00:00"));
        harness->send(m);
    }
    // The record holds stanzas of other kinds too, so the messages are picked out before they are
    // matched by position.
    auto messages = [](const RecordingDelegate& r) {
        std::vector<Element> out;
        for (const auto& e : r.stanzas())
            if (e.name() == "message") out.push_back(e);
        return out;
    };
    // The ASSERT guards got[i] below: with fewer than eleven messages the loop would read past the
    // end.
    ASSERT_TRUE(waitFor([&] { return messages(rec).size() >= types.size(); }));
    auto got = messages(rec);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Element& m = got[i];
        EXPECT_EQ(m.attributeValue("type"), types[i]);
        EXPECT_EQ(m.attributeValue("id"), "id-" + types[i]);
        // The harness set no "from"; the server put in the sender's address.
        EXPECT_EQ(m.attributeValue("from"), server->harnessJid());
        EXPECT_EQ(m.childText("body"), "{\"conid\":\"7\",\"title\":\"通知 <1> & 2\"}");
        EXPECT_EQ(m.childText("subject"), "张三/" + types[i]);
        EXPECT_EQ(m.childText("createDate"), "2026-03-02 08:00:00");
    }

    // Client to school side: to-less requests and a receipt with its custom child "to".
    Element receipt("message");
    receipt.setAttribute("type", "expansion3");
    receipt.addChild(Element("body", "MSG-1"));
    // This "to" is a child element, not the address attribute. It must arrive as plain content,
    // while the message itself names no addressee.
    receipt.addChild(Element("to", "1001"));
    s->send(receipt);
    Element request("message");
    request.setAttribute("type", "expansion5");
    s->send(request);
    // The receipt was sent first on the same stream, so once the request has arrived the receipt
    // has too. One wait is enough for both.
    ASSERT_TRUE(waitFor([&] { return harnessRec.count("message:expansion5") == 1; }));
    auto seen = messages(harnessRec);
    ASSERT_GE(seen.size(), 2u);
    // The receipt is the last message but one; counting from the end keeps the check independent
    // of anything the harness received earlier.
    const Element& r = seen[seen.size() - 2];
    EXPECT_EQ(r.attributeValue("type"), "expansion3");
    EXPECT_EQ(r.attributeValue("from"), clientJid());
    EXPECT_EQ(r.childText("body"), "MSG-1");
    EXPECT_EQ(r.childText("to"), "1001");
}

TEST_F(GlooxStreamTest, JoinsARoomOfTheGroupComponentAndGetsItsMembers) {
    xmpp::testing::GroupComponent component(server->groupDomain(), server->componentPort(), server->componentSecret());
    // The server can pass the join on only once the component that serves the room's domain is
    // connected to it.
    ASSERT_TRUE(component.waitConnected(10));
    const std::string room = "77@" + server->groupDomain();
    component.setMembers(room, {{"2002@" + server->domain(), "张三"}, {"2003@" + server->domain(), "李四"}});

    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(), "pluto"));
    s->joinRoom(room, "小明", &rec);
    ASSERT_TRUE(waitFor([&] { return rec.has("joined:" + room); }));
    // The returned id is what ties the answer to this request; the loop below finds the answer by
    // it, whatever other iq stanzas came.
    const std::string id = s->requestMemberList(room);
    ASSERT_TRUE(waitFor([&] { return rec.has("iq:result"); }));

    const Element* answer = nullptr;
    // A copy of the record, held in a local because "answer" points into it: it has to live as
    // long as that pointer is used.
    auto stanzas = rec.stanzas();
    for (const auto& e : stanzas)
        if (e.name() == "iq" && e.attributeValue("id") == id) answer = &e;
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->attributeValue("from"), room);
    const Element* query = answer->child("query", kNamespaceMucAdmin);
    ASSERT_NE(query, nullptr);
    auto items = query->childrenNamed("item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->attributeValue("jid"), "2002@" + server->domain());
    EXPECT_EQ(items[1]->attributeValue("nick"), "李四");

    // The component saw a join without a history request, and the room message with
    // its custom "from" comes through as it was sent.
    auto received = component.received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].attributeValue("to"), room + "/小明");
    ASSERT_NE(received[0].child("x", kNamespaceMuc), nullptr);
    EXPECT_TRUE(received[0].child("x")->children().empty());
    Element group("message");
    group.setAttribute("type", "groupchat");
    group.setAttribute("id", "G1");
    // Only the first slash ends the room's address. Everything after it, further slashes included,
    // is the resource, here 张三/2002/9001, and has to come through uncut.
    group.setAttribute("from", room + "/张三/2002/9001");
    group.setAttribute("to", clientJid());
    group.addChild(Element("subject", "张三/M-1"));
    group.addChild(Element("body", "大家好"));
    // addChild returns a reference to the child inside the tree, so the attributes set through it
    // become part of the message.
    Element& delay = group.addChild(Element("delay"));
    delay.setAttribute("xmlns", kNamespaceDelay);
    delay.setAttribute("stamp", "2026-03-02T00:00:00Z");
    component.send(group);
    ASSERT_TRUE(waitFor([&] { return rec.has("message:groupchat"); }));
    for (const auto& e : rec.stanzas()) {
        if (e.attributeValue("type") != "groupchat") continue;
        EXPECT_EQ(e.attributeValue("from"), room + "/张三/2002/9001");
        EXPECT_EQ(e.childText("body"), "大家好");
        // Checks that a delivery time can be read from the delay child, whose namespace was set
        // above as an ordinary attribute.
        EXPECT_TRUE(delayedDeliveryTime(e));
    }

    s->leaveRoom(room);
    EXPECT_TRUE(waitFor([&] { return rec.has("left:" + room); }));
}

TEST_F(GlooxStreamTest, ACutConnectionReportsTheDisconnect) {
    // The client connects to the forwarder's port, so the connection can be cut in the middle
    // while the server runs on.
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(forwarder.port()), "pluto"));
    forwarder.cut();
    ASSERT_TRUE(waitFor([&] { return rec.has("disconnect"); }));
    EXPECT_EQ(rec.lastError().reason, DisconnectReason::ConnectionLost);
    EXPECT_EQ(rec.count("disconnect"), 1);
}

TEST_F(GlooxStreamTest, PingsAndReportsATimeOutOnAStalledConnection) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(forwarder.port()), "pluto"));
    // Short interval and time-out: the real clock runs here.
    s->startPing(&rec, 0.2, 0.5);
    // A pong first proves that pings are answered on this path, so the time-out that follows comes
    // from the stall.
    ASSERT_TRUE(waitFor([&] { return rec.has("pong"); }));
    forwarder.stall();
    ASSERT_TRUE(waitFor([&] { return rec.has("ping-timeout"); }));
    const int sent = rec.count("ping-sent");
    // 0.6 s is three ping intervals of 0.2 s: had the pinging gone on, the count would have grown.
    fnd::RunLoop::current().runUntil([] { return false; }, 0.6);
    EXPECT_EQ(rec.count("ping-sent"), sent);  // that ping is over
    EXPECT_EQ(rec.count("ping-timeout"), 1);
    // An unanswered ping is only reported. The stream does not close itself, so what to do next is
    // left to the caller.
    EXPECT_FALSE(rec.has("disconnect"));
}

TEST_F(GlooxStreamTest, TeardownReportsNothing) {
    startHarness();
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(), "pluto"));
    // At this interval several pings would come due in the half second watched below, if the
    // teardown did not stop them.
    s->startPing(&rec, 0.1, 5);
    rec.clear();
    Element m("message");
    m.setAttribute("type", "webchat");
    m.setAttribute("to", clientJid());
    // The message may be on its way, or already received and queued, when the teardown comes; in
    // either case the delegate must not hear of it.
    harness->send(m);
    s->teardown();
    fnd::RunLoop::current().runUntil([] { return false; }, 0.5);
    // Runs whatever is still queued, so that a callback left over from before the teardown would
    // show up in the record.
    fnd::drainQueuesForTesting();
    EXPECT_TRUE(rec.events().empty());
}

// What was queued before a teardown still goes out: the stream is closed in order, and
// the server has read everything before it closes its side; also where the close ends once
// the server has the bytes, without its answer.
TEST_F(GlooxStreamTest, TeardownSendsWhatWasQueuedFirst) {
    startHarness();
    for (const bool quickly : {false, true}) {
        SCOPED_TRACE(quickly ? "quickly" : "awaiting the server's end");
        // The harness serves both passes. Without the clearing, the eight messages of the first
        // would satisfy the wait of the second.
        harnessRec.clear();
        RecordingDelegate rec;
        auto s = makeGlooxStream();
        ASSERT_TRUE(bringOnline(*s, rec, clientOptions(), "pluto"));
        for (int i = 1; i <= 8; ++i) {
            Element m("message");
            m.setAttribute("type", "expansion2");
            m.addChild(Element("body", std::to_string(i)));
            s->send(m);
        }
        if (quickly) s->teardownQuickly();
        else s->teardown();
        // Waits only after the teardown has returned: all eight must get through even though the
        // sending stream is already closed.
        EXPECT_TRUE(waitFor([&] { return harnessRec.count("message:expansion2") == 8; }))
            << harnessRec.count("message:expansion2") << " of 8 arrived";
    }
}

// A connection nobody reads any more: the teardown gives up after about a second, however
// much was queued.
TEST_F(GlooxStreamTest, TeardownOfADeadConnectionEndsSoon) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ASSERT_TRUE(bringOnline(*s, rec, clientOptions(forwarder.port()), "pluto"));
    forwarder.stall();
    // 64 bodies of 256 KiB make 16 MiB, a load that a connection nobody reads is not expected to
    // take in, so the teardown finds data still unsent.
    for (int i = 0; i < 64; ++i) {
        Element m("message");
        m.setAttribute("type", "expansion2");
        m.addChild(Element("body", std::string(256 * 1024, 'x')));
        s->send(m);
    }
    const auto start = std::chrono::steady_clock::now();
    s->teardown();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A hang, not a speed, is what this looks for: the queued messages are still
    // turned into stanzas for the cut socket, work the sanitizer's runtime slows.
    EXPECT_LT(seconds, testsupport::kSanitized ? 15.0 : 5.0);
    fnd::drainQueuesForTesting();
    // Giving up on a dead connection is no disconnect for the delegate: after teardown() it hears
    // nothing, just as after an orderly close.
    EXPECT_FALSE(rec.has("disconnect"));
}

TEST_F(GlooxStreamTest, ConnectTimesOutWhenNothingAnswers) {
    // A listener that accepts but never speaks XMPP.
    xmpp::testing::TcpForwarder silent(server->c2sPort());
    // Stalled before the client comes, so not even the server's first bytes get through.
    silent.stall();
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    s->setDelegate(&rec);
    ConnectOptions o = clientOptions(silent.port());
    o.connectTimeout = 0.5;
    // Returns true although nothing will ever answer; the failure is reported through the delegate
    // when the 0.5 s are over.
    ASSERT_TRUE(s->connect(o));
    ASSERT_TRUE(waitFor([&] { return rec.has("disconnect"); }));
    EXPECT_EQ(rec.lastError().reason, DisconnectReason::ConnectTimeout);
}

TEST_F(GlooxStreamTest, AcceptsSubscriptionRequestsOnlyFromKnownContacts) {
    startHarness();
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    fnd::LogCapture log;
    ConnectOptions co = clientOptions();
    co.logTraffic = true;
    ASSERT_TRUE(bringOnline(*s, rec, co, "pluto"));
    // Subscription requests and answers go to available resources only.
    s->send(Element("presence"));
    harness->send(Element("presence"));
    // The school is a contact of the roster, the stranger is not.
    Element add("iq");
    add.setAttribute("type", "set");
    add.setAttribute("id", "roster-1");
    Element& query = add.addChild(Element("query"));
    query.setAttribute("xmlns", "jabber:iq:roster");
    query.addChild(Element("item")).setAttribute("jid", "school@" + server->domain());
    s->send(add);
    // The roster entry has to be confirmed before anyone subscribes, or the school's request could
    // arrive while the school is still unknown.
    ASSERT_TRUE(waitFor([&] { return rec.has("iq:result"); }));

    RecordingDelegate strangerRec;
    auto stranger = makeGlooxStream();
    ConnectOptions o = clientOptions();
    o.user = "2002";
    o.resource = "r";
    ASSERT_TRUE(bringOnline(*stranger, strangerRec, o, "stranger"));
    stranger->send(Element("presence"));

    auto subscribe = [&](Stream& from) {
        Element p("presence");
        p.setAttribute("type", "subscribe");
        // A subscription request is addressed to the account, without a resource.
        p.setAttribute("to", "1001@" + server->domain());
        from.send(p);
    };
    auto answered = [](const RecordingDelegate& r, const std::string& type) {
        for (const auto& e : r.stanzas())
            if (e.name() == "presence" && e.attributeValue("type") == type) return true;
        return false;
    };
    subscribe(*harness);
    subscribe(*stranger);
    // No line of this test answers the requests. The client's stream does it by itself:
    // "subscribed" for the contact in the roster, "unsubscribed" for the other.
    EXPECT_TRUE(waitFor([&] { return answered(harnessRec, "subscribed"); }));
    EXPECT_TRUE(waitFor([&] { return answered(strangerRec, "unsubscribed"); }));
    EXPECT_FALSE(answered(strangerRec, "subscribed"));
    if (HasFailure()) std::cerr << log.joined();
}

namespace {

// A loopback server that answers a client's stream header with bytes of its own choosing,
// before any TLS, and then waits for the client to hang up.
class RawServer {
public:
    explicit RawServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        // The port was left at 0, so the system picked a free one; getsockname writes it into addr
        // for the client to use.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the listener is ready and all the members that serve() reads have
        // their values.
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        // The order matters: the flag lets the thread out of its waits, the join makes sure it is
        // done with the listener, and only then is the listener closed.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    bool clientHungUp() const { return hungUp_; }

private:
    // Waits in slices of 20 ms so that stop_ is noticed soon; false means the server is being
    // stopped. A hang-up or socket error also ends the wait with true, and the recv or send that
    // follows then reports it.
    bool wait(int fd, short events) {
        pollfd p{fd, events, 0};
        while (!stop_)
            if (::poll(&p, 1, 20) > 0) return true;
        return false;
    }
    void serve() {
        if (!wait(listener_, POLLIN)) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        char buffer[4096];
        std::string header;
        // Looks for the end of the stream tag, not of an XML declaration before it. While
        // "<stream:stream" has not arrived, the inner find gives npos, and a search from npos
        // finds nothing, so reading goes on.
        while (header.find('>', header.find("<stream:stream")) == std::string::npos && wait(fd, POLLIN)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            header.append(buffer, static_cast<std::size_t>(n));
        }
        for (std::size_t sent = 0; sent < answer_.size() && wait(fd, POLLOUT);) {
            // send may take only part of the answer, so the loop goes on from what was sent.
            // MSG_NOSIGNAL turns a client that has already hung up into an error result; otherwise
            // SIGPIPE would end the test program.
            const ssize_t n = ::send(fd, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // What the client still sends is read and dropped. Zero bytes or an error mean that it
        // hung up; if the server is stopped first, hungUp_ stays false.
        while (wait(fd, POLLIN)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                hungUp_ = true;
                break;
            }
        }
        ::close(fd);
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hungUp_{false};
    std::thread thread_;
};

}  // namespace

// A stanza thousands of levels deep, sent before TLS by a server that speaks no more than
// that: refused with one line, nothing crashes, and the attempt ends when its time is up.
// Past the depth that is followed (a few hundred thousand levels), the stream ends at once
// with its line instead.
TEST(GlooxStreamRawServerTest, ADeepStanzaBeforeTlsIsRefusedWithOneLine) {
    struct Case {
        int levels;
        const char* line;
        DisconnectReason reason;
    } cases[] = {
        {4000, "xmpp: refused a message from the server: nested deeper than 64 elements",
         DisconnectReason::ConnectTimeout},
        {300000, "parse error (an element beyond what can be followed)", DisconnectReason::ConnectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        std::string answer =
            "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
            "xmlns:stream='http://etherx.jabber.org/streams' from='campus.test' id='raw' "
            "version='1.0'><message type='chat'>";
        // The elements are never closed, so each "<a>" goes one level deeper. At three bytes a
        // level, 300000 levels are 900000 bytes.
        for (int i = 0; i < c.levels; ++i) answer += "<a>";
        RawServer server(answer);
        fnd::LogCapture log;
        RecordingDelegate rec;
        auto s = makeGlooxStream();
        s->setDelegate(&rec);
        ConnectOptions o;
        o.host = "127.0.0.1";
        o.port = server.port();
        o.user = "1001";
        o.domain = "campus.test";
        o.resource = kResource;
        // The first case waits this out, since the refused stanza leaves the attempt running; the
        // second ends without it, as its different reason shows.
        o.connectTimeout = 1.0;
        ASSERT_TRUE(s->connect(o));
        ASSERT_TRUE(waitFor([&] { return rec.has("disconnect"); }));
        EXPECT_EQ(rec.events(), std::vector<std::string>{"disconnect"});
        EXPECT_EQ(rec.lastError().reason, c.reason);
        int lines = 0;
        // Adds 1 for each line that ends with the expected text, whatever the log puts in front of
        // it. The sum must be exactly 1, not one line per level.
        for (const auto& line : log.lines()) lines += line.ends_with(c.line);
        EXPECT_EQ(lines, 1) << log.joined();
        // The client must really close its socket, not just report the end. This is asked while
        // the server is still alive to notice it.
        EXPECT_TRUE(waitFor([&] { return server.clientHungUp(); }));
    }
}

// Stream management against a server that keeps what a stream did not acknowledge: six
// messages kept while the student was away come at the login; the client is done with
// them one by one, the third not stored. The connection is then cut as a crash would cut
// it: the next login gets the third and everything after it again, with their stamps, and
// not the two acknowledged. What the client acknowledged never passed what the server
// sent (it would have ended the stream).
TEST(GlooxStreamManagementTest, OnlyWhatTheClientIsDoneWithIsAcknowledged) {
    chatserver::ProsodyServer::Options options;
    options.accounts = {{"1001", "pluto"}, {"2002", "stranger"}};
    options.harnessClient = false;
    options.plainOfflineStorage = true;
    options.streamManagement = true;
    std::string error;
    auto server = chatserver::ProsodyServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    // Brings a stream online with stream management switched on. Port 0 means the server's own
    // port; another leads through the forwarder.
    auto online = [&](Stream& s, RecordingDelegate& rec, const std::string& user, const std::string& password,
                      int port) {
        ConnectOptions o = xmpp::testing::prosodyOptions(*server, user, kResource);
        o.streamManagement = true;
        if (port) o.port = port;
        s.setDelegate(&rec);
        return s.connect(o) && waitFor([&] { return rec.has("connect"); }) && s.authenticate(password) &&
               waitFor([&] { return rec.has("authenticate"); });
    };
    const std::string student = "1001@" + server->domain();

    RecordingDelegate his;
    auto classmate = makeGlooxStream();
    ASSERT_TRUE(online(*classmate, his, "2002", "stranger", 0));
    for (int i = 1; i <= 6; ++i) {
        Element m("message");
        m.setAttribute("type", "chat");
        m.setAttribute("to", student);
        m.setAttribute("id", "m" + std::to_string(i));
        m.addChild(Element("body", std::to_string(i)));
        classmate->send(m);
    }
    // The server handles a stream's stanzas in order, so the answer to this ping shows that it has
    // taken all six messages. Only then may the student log in, or some would not have been kept
    // for him.
    classmate->send(pingRequest("routed"));
    ASSERT_TRUE(waitFor([&] { return his.has("iq:result"); })) << server->log();

    auto idsOf = [](const RecordingDelegate& rec) {
        std::vector<std::string> ids;
        for (const Element& m : rec.stanzas())
            if (m.name() == "message") ids.push_back(m.attributeValue("id"));
        return ids;
    };
    // Only the first login goes through the forwarder, so cutting it leaves the classmate and the
    // next login untouched.
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    RecordingDelegate first;
    auto crashing = makeGlooxStream();
    ASSERT_TRUE(online(*crashing, first, "1001", "pluto", forwarder.port()));
    // The kept messages are handed out once the client is available, so each of the student's
    // logins sends a presence first.
    crashing->send(Element("presence"));
    ASSERT_TRUE(waitFor([&] { return first.count("message:chat") == 6; })) << server->log();
    // One call for each message, in order of arrival. An acknowledgement is a count from the start
    // and cannot skip one: after two stored messages it stands at 2, the third holds it there, and
    // the fourth to sixth stay unacknowledged although they were stored. So 6 - 2 = 4 messages
    // come again.
    for (bool stored : {true, true, false, true, true, true}) crashing->messageDone(stored);
    // Sent after the acknowledgement: its answer comes once the server has read it.
    crashing->send(pingRequest("acknowledged"));
    ASSERT_TRUE(waitFor([&] { return first.count("iq:result") > 0; })) << server->log();
    EXPECT_FALSE(first.has("disconnect")) << first.lastError().description;
    forwarder.cut();
    ASSERT_TRUE(waitFor([&] { return first.has("disconnect"); }));

    RecordingDelegate next;
    auto again = makeGlooxStream();
    ASSERT_TRUE(online(*again, next, "1001", "pluto", 0));
    again->send(Element("presence"));
    ASSERT_TRUE(waitFor([&] { return next.count("message:chat") == 4; })) << server->log();
    // Four messages are in, but a fifth could still follow. The answer to this ping comes behind
    // anything the server had sent before it, so the list of ids is then complete.
    again->send(pingRequest("nothing-more"));
    ASSERT_TRUE(waitFor([&] { return next.has("iq:result"); }));
    EXPECT_EQ(idsOf(next), (std::vector<std::string>{"m3", "m4", "m5", "m6"}));
    for (const Element& m : next.stanzas()) {
        if (m.name() == "message") {
            // The stamp shows a repeated message as a delayed one, so its original time is not
            // lost.
            EXPECT_TRUE(delayedDeliveryTime(m)) << m.xml();
        }
    }
    again->teardown();
    classmate->teardown();
}
