// The chat session on the fake stream: connect, online, keep-alive, reconnect, dispatch.
#include "MessagingTestSupport.h"
#include "app/AppAlerts.h"

#include <optional>
#include <regex>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "store/SqliteConnection.h"

using chattest::ChatTest;
using Events = std::vector<std::string>;

namespace {

// The questions the session asks go through the facade to the app's alerts.
class XMPPSessionTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        AppAlerts::install();
    }
    // A stored own message of group 12, "OWN-1", not yet echoed.
    void ownGroupMessage() {
        GroupMsgXMPP own;
        own.groupid = 12;
        own.dataid = "OWN-1";
        own.msgid = "OWN-1";
        own.groupMsgState = 0;
        own.sendOrReceive = 1;
        store().insertGroupMsgTable(own);
    }
};

TEST_F(XMPPSessionTest, ConnectsAuthenticatesAndGoesOnlineInOrder) {
    ASSERT_TRUE(session->connect());
    EXPECT_EQ(rec.events(), Events{"kXMPPConnecttingNotification"});
    const auto& o = stream().connectOptions();
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 5222);
    EXPECT_EQ(o.user, "1001");
    EXPECT_EQ(o.domain, "campus.test");
    EXPECT_EQ(o.resource, "iphone_student_1.0.8");
    EXPECT_EQ(o.connectTimeout, 10.0);
    EXPECT_FALSE(session->isXmppConnected());

    stream().acceptConnection();
    drain();
    EXPECT_TRUE(session->isXmppConnected());
    EXPECT_EQ(stream().password(), "pluto");

    stream().acceptAuthentication();
    drain();
    EXPECT_EQ(rec.events(), (Events{"kXMPPConnecttingNotification", "kXMPPConnectedNotification", "XMPPStateChange",
                                    "kXMPPMessageReceivingNotification", "XMPPIsOnline"}));
    EXPECT_EQ(sentTypes(), (Events{"presence", "expansion6", "expansion5"}));
    EXPECT_TRUE(stream().pingRunning());
    EXPECT_EQ(stream().pingInterval(), 30.0);
    EXPECT_EQ(stream().pingTimeout(), 5.0);

    clock->advance(0.09);
    drain();
    EXPECT_EQ(sentTypes().size(), 3u);
    clock->advance(0.01);
    drain();
    EXPECT_EQ(sentTypes(), (Events{"presence", "expansion6", "expansion5", "expansion1", "expansion5"}));
}

TEST_F(XMPPSessionTest, ThePasswordComesFromTheSettings) {
    fnd::Settings::instance().set("chat.password", "other");
    ASSERT_TRUE(session->connect());
    stream().acceptConnection();
    drain();
    EXPECT_EQ(stream().password(), "other");
}

TEST_F(XMPPSessionTest, EachPingAsksForOfflineMessagesAndRunsTheCheckWhileMessagesAreUnsent) {
    online();
    clock->advance(30);
    drain();
    EXPECT_EQ(sentTypes(), Events{"expansion5"});
    EXPECT_FALSE(rec.has("checkMessageSendState"));

    fnd::UserDefaults::standard().set("check", fnd::Value(true));
    stream().clearSent();
    clock->advance(30);
    drain();
    EXPECT_EQ(sentTypes(), Events{"expansion5"});
    EXPECT_TRUE(rec.has("checkMessageSendState"));
    // Nothing was pending, so the pings stop checking.
    EXPECT_FALSE(fnd::UserDefaults::standard().boolean("check"));
    EXPECT_FALSE(rec.sawOffMain());
}

TEST_F(XMPPSessionTest, APingTimeOutAsksWhetherToReconnect) {
    online();
    stream().setAnswersPings(false);
    clock->advance(30);
    drain();
    clock->advance(5);
    drain();
    const auto& alerts = ui::AlertView::shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "与服务器断开连接，是否重新连接？");
    EXPECT_FALSE(stream().pingRunning());
    EXPECT_TRUE(session->isXmppConnected());
}

TEST_F(XMPPSessionTest, AConnectionThatCannotStartShowsTheQuestionAndReportsFalse) {
    facade->setXmppip(std::nullopt);
    session->setUser(facade->chatUser());
    EXPECT_FALSE(session->connect());
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
}

TEST_F(XMPPSessionTest, ALostConnectionIsReconnectedAtOnce) {
    online();
    stream().dropConnection();
    drain();
    ASSERT_EQ(created->size(), 2u);  // a new stream, connecting
    EXPECT_TRUE(stream().connectCalled());
    EXPECT_EQ(rec.events(),
              (Events{"kXMPPDisConnectingNotification", "XMPPStateChange", "kXMPPConnecttingNotification"}));
}

TEST_F(XMPPSessionTest, NoAutomaticReconnectAfterRefusalsOrWithoutAUser) {
    struct Case {
        const char* what;
        std::function<void(ChatTest&, xmpp::FakeStream&)> end;
    };
    const std::vector<Case> cases = {
        {"password refused",
         [](ChatTest&, xmpp::FakeStream& s) {
             s.rejectAuthentication();
             chattest::ChatTest::drain();
             s.dropConnection();
         }},
        {"conflict",
         [](ChatTest&, xmpp::FakeStream& s) {
             s.receiveXml(
                 "<stream:error xmlns:stream='http://etherx.jabber.org/streams'><conflict "
                 "xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
         }},
        {"not-authorized",
         [](ChatTest&, xmpp::FakeStream& s) {
             s.receiveXml(
                 "<stream:error xmlns:stream='http://etherx.jabber.org/streams'><not-authorized "
                 "xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(session->connect());
        stream().acceptConnection();
        drain();
        const std::size_t streams = created->size();
        c.end(*this, stream());
        drain();
        clock->advance(20);
        drain();
        EXPECT_FALSE(session->isXmppConnected());
        EXPECT_EQ(created->size(), streams);
        EXPECT_TRUE(rec.has("XMPPStateChange"));
        rec.clear();
    }

    // A connection lost while nobody is logged in only reports the state.
    online();
    facade->setUmcid(std::nullopt);
    const std::size_t streams = created->size();
    stream().dropConnection();
    drain();
    EXPECT_EQ(created->size(), streams);
    EXPECT_EQ(rec.events(), (Events{"kXMPPDisConnectingNotification", "XMPPStateChange"}));
}

// ---------------------------------------------------------------- after a lost connection

class ReconnectTest : public XMPPSessionTest {
protected:
    static constexpr double kStep = 0.05;
    // Refused or never answered; or TLS is up and the connection dropped at once.
    enum class Unreachable { Refused, Unanswered, DroppedAfterTls };
    struct Line {
        double at;
        int attempt;  // the attempt it tells of
        int more;     // failed attempts before it since the line before
        double next;  // the wait it announces
    };
    struct Run {
        std::vector<double> attempts;  // when each began, in seconds after the loss
        std::vector<double> waits;     // from each attempt's failure to the next attempt
        std::vector<Line> lines;       // the lines of failed attempts
        int otherLines = 0;            // other lines of a loss or a failure
    };

    // Loses the online connection and plays a server out of reach for `seconds`: each
    // attempt the session makes is refused at once, or never answered (it ends at the
    // connect time-out). The clock goes in steps of 50 ms.
    Run unreachableFor(double seconds, Unreachable how) {
        Run run;
        fnd::LogCapture log;
        std::size_t seen = created->size();
        std::size_t linesSeen = 0;
        std::optional<double> failedAt;
        const std::regex told(
            R"(^xmpp: reconnect attempt (\d+) failed: [^;]+; (?:(\d+) more failed since the last line; )?next in ([0-9.]+) s$)");
        stream().dropConnection();
        drain();
        const int steps = static_cast<int>(seconds / kStep);
        for (int i = 0; i <= steps; ++i) {
            const double t = i * kStep;
            if (i > 0) {
                clock->advance(kStep);
                drain();
            }
            for (; seen < created->size(); ++seen) {
                EXPECT_TRUE(stream().connectCalled());
                run.attempts.push_back(t);
                if (failedAt) run.waits.push_back(t - *failedAt);
                if (how == Unreachable::DroppedAfterTls) {
                    stream().acceptConnection();
                    drain();
                    stream().dropConnection(
                        {xmpp::DisconnectReason::ConnectionLost, "connection lost", {"recv() failed. errno: 104"}});
                    drain();
                    failedAt = t;
                } else if (how == Unreachable::Refused) {
                    stream().dropConnection({xmpp::DisconnectReason::ConnectionRefused, "connection refused"});
                    drain();
                    failedAt = t;
                } else {
                    failedAt = t + stream().connectOptions().connectTimeout;
                }
            }
            const auto lines = log.lines();
            for (; linesSeen < lines.size(); ++linesSeen) {
                if (!lines[linesSeen].starts_with("xmpp: reconnect")) continue;
                std::smatch m;
                EXPECT_TRUE(std::regex_match(lines[linesSeen], m, told)) << lines[linesSeen];
                if (m.empty()) continue;
                run.lines.push_back({t, std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : 0, std::stod(m[3])});
            }
        }
        // Only the loss itself is told apart, the connection library's lines inside the bound.
        for (const auto& line : log.lines()) {
            if (line.starts_with("xmpp: reconnect")) continue;
            run.otherLines += line.find("xmpp: disconnected") != std::string::npos ||
                              line.find("recv() failed") != std::string::npos;
        }
        return run;
    }
    void refuse() {
        stream().dropConnection({xmpp::DisconnectReason::ConnectionRefused, "connection refused"});
        drain();
    }
};

// The server out of reach after an established connection was lost, its attempts refused,
// never answered, or dropped as soon as TLS is up: one attempt at once, then one after each
// wait, a few seconds at first, each longer than the one before until about a minute, with
// some jitter, for as long as it lasts. Each failed attempt is told, one line a minute at
// most, the next counting those between, however it failed; each line says the wait that
// follows. Only the loss is told in a line of its own.
TEST_F(ReconnectTest, ALostConnectionIsTriedAgainWithLongerWaitsUpToAboutAMinute) {
    for (const Unreachable how : {Unreachable::Refused, Unreachable::Unanswered, Unreachable::DroppedAfterTls}) {
        SCOPED_TRACE(how == Unreachable::Refused      ? "refused"
                     : how == Unreachable::Unanswered ? "unanswered"
                                                      : "dropped");
        online();
        const Run run = unreachableFor(700, how);
        ASSERT_GE(run.attempts.size(), 10u);
        EXPECT_EQ(run.attempts[0], 0.0);
        EXPECT_EQ(run.waits.size(), run.attempts.size() - 1);
        EXPECT_GE(run.waits[0], 1.0);
        EXPECT_LE(run.waits[0], 5.0);
        std::vector<double> atMost;
        for (std::size_t i = 1; i < run.waits.size(); ++i) {
            const double before = run.waits[i - 1], wait = run.waits[i];
            EXPECT_LE(wait, 75.0) << i;
            if (before < 40) {
                EXPECT_GT(wait, 1.2 * before) << i;
            } else {
                EXPECT_GE(wait, 45.0) << i;
                atMost.push_back(wait);
            }
        }
        ASSERT_GE(atMost.size(), 5u);
        EXPECT_GT(*std::max_element(atMost.begin(), atMost.end()) - *std::min_element(atMost.begin(), atMost.end()),
                  1.0);

        ASSERT_GE(run.lines.size(), 4u);
        EXPECT_LE(run.lines.size(), 12u);
        EXPECT_EQ(run.lines[0].attempt, 1);
        EXPECT_EQ(run.lines[0].more, 0);
        for (std::size_t i = 0; i < run.lines.size(); ++i) {
            const Line& l = run.lines[i];
            if (i > 0) {
                EXPECT_GE(l.at - run.lines[i - 1].at, 60.0 - kStep) << i;
                EXPECT_EQ(l.more, l.attempt - run.lines[i - 1].attempt - 1) << i;
            }
            const auto wait = static_cast<std::size_t>(l.attempt - 1);
            if (wait < run.waits.size()) {
                EXPECT_NEAR(l.next, run.waits[wait], 3 * kStep) << i;
            }
        }
        EXPECT_EQ(run.otherLines, 1);
        session->teardownStream();
    }
}

// An attempt that connects and holds (logged in and a ping answered) ends the series: no
// more attempts, a line for those that failed, and the keep-alive of the new stream asks the
// reconnect question when it times out. The next loss starts over: at once, then the
// shortest wait again. A connection up a minute holds as well.
TEST_F(ReconnectTest, AnAttemptThatHoldsEndsTheSeriesAndTheNextLossStartsOver) {
    online();
    const Run run = unreachableFor(100, Unreachable::Refused);
    ASSERT_GE(run.attempts.size(), 5u);
    const std::size_t before = created->size();
    while (created->size() == before) {
        clock->advance(1);
        drain();
    }
    fnd::LogCapture log;
    stream().acceptConnection();
    drain();
    stream().acceptAuthentication();
    drain();
    EXPECT_TRUE(session->isXmppConnected());
    EXPECT_FALSE(log.contains("xmpp: connected again")) << log.joined();
    clock->advance(30);  // the first ping, answered
    drain();
    EXPECT_TRUE(log.contains("xmpp: connected again after " + std::to_string(run.attempts.size()) + " failed attempts"))
        << log.joined();

    clock->advance(270);
    drain();
    EXPECT_EQ(created->size(), before + 1);
    EXPECT_TRUE(session->isXmppConnected());

    stream().setAnswersPings(false);
    for (int i = 0; i < 35; ++i) {
        clock->advance(1);
        drain();
    }
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::shownAlerts()[0]->message(), "与服务器断开连接，是否重新连接？");
    EXPECT_EQ(created->size(), before + 1);

    const Run again = unreachableFor(10, Unreachable::Refused);
    ASSERT_GE(again.attempts.size(), 2u);
    EXPECT_EQ(again.attempts[0], 0.0);
    EXPECT_LE(again.waits[0], 5.0);

    // Up, not logged in, without a ping: it holds after a minute.
    const std::size_t next = created->size();
    while (created->size() == next) {
        clock->advance(1);
        drain();
    }
    fnd::LogCapture upAMinute;
    stream().acceptConnection();
    drain();
    clock->advance(59);
    drain();
    EXPECT_FALSE(upAMinute.contains("xmpp: connected again"));
    clock->advance(1);
    drain();
    EXPECT_TRUE(upAMinute.contains("xmpp: connected again after")) << upAMinute.joined();
}

// The first connect fails (the program started while the server did not answer, refused or
// silent): the chat tries again by itself as after a lost connection, and the network back
// tries at once; the student does nothing.
TEST_F(ReconnectTest, AFirstConnectThatFailsIsTriedAgainByItself) {
    for (const Unreachable how : {Unreachable::Refused, Unreachable::Unanswered}) {
        SCOPED_TRACE(how == Unreachable::Refused ? "refused" : "unanswered");
        rec.clear();
        fnd::LogCapture log;
        ASSERT_TRUE(session->connect());
        std::size_t before = created->size();
        if (how == Unreachable::Refused) refuse();
        else clock->advance(10);
        drain();
        EXPECT_EQ(rec.events(),
                  (Events{"kXMPPConnecttingNotification", "kXMPPDisConnectingNotification", "XMPPStateChange"}));
        EXPECT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(log.contains("xmpp: reconnect attempt 1 failed: ")) << log.joined();
        for (int i = 0; i < 5 && created->size() == before; ++i) {
            clock->advance(1);
            drain();
        }
        ASSERT_EQ(created->size(), before + 1);
        EXPECT_TRUE(stream().connectCalled());
        refuse();
        // The next wait is longer; the network back ends it.
        before = created->size();
        session->networkBecameReachable();
        drain();
        ASSERT_EQ(created->size(), before + 1);
        stream().acceptConnection();
        drain();
        stream().acceptAuthentication();
        drain();
        EXPECT_TRUE(session->isXmppConnected());
        session->teardownStream();
    }
}

// The network watch finding the network back while the session waits: the next attempt
// goes at once. Online, or with nothing lost, it changes nothing.
TEST_F(ReconnectTest, TheNetworkComingBackTriesAtOnce) {
    online();
    session->networkBecameReachable();
    drain();
    EXPECT_EQ(created->size(), 1u);

    const Run run = unreachableFor(100, Unreachable::Refused);
    ASSERT_GE(run.waits.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = created->size();
        session->networkBecameReachable();
        drain();
        ASSERT_EQ(created->size(), before + 1);
        EXPECT_TRUE(stream().connectCalled());
        // Under way, not waiting: nothing more.
        session->networkBecameReachable();
        drain();
        EXPECT_EQ(created->size(), before + 1);
        refuse();
    }
}

// Leaving the foreground, a teardown, the logout, another student: the series ends, and
// nothing is tried any more, also when the network comes back.
TEST_F(ReconnectTest, NothingIsTriedOnceTheChatIsEndedOnPurpose) {
    struct Case {
        const char* what;
        std::function<void()> end;
        std::size_t attempts;  // that it makes itself
    };
    const Case cases[] = {
        {"leaving the foreground", [&] { session->teardownStreamQuickly(); }, 0},
        {"a teardown", [&] { session->teardownStream(); }, 0},
        {"the logout",
         [&] {
             facade->setUmcid(std::nullopt);
             session->setUser(std::nullopt);
         },
         0},
        {"another student",
         [&] {
             facade->setUmcid(1002);
             session->setUser(facade->chatUser());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facade->setUmcid(1001);
        session->setUser(facade->chatUser());
        online();
        const Run run = unreachableFor(20, Unreachable::Refused);
        ASSERT_GE(run.attempts.size(), 3u);
        const std::size_t before = created->size();
        c.end();
        drain();
        if (created->size() > before) refuse();
        EXPECT_EQ(created->size(), before + c.attempts);
        session->networkBecameReachable();
        for (int i = 0; i < 300; ++i) {
            clock->advance(1);
            drain();
        }
        EXPECT_EQ(created->size(), before + c.attempts);
    }
}

// The reconnect question answered during a cut, or after a ping that timed out with the
// stream still up, or before the chat was ever online: one attempt at once; should it fail,
// the next follow as after a lost connection, until one connects.
TEST_F(ReconnectTest, TheReconnectQuestionAnsweredTriesAtOnceAndAFailureIsTriedAgain) {
    const auto triedAgain = [&] {
        const std::size_t before = created->size();
        for (int i = 0; i < 300 && created->size() == before; ++i) {
            clock->advance(1);
            drain();
        }
        return created->size() > before;
    };
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "during a cut" : "with the stream up");
        online();
        if (cut) {
            ASSERT_GE(unreachableFor(100, Unreachable::Refused).attempts.size(), 4u);
        }
        std::size_t before = created->size();
        facade->reconnect();
        drain();
        ASSERT_EQ(created->size(), before + 1);
        EXPECT_TRUE(stream().connectCalled());
        refuse();
        EXPECT_TRUE(triedAgain());
        refuse();
        EXPECT_TRUE(triedAgain());
        stream().acceptConnection();
        drain();
        EXPECT_TRUE(session->isXmppConnected());
        before = created->size();
        EXPECT_FALSE(triedAgain());
        EXPECT_EQ(created->size(), before);
        session->teardownStream();
    }
    // Never online.
    session->teardownStream();
    ASSERT_TRUE(session->connect());
    refuse();
    const std::size_t before = created->size();
    facade->reconnect();
    drain();
    ASSERT_EQ(created->size(), before + 1);
    refuse();
    EXPECT_TRUE(triedAgain());
}

// The reconnect question is up (a ping went unanswered, or a screen asked while the chat was
// down), and the chat comes back by itself: the server answers again on the same stream, or
// a new stream logs in. The question goes away unanswered; nothing more is tried.
TEST_F(ReconnectTest, TheReconnectQuestionGoesAwayOnceTheChatIsBackByItself) {
    const auto asked = [] {
        int n = 0;
        for (const auto& alert : ui::AlertView::visibleAlerts()) n += alert->message() == AppAlerts::kReconnectMessage;
        return n;
    };
    online();
    stream().setAnswersPings(false);
    clock->advance(30);
    drain();
    clock->advance(5);
    drain();
    ASSERT_EQ(asked(), 1);
    // The late answer to that ping.
    ASSERT_TRUE(stream().receiveXml("<iq type='result' id='late' from='campus.test'/>"));
    drain();
    EXPECT_EQ(asked(), 0);

    stream().dropConnection();
    drain();
    facade->showXMPPOfflineAlert();  // a screen asks while the chat is down
    ASSERT_EQ(asked(), 1);
    stream().acceptConnection();
    drain();
    EXPECT_EQ(asked(), 1);  // not logged in yet
    stream().acceptAuthentication();
    drain();
    EXPECT_EQ(asked(), 0);
    const std::size_t streams = created->size();
    clock->advance(1);
    drain();
    EXPECT_EQ(created->size(), streams);
    EXPECT_TRUE(session->isXmppConnected());
}

TEST_F(XMPPSessionTest, TeardownIsSilentAndLeavesTheSessionNotConnected) {
    online();
    const auto keep = session->xmppStream();  // the session lets go of it
    xmpp::FakeStream& s = stream();
    session->teardownStream();
    EXPECT_TRUE(s.tornDown());
    EXPECT_FALSE(session->isXmppConnected());
    EXPECT_EQ(session->xmppStream(), nullptr);
    drain();
    EXPECT_TRUE(rec.events().empty());
    // A send without a stream is lost, not a crash.
    XMPPXmlManager::getGroupList();
}

// Leaving the foreground tears the stream down: the messages it had read and not yet
// handed on are stored all the same, in the order they came.
TEST_F(XMPPSessionTest, MessagesReadBeforeATeardownAreStoredAfterIt) {
    online();
    for (const char* id : {"T1", "T2"})
        ASSERT_TRUE(stream().receiveXml(std::string("<message type='chat' id='") + id +
                                        "' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/" + id +
                                        "</subject><body>x</body></message>"));
    session->teardownStream();
    drain();
    const auto stored = store().queryHeadLineOtherLimitOffset(2002, 2002, 10, 0);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].msgid, "T1");
    EXPECT_EQ(stored[1].msgid, "T2");
}

// The stream is told when each message it delivered is done, in the order they came: once
// stored or dropped on purpose, a batch only at its end (the notice waiting behind it
// after it), and "not stored" for what the store refused or a logout left unstored, so
// that the server keeps those. The connection asks the server for stream management.
TEST_F(XMPPSessionTest, EachMessageIsDoneOnceStoredOrDroppedInTheOrderItCame) {
    online();
    EXPECT_TRUE(stream().connectOptions().streamManagement);
    auto chat = [](const std::string& id) {
        return "<message type='chat' id='" + id + "' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/" +
               id + "</subject><body>" + id + "</body></message>";
    };
    auto batchOf = [&](const std::string& prefix) {
        fnd::ValueList items;
        for (int i = 0; i < 1000; ++i)
            items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(chat(prefix + std::to_string(i)))}}));
        xmpp::Element batch("message");
        batch.setAttribute("type", "expansion5");
        batch.setAttribute("from", "campus.test");
        batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(std::move(items)))));
        return batch;
    };
    const std::string notice = "<message type='webchat' from='campus.test'><body>{\"conid\":5}</body></message>";
    deliver(chat("D1"));
    deliver("<message type='chat' id='D2' from='2002@evil.example/r' to='1001@campus.test'><body>x</body></message>");
    store().dropTable("T_SCHOOL_NOTIFY");
    stream().receive(batchOf("B"));
    fnd::RunLoop::main().runOnce(0);
    EXPECT_EQ(stream().messagesDone(), (std::vector<bool>{true, true}));
    ASSERT_TRUE(stream().receiveXml(notice));
    drain();
    EXPECT_EQ(store().selectFromTable("T_HEADLINE_MSG").size(), 1001u);

    store().dropTable("T_HEADLINE_MSG");
    deliver(chat("D3"));
    DBManager::resetSharedInstanceForTesting();
    deliver(chat("D4"));
    // The student logs out while a batch is stored: it stops, and the message behind it is
    // no longer theirs.
    stream().receive(batchOf("L"));
    fnd::RunLoop::main().runOnce(0);
    ASSERT_TRUE(stream().receiveXml(chat("D5")));
    facade->setUmcid(std::nullopt);
    drain();
    EXPECT_EQ(stream().messagesDone(), (std::vector<bool>{true, true, true, false, false, true, false, false}));
}

// What the store refuses is done with only where it would refuse it at every delivery. A
// receipt, a one-to-one message, a school notice, the echo of an own group message, a group
// list and an offline batch, each refused by a rule of its table (a trigger's abort, as a
// constraint fails), is done with, in one line, and so never holds what comes after it; the
// same refused by a store that cannot take it now (its table gone, the store closed) is not
// done with, so the server keeps it for the next login. Nothing refused is answered.
TEST_F(XMPPSessionTest, WhatTheStoreRefusesIsDoneWithOnlyWhenItWouldRefuseItAtEveryDelivery) {
    online();
    const std::string chat =
        "<message type='chat' id='N1' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/N1</subject>"
        "<body>在吗</body></message>";
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", "campus.test");
    batch.addChild(xmpp::Element(
        "body", fnd::toJson(fnd::Value(fnd::ValueList{fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(chat)}})}))));
    struct Kind {
        const char* what;
        std::string message;
        const char* table;
        std::string everyTime, now;  // the line of each refusal
    };
    const Kind kinds[] = {
        {"a receipt", "<message type='expansion3' from='campus.test'><body>R1</body></message>", "T_HEADLINE_MSG",
         "chat: the store refuses a receipt from campus.test at every delivery; dropped",
         "chat: a receipt from campus.test could not be stored, not answered"},
        {"a one-to-one message", chat, "T_HEADLINE_MSG",
         "chat: the store refuses a one-to-one message from 2002@campus.test/r at every delivery; dropped",
         "chat: a one-to-one message from 2002@campus.test/r could not be stored, not answered"},
        {"a school notice", "<message type='webchat' from='campus.test'><body>{\"conid\":5}</body></message>",
         "T_SCHOOL_NOTIFY", "chat: the store refuses a school notice from campus.test at every delivery; dropped",
         "chat: a school notice from campus.test could not be stored, not answered"},
        {"an own group message's echo",
         "<message type='groupchat' id='OWN-1' from='12@group.campus.test/李雷/1001/77'><subject>李雷/OWN-1</subject>"
         "<body>b</body></message>",
         "T_GROUP_MSG",
         "chat: the store refuses a group message from 12@group.campus.test/李雷/1001/77 at every delivery; dropped",
         "chat: a group message from 12@group.campus.test/李雷/1001/77 could not be stored, not answered"},
        {"a group list",
         "<message type='expansion6' from='campus.test'><body>[{\"roomId\":12,\"roomName\":\"软件1班\"}]</body>"
         "</message>",
         "T_GROUP", "chat: the store refuses the group list from campus.test at every delivery; dropped",
         "chat: the group list from campus.test could not be stored, not answered"},
        {"an offline batch", batch.xml(), "T_HEADLINE_MSG",
         "the store refuses 1 at every delivery (dropped) and could not store 0 now",
         "the store refuses 0 at every delivery (dropped) and could not store 1 now"},
    };
    struct Refusal {
        const char* what;
        std::function<void(DBManager&, const std::string& table)> apply;
        bool done;
    };
    const Refusal refusals[] = {
        {"by a rule of its table",
         [](DBManager& db, const std::string& table) {
             db.inDatabase([&](SqliteConnection& c) {
                 for (const char* on : {"INSERT", "UPDATE", "DELETE"})
                     ASSERT_TRUE(c.execute(std::string("CREATE TRIGGER refuse_") + on + " BEFORE " + on + " ON " +
                                           table + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
             });
         },
         true},
        {"its table gone", [](DBManager& db, const std::string& table) { db.dropTable(table); }, false},
        {"the store closed", [](DBManager& db, const std::string&) { db.close(); }, false},
    };
    for (const Kind& k : kinds) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(k.what) + ", " + r.what);
            DBManager::resetSharedInstanceForTesting();
            store().inDatabase([](SqliteConnection& c) {
                for (const char* on : {"INSERT", "UPDATE", "DELETE"})
                    c.execute(std::string("DROP TRIGGER IF EXISTS refuse_") + on);
            });
            // What the receipt and the echo are of.
            HeadLineXMPP mine;
            mine.umcid = 2002;
            mine.umcidsender = 1001;
            mine.msgid = "R1";
            mine.headLineState = 0;
            mine.sendOrReceive = 1;
            store().insertHeadLineMsgTable(mine);
            ownGroupMessage();
            r.apply(store(), k.table);
            stream().clearSent();
            fnd::LogCapture log;
            deliver(k.message);
            ASSERT_FALSE(stream().messagesDone().empty());
            EXPECT_EQ(stream().messagesDone().back(), r.done);
            const std::string& line = r.done ? k.everyTime : k.now;
            int told = 0;
            for (const std::string& l : log.lines()) told += l.find(line) != std::string::npos;
            EXPECT_EQ(told, 1) << log.joined();
            EXPECT_TRUE(sentXml().empty()) << sentXml().front();
        }
    }
}

TEST_F(XMPPSessionTest, DispatchesEveryTypeToItsHandlerWithTheSoundWhereMarked) {
    online();
    // A stored own group message, whose echo must not sound.
    ownGroupMessage();

    const std::string room = "12@group.campus.test/王五/2002/";
    struct Case {
        std::string xml;
        Events expected;
    };
    const std::vector<Case> cases = {
        {"<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/H1</subject>"
         "<body>hi</body></message>",
         {"ReceiveHeadlineMsg", "sound:newmail.wav"}},
        {"<message type='groupchat' id='G1' from='" + room + "501'><subject>王五/G1</subject><body>b</body></message>",
         {"ReceiveGroupMsg", "sound:newmail.wav"}},
        {"<message type='groupchat' id='OWN-1' from='" + room +
             "502'><subject>李雷/OWN-1</subject><body>b</body>"
             "</message>",
         {"ReceiveGroupNormal"}},
        {"<message type='groupchat' from='" + room + "503'><subject>王五/G3</subject><body>b</body></message>", {}},
        {"<message type='webchat' from='campus.test'><body>{\"conid\":7}</body></message>",
         {"ReceiveSchoolNotify", "sound:newmail.wav"}},
        {"<message type='expansion1' from='campus.test'><body>x</body></message>", {}},
        {"<message type='expansion2' from='campus.test'/>", {}},
        {"<message type='expansion3' from='campus.test'><body>H9</body></message>", {"ReceiveGroupNormal"}},
        {"<message type='expansion4' from='" + room + "504'><subject>王五/G4</subject><body>b</body></message>", {}},
        {"<message type='expansion5' from='campus.test'><body>[]</body></message>",
         {"kXMPPMessageReceivedNotification"}},
        {"<message type='expansion6' from='campus.test'><body>[]</body></message>", {"GetGroupListOver"}},
        {"<message type='expansion7' from='campus.test'><body>[]</body></message>", {"expansion7Message"}},
        {"<message type='expansion8' id='G5' from='" + room + "505'><subject>王五/G5</subject><body>b</body></message>",
         {"ReceiveGroupMsg", "sound:newmail.wav"}},
        {"<message type='expansion9' from='campus.test'><body>H9</body></message>", {"ReceiveGroupNormal"}},
        {"<message type='normal' from='campus.test'><body>x</body></message>", {}},
        {"<message from='campus.test'><body>x</body></message>", {}},
        // A standard client's one-to-one message: "normal", or no type at all.
        {"<message type='normal' from='2002@campus.test/pc' to='1001@campus.test' id='N1'><body>hi</body></message>",
         {"ReceiveHeadlineMsg", "sound:newmail.wav"}},
        {"<message from='2002@campus.test/pc' to='1001@campus.test' id='N2'><body>hi</body></message>",
         {"ReceiveHeadlineMsg", "sound:newmail.wav"}},
        {"<message type='headline' from='2002@campus.test/pc' to='1001@campus.test'><body>hi</body></message>", {}},
        // Server-only types from anyone else are dropped, and so are one-to-one messages
        // from elsewhere: no sound for them.
        {"<message type='webchat' from='3003@campus.test/r'><body>{\"conid\":8}</body></message>", {}},
        {"<message type='webchat' from='evil@group.campus.test'><body>{\"conid\":8}</body></message>", {}},
        {"<message type='chat' from='1@evil.example/r' to='1001@campus.test'><subject>x/H2</subject>"
         "<body>hi</body></message>",
         {}},
        {"<message type='expansion6' from='evil.example'><body>[]</body></message>", {}},
        {"<message type='groupchat' id='G6' from='12@group.evil.example/x/2/506'><subject>x/G6</subject>"
         "<body>b</body></message>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        rec.clear();
        deliver(c.xml);
        auto events = rec.events();
        // Receipts and list requests the handlers send are checked elsewhere.
        EXPECT_EQ(events, c.expected);
    }
}

// The console line of an incoming stanza: what people write to each other (a chat or
// room message, a batch of them, a subject, a createDate) only by its length; the
// school's notices as they are, when the school sent them.
TEST_F(XMPPSessionTest, TheConsoleShowsHowLongAMessageIsNotWhatItSays) {
    online();
    struct Case {
        std::string xml, shown, hidden;
    };
    const std::vector<Case> cases = {
        {"<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/H1</subject>"
         "<body>收到，谢谢老师</body></message>",
         "<subject>[5 characters]</subject><body>[7 characters]</body>", "谢谢"},
        {"<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/H1</subject>"
         "<body>x</body></message>",
         "<subject>[5 characters]</subject>", "王五"},
        {"<message type='chat' id='m7' from='2002@campus.test/pc' to='1001@campus.test'><subject>meeting 3/4 notes\n"
         "second line</subject><body>x</body><createDate>meet at the gate</createDate></message>",
         "<createDate>[16 characters]</createDate>", "meet"},
        {"<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><body>x</body>"
         "<createDate>2026-03-02 07:30:00</createDate></message>",
         "<createDate>[19 characters]</createDate>", "07:30"},
        {"<message type='groupchat' id='G1' from='12@group.campus.test/王五/2002/1'><subject>王五/G1</subject>"
         "<body>明天交作业</body></message>",
         "<body>[5 characters]</body>", "作业"},
        {"<message type='expansion5' from='campus.test'><body>[{\"stanza\":\"&lt;message type='chat'&gt;"
         "&lt;body&gt;在吗&lt;/body&gt;&lt;/message&gt;\"}]</body></message>",
         "characters]</body>", "在吗"},
        {"<message type='webchat' from='campus.test'><body>{\"conid\":7,\"title\":\"停课通知\"}</body></message>",
         "停课通知", "characters]"},
        // Not the school: someone's words, whatever the type says.
        {"<message type='webchat' from='2002@campus.test/pc'><body>{\"conid\":7,\"title\":\"我的秘密\"}</body>"
         "</message>",
         "<body>[26 characters]</body>", "秘密"},
        {"<message type='normal' from='2002@campus.test/pc' to='1001@campus.test'><body>图书馆见</body></message>",
         "<body>[4 characters]</body>", "图书馆"},
        {"<message from='2002@campus.test/pc' to='1001@campus.test'><subject>周末</subject><body>去爬山</body>"
         "</message>",
         "<subject>[2 characters]</subject><body>[3 characters]</body>", "爬山"},
        {"<message type='chat' from='2002@campus.test/pc' to='1001@campus.test'><body>带伞</body>"
         "<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'><p>带伞</p>"
         "</body></html></message>",
         "<p>[2 characters]</p>", "伞"},
        {"<message type='headline' from='2002@campus.test/pc' to='1001@campus.test'><body>停电通知</body></message>",
         "<body>[4 characters]</body>", "停电"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        fnd::LogCapture log;
        deliver(c.xml);
        EXPECT_TRUE(log.contains(c.shown)) << log.joined();
        EXPECT_FALSE(log.contains(c.hidden)) << log.joined();
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

// A type no handler takes ("headline", "error", the live "expansion4"): one line when it
// has a body, with its type and sender and none of its words; without a body, nothing.
TEST_F(XMPPSessionTest, AMessageOfATypeNoHandlerTakesIsToldInOneLineWithoutItsWords) {
    online();
    struct Case {
        std::string xml;
        int lines;
    } cases[] = {
        {"<message type='headline' from='2002@campus.test/pc' to='1001@campus.test'><body>停电通知</body></message>",
         1},
        {"<message type='error' from='2002@campus.test/pc' to='1001@campus.test'><body>停电通知</body>"
         "<error type='cancel'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>",
         1},
        {"<message type='expansion4' from='12@group.campus.test/王五/2002/4'><subject>王五/G4</subject>"
         "<body>停电通知</body></message>",
         1},
        {"<message type='headline' from='2002@campus.test/pc' to='1001@campus.test'><event/></message>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        fnd::LogCapture log;
        deliver(c.xml);
        const auto lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("xmpp: ignored a message"); }),
                  c.lines)
            << log.joined();
        EXPECT_FALSE(log.contains("停电")) << log.joined();
        EXPECT_TRUE(rec.events().empty());
    }
    EXPECT_TRUE(store().queryHeadLineOtherLimitOffset(2002, 2002, 10, 0).empty());
}

TEST_F(XMPPSessionTest, NoSoundWhenTheSettingIsOff) {
    online();
    SettingHelper::sharedInstance()->setSound(false);
    deliver(
        "<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/H1</subject>"
        "<body>hi</body></message>");
    EXPECT_EQ(rec.events(), Events{"ReceiveHeadlineMsg"});
}

TEST_F(XMPPSessionTest, IsTheFacadesChatLink) {
    online();
    PELXWebServiceHelper::chatSessionLink()->sendLogout();
    EXPECT_EQ(sentTypes(), Events{"expansion2"});
    facade->reconnect();
    drain();
    EXPECT_TRUE(created->size() >= 2u);
    EXPECT_TRUE(stream().connectCalled());
}

}  // namespace
