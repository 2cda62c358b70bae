/*
 * Takes the fake stream through a connection's life with no network: the test plays the server by
 * calling acceptConnection, receiveXml, dropConnection and the like, and a recording delegate
 * notes what the stream reports. Reports are queued and reach the delegate when drain() runs the
 * queues, so the tests drain before they look. Time stands still until a test advances the manual
 * clock, which decides when pings and time-outs come due.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/xmpp/FakeStream.h"
#include "platform/xmpp/Stanza.h"
#include "support/xmpp/RecordingDelegate.h"

using namespace xmpp;
using Events = std::vector<std::string>;

namespace {

class FakeStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream.setDelegate(&rec);
        options.host = "127.0.0.1";
        options.user = "1001";
        options.domain = "campus.test";
        options.resource = "iphone_student_1.0.8";
    }
    void drain() { fnd::drainQueuesForTesting(); }
    // Leaves the stream authenticated and the record empty, so a test's events start from nothing.
    // A failed ASSERT in here ends this helper only; the calling test goes on, marked as failed.
    void online() {
        ASSERT_TRUE(stream.connect(options));
        stream.acceptConnection();
        drain();
        ASSERT_TRUE(stream.authenticate("pluto"));
        stream.acceptAuthentication();
        drain();
        rec.clear();
    }

    // Members are destroyed in reverse order: the clock and the recorder, declared before the
    // stream, are still there while the stream goes away.
    fnd::ScopedManualClock clock;
    xmpp::testing::RecordingDelegate rec;
    FakeStream stream;
    ConnectOptions options;
};

}  // namespace

TEST_F(FakeStreamTest, GoesThroughTheCallbacksInOrder) {
    ASSERT_TRUE(stream.connect(options));
    EXPECT_EQ(stream.myJid(), "1001@campus.test/iphone_student_1.0.8");
    EXPECT_FALSE(stream.authenticate("early"));  // not connected yet
    stream.acceptConnection();
    drain();
    ASSERT_TRUE(stream.authenticate("pluto"));
    EXPECT_EQ(stream.password(), "pluto");
    stream.acceptAuthentication();
    // The accepted login, three stanzas and the drop are put in without a drain between them; the
    // single drain below must deliver them in this order.
    stream.receiveXml("<message type='webchat' from='campus.test'><body>{\"conid\":7}</body></message>");
    stream.receiveXml("<iq type='result' id='x'/>");
    stream.receiveXml("<presence from='2002@campus.test/r'/>");
    stream.dropConnection();
    drain();
    EXPECT_EQ(rec.events(),
              (Events{"connect", "authenticate", "message:webchat", "iq:result", "presence", "disconnect"}));
    // stanzas() holds only stanzas, so the webchat message is at 0 although two other events came
    // before it.
    EXPECT_EQ(rec.stanzas()[0].childText("body"), "{\"conid\":7}");
    EXPECT_EQ(rec.lastError().reason, DisconnectReason::ConnectionLost);
    EXPECT_FALSE(stream.connect(options));  // one attempt per stream
}

TEST_F(FakeStreamTest, RefusedAuthenticationStaysConnected) {
    ASSERT_TRUE(stream.connect(options));
    stream.acceptConnection();
    drain();
    ASSERT_TRUE(stream.authenticate("wrong"));
    stream.rejectAuthentication();
    drain();
    EXPECT_EQ(rec.events(), (Events{"connect", "not-authenticate"}));
    EXPECT_TRUE(stream.isConnected());
}

TEST_F(FakeStreamTest, ConnectTimesOutOnTheClock) {
    ASSERT_TRUE(stream.connect(options));
    // The options set no connect timeout, so the default applies: nothing has happened at 9.9 s,
    // and at 9.9 + 0.2 = 10.1 s the attempt is over.
    clock->advance(9.9);
    drain();
    EXPECT_TRUE(rec.events().empty());
    clock->advance(0.2);
    drain();
    EXPECT_EQ(rec.events(), Events{"disconnect"});
    EXPECT_EQ(rec.lastError().reason, DisconnectReason::ConnectTimeout);
    stream.acceptConnection();  // too late
    drain();
    EXPECT_EQ(rec.events(), Events{"disconnect"});
}

TEST_F(FakeStreamTest, ConnectCanBeRefused) {
    stream.setRefuseConnect(true);
    std::string error;
    // A refusal is told by the return value and the error text alone. No disconnect follows, so a
    // caller must not wait for one.
    EXPECT_FALSE(stream.connect(options, &error));
    EXPECT_FALSE(error.empty());
    drain();
    EXPECT_TRUE(rec.events().empty());
}

TEST_F(FakeStreamTest, SendsOnlyWhileConnected) {
    Element m("message");
    m.setAttribute("type", "expansion3");
    m.addChild(Element("body", "abc"));
    m.addChild(Element("to", "1001"));
    stream.send(m);  // before connecting: lost
    online();
    stream.send(m);
    // One message, the one sent after online(): the earlier one was not kept for the connection to
    // come.
    ASSERT_EQ(stream.sentMessages().size(), 1u);
    EXPECT_EQ(stream.sentMessages()[0], m);
}

TEST_F(FakeStreamTest, PingsEveryIntervalAndReportsPongs) {
    online();
    stream.startPing(&rec, 30, 5);
    // 29 s and then 1 s more: the first ping goes out a full interval after the start, not at
    // once.
    clock->advance(29);
    drain();
    EXPECT_TRUE(rec.events().empty());
    clock->advance(1);
    drain();
    EXPECT_EQ(rec.count("ping-sent"), 1);
    // The fake answers a ping by itself unless setAnswersPings(false) was called, so the pong is
    // there after the same drain.
    EXPECT_EQ(rec.count("pong"), 1);
    auto sent = stream.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasAttribute("to"));  // to the server
    EXPECT_NE(sent[0].child("ping", kNamespacePing), nullptr);
    clock->advance(30);
    drain();
    EXPECT_EQ(rec.count("ping-sent"), 2);
}

TEST_F(FakeStreamTest, UnansweredPingTimesOutAndStops) {
    online();
    stream.setAnswersPings(false);
    stream.startPing(&rec, 30, 5);
    clock->advance(30);
    drain();
    // The ping went out at 30 s and may wait 5 s: at 34.9 s it is still open, at 35.1 s it has
    // timed out.
    clock->advance(4.9);
    drain();
    EXPECT_EQ(rec.events(), Events{"ping-sent"});
    clock->advance(0.2);
    drain();
    EXPECT_EQ(rec.events(), (Events{"ping-sent", "ping-timeout"}));
    EXPECT_FALSE(stream.pingRunning());
    // Four intervals' worth of time without another ping: the time-out ended the pinging, not just
    // that one ping.
    clock->advance(120);
    drain();
    EXPECT_EQ(rec.count("ping-sent"), 1);
    EXPECT_TRUE(stream.isConnected());  // the stream itself stays up

    // A new ping (the next going online) starts over.
    stream.setAnswersPings(true);
    stream.startPing(&rec, 30, 5);
    clock->advance(30);
    drain();
    // The record was not cleared, so this is the test's second ping and, the first having gone
    // unanswered, its first pong.
    EXPECT_EQ(rec.count("ping-sent"), 2);
    EXPECT_EQ(rec.count("pong"), 1);
}

TEST_F(FakeStreamTest, TeardownReportsNothingMoreEvenWhatWasQueued) {
    online();
    stream.startPing(&rec, 30, 5);
    stream.receiveXml("<message type='chat'><body>queued</body></message>");
    stream.dropConnection();
    // The message and the drop are queued but not delivered yet, and a ping would come due at 30
    // of the 60 seconds below. None of them may reach the delegate now.
    stream.teardown();
    clock->advance(60);
    drain();
    EXPECT_TRUE(rec.events().empty());
    EXPECT_TRUE(stream.tornDown());
}

TEST_F(FakeStreamTest, RemovedDelegateIsNotCalled) {
    online();
    stream.receiveXml("<message type='chat'/>");
    // Taken away between the queuing and the delivery: a delegate that is about to be destroyed
    // must get no late call.
    stream.setDelegate(nullptr);
    drain();
    EXPECT_TRUE(rec.events().empty());
}

TEST_F(FakeStreamTest, JoinsRoomsAndRequestsMembers) {
    online();
    const std::string room = "77@group.campus.test";
    stream.joinRoom(room, "小明", &rec);
    const std::string id = stream.requestMemberList(room);
    auto sent = stream.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name(), "presence");
    EXPECT_EQ(sent[0].attributeValue("to"), room + "/小明");
    ASSERT_NE(sent[0].child("x", kNamespaceMuc), nullptr);
    EXPECT_TRUE(sent[0].child("x")->children().empty());  // no history request
    EXPECT_EQ(sent[1].attributeValue("to"), room);
    EXPECT_EQ(sent[1].attributeValue("id"), id);
    ASSERT_NE(sent[1].child("query", kNamespaceMucAdmin), nullptr);
    EXPECT_EQ(sent[1].child("query")->child("item")->attributeValue("affiliation"), "member");

    // Another occupant's presence is not the join.
    stream.receiveXml("<presence from='77@group.campus.test/other'/>");
    drain();
    EXPECT_FALSE(rec.has("joined:" + room));
    stream.confirmRoomJoin(room);
    drain();
    EXPECT_TRUE(rec.has("joined:" + room));
    stream.leaveRoom(room);
    EXPECT_EQ(stream.sent().back().attributeValue("type"), "unavailable");
    stream.receiveXml("<presence type='unavailable' from='77@group.campus.test/小明'/>");
    drain();
    EXPECT_TRUE(rec.has("left:" + room));
}

TEST_F(FakeStreamTest, FactoryKeepsTheStreamsItMade) {
    auto made = std::make_shared<std::vector<FakeStream*>>();
    StreamFactory factory = FakeStream::factory(made);
    auto a = factory();
    auto b = factory();
    ASSERT_EQ(made->size(), 2u);
    EXPECT_EQ((*made)[1], b.get());
    // The list does not own the streams. The entry of a destroyed one becomes null and keeps its
    // place; had it been erased, b would now be at 0.
    a.reset();
    EXPECT_EQ((*made)[0], nullptr);
}
