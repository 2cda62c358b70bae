// The chat session against the test Prosody: the road from the login to a school
// notification answered, group messages of two rooms that the school numbers each from
// one, what it sends last before its stream goes still arrives, and
// against a server that sends what it likes (the harness writes raw
// bytes to the student's connection, after TLS and the login, where the school's server
// speaks) it keeps the store whole and the log short.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "ChatServerClient.h"
#include "chat-server/ProsodyServer.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/device/SystemSound.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/xmpp/Stanza.h"
#include "platform/xmpp/StanzaReader.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"
#include "support/xmpp/GroupComponent.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"
#include "support/xmpp/StandardClient.h"
#include "support/xmpp/TcpForwarder.h"

namespace {

// The whole road (login, TLS, roster) may take a while under the sanitizers.
bool waitFor(const std::function<bool()>& pred, double seconds = 15) { return xmpp::testing::waitFor(pred, seconds); }

std::vector<std::string> messageTypes(const xmpp::testing::RecordingDelegate& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec.events())
        if (e.rfind("message:", 0) == 0) out.push_back(e.substr(8));
    return out;
}

int linesContaining(const fnd::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.find(text) != std::string::npos;
    return n;
}

class ChatServerTest : public ::testing::Test {
protected:
    virtual chatserver::ProsodyServer::Options serverOptions() const {
        chatserver::ProsodyServer::Options options;
        options.accounts = {{"1001", "pluto"}, {"school", "harness-secret"}};
        return options;
    }
    void SetUp() override {
        std::string error;
        server = chatserver::ProsodyServer::start(serverOptions(), &error);
        ASSERT_TRUE(server) << error;
        previous = messagingtest::pointAt(*server, dir.path(), 1001, facade);

        harness = present("school", "harness-secret", "harness", school);
        ASSERT_FALSE(HasFailure());

        session = std::make_shared<XMPPSession>();
        XMPPSession::setCurrent(session);
        session->setUser(facade->chatUser());
        for (const char* name : {notification::kXMPPConnecting, notification::kXMPPIsOnline})
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, [this](const fnd::Notification& n) { seen.push_back(n.name); }));
    }
    void TearDown() override {
        if (session) session->teardownStream();
        if (harness) harness->teardown();
        XMPPSession::setCurrent({});
        session.reset();
        tokens.clear();
        messagingtest::putBack(previous);
        if (HasFailure() && server) std::cerr << server->log();
    }

    // A client's stream of that account, logged in and present, its callbacks to `to`.
    std::unique_ptr<xmpp::Stream> present(const std::string& user, const std::string& password,
                                          const std::string& resource, xmpp::testing::RecordingDelegate& to) {
        auto stream = xmpp::makeGlooxStream();
        stream->setDelegate(&to);
        EXPECT_TRUE(stream->connect(xmpp::testing::prosodyOptions(*server, user, resource)));
        EXPECT_TRUE(waitFor([&] { return to.has("connect") || to.has("disconnect"); }));
        EXPECT_TRUE(stream->authenticate(password));
        EXPECT_TRUE(waitFor([&] { return to.has("authenticate"); }));
        stream->send(xmpp::Element("presence"));
        return stream;
    }

    // Connects the session and waits until it has asked for the offline messages.
    ::testing::AssertionResult online() {
        seen.clear();
        school.clear();
        if (!session->connect()) return ::testing::AssertionFailure() << "no attempt";
        // Logged in, not only asked: the request of a stream torn down just before may reach
        // the harness late.
        const auto loggedIn = [&] {
            return std::find(seen.begin(), seen.end(), notification::kXMPPIsOnline) != seen.end();
        };
        if (!waitFor([&] { return loggedIn() && school.has("message:expansion5"); }))
            return ::testing::AssertionFailure() << "not online";
        return ::testing::AssertionSuccess();
    }
    void sendRaw(const std::string& bytes) {
        xmpp::testing::sendRaw(*harness, *server, "1001@" + server->domain(), bytes);
    }
    std::string to() const { return " to='1001@" + server->domain() + "/iphone_student_1.0.8'"; }
    // Writes bytes that break the stream; the one line that tells of them ("" unless there
    // is exactly one), `log` holding what was logged meanwhile.
    std::string toldOfBrokenBytes(const std::string& bytes, const fnd::LogCapture& log) {
        sendRaw(bytes);
        EXPECT_TRUE(waitFor([&] { return !session->isXmppConnected(); }));
        std::vector<std::string> told;
        for (const auto& line : log.lines())
            if (line.find("unreadable data from the server at byte") != std::string::npos) told.push_back(line);
        EXPECT_EQ(told.size(), 1u) << log.joined().substr(0, 4000);
        return told.size() == 1 ? told[0] : std::string();
    }

    std::unique_ptr<chatserver::ProsodyServer> server;
    campus_test::TempDir dir;
    std::string previous;
    std::shared_ptr<PELXWebServiceHelper> facade;
    xmpp::testing::RecordingDelegate school;
    std::unique_ptr<xmpp::Stream> harness;
    std::shared_ptr<XMPPSession> session;
    std::vector<fnd::ObserverToken> tokens;
    std::vector<std::string> seen;
};

// The whole road: log in, go online (the group list, the offline messages and the platform
// message asked for), receive a school notification from the school's side, store it and
// answer it.
TEST_F(ChatServerTest, LogsInGoesOnlineStoresASchoolNotificationAndAnswersIt) {
    // The school's side is played by the harness client, trusted here by name.
    fnd::Settings::instance().set("chat.trustedSenders",
                                  server->domain() + "," + server->groupDomain() + ",school@" + server->domain());
    facade->setDeviceToken(std::string("feedc0de"));
    session->setUser(facade->chatUser());
    ASSERT_TRUE(session->connect());
    const std::vector<std::string> requests = {"expansion6", "expansion5", "expansion1", "expansion5"};
    ASSERT_TRUE(waitFor([&] { return messageTypes(school).size() >= requests.size(); }));
    EXPECT_TRUE(session->isXmppConnected());
    EXPECT_EQ(messageTypes(school), requests);
    for (const auto& m : school.stanzas()) {
        if (m.attributeValue("type") == "expansion1") {
            EXPECT_NE(m.childText("body").value_or("").find("feedc0de"), std::string::npos);
        }
    }

    school.clear();
    xmpp::Element notify("message");
    notify.setAttribute("type", "webchat");
    notify.setAttribute("to", "1001@" + server->domain() + "/iphone_student_1.0.8");
    notify.addChild(xmpp::Element("body", "{\"conid\":\"88\",\"title\":\"期末考试安排\",\"spname\":\"通知\"}"));
    harness->send(notify);

    ASSERT_TRUE(waitFor([&] { return school.has("message:webreply"); }));
    const auto rows = DBManager::sharedInstance()->querySchoolNotify(1001);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "期末考试安排");
    for (const auto& m : school.stanzas()) {
        if (m.attributeValue("type") == "webreply") {
            EXPECT_EQ(m.childText("body"), "88");
        }
    }
}

// The logout notice is handed to the stream and the stream is torn down at once, as the
// logout does: the notice still reaches the server.
TEST_F(ChatServerTest, TwoGroupsWithTheSameMessageNumbersKeepEveryMessage) {
    xmpp::testing::GroupComponent rooms(server->groupDomain(), server->componentPort(), server->componentSecret());
    ASSERT_TRUE(rooms.waitConnected(10));
    ASSERT_TRUE(online()) << server->log();
    const std::string studentJid = "1001@" + server->domain() + "/iphone_student_1.0.8";

    // A room's message as the school sends it: from "room/name/sender/number".
    auto roomMessage = [&](int room, int number, const std::string& body) {
        const std::string id = "school-" + std::to_string(room) + "-" + std::to_string(number);
        xmpp::Element m("message");
        m.setAttribute("type", "groupchat");
        m.setAttribute("id", id);
        m.setAttribute("from", std::to_string(room) + "@" + server->groupDomain() + "/李四_20260002/346/" +
                                   std::to_string(number));
        m.setAttribute("to", studentJid);
        m.addChild(xmpp::Element("subject", "李四_20260002/" + id));
        m.addChild(xmpp::Element("body", body));
        return m;
    };
    // The class group's first two live, the course group's first two in a history answer.
    rooms.send(roomMessage(21300, 1, "班会改到七点"));
    rooms.send(roomMessage(21300, 2, "收到"));
    fnd::ValueList items;
    for (int n : {1, 2})
        items.push_back(fnd::Value(
            fnd::ValueMap{{"stanza", fnd::Value(roomMessage(21301, n, "课程群" + std::to_string(n)).xml())}}));
    xmpp::Element history("message");
    history.setAttribute("type", "expansion7");
    history.setAttribute("from", server->groupDomain());
    history.setAttribute("to", studentJid);
    history.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    rooms.send(history);

    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return store.queryGroupMessage(21301).size() >= 2; })) << server->log();
    ASSERT_EQ(store.queryGroupMessage(21300).size(), 2u);
    for (const char* number : {"1", "2"}) {
        EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21300, number).size(), 1u) << number;
        EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21301, number).size(), 1u) << number;
    }
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21301, "2").at(0).content, "课程群2");
}

// A new group's first message counts unread and asks for the group list; the list that
// answers names the group and leaves its count.
TEST_F(ChatServerTest, ANewGroupsFirstMessageStaysUnreadAfterTheGroupListItAskedFor) {
    xmpp::testing::GroupComponent rooms(server->groupDomain(), server->componentPort(), server->componentSecret());
    ASSERT_TRUE(rooms.waitConnected(10));
    ASSERT_TRUE(online()) << server->log();
    school.clear();
    const std::string student = "1001@" + server->domain() + "/iphone_student_1.0.8";
    xmpp::Element first("message");
    first.setAttribute("type", "groupchat");
    first.setAttribute("id", "n1");
    first.setAttribute("from", "77@" + server->groupDomain() + "/赵六/348/1");
    first.setAttribute("to", student);
    first.addChild(xmpp::Element("subject", "赵六/n1"));
    first.addChild(xmpp::Element("body", "新群"));
    rooms.send(first);
    ASSERT_TRUE(waitFor([&] { return school.has("message:expansion6"); })) << server->log();

    xmpp::Element list("message");
    list.setAttribute("type", "expansion6");
    list.setAttribute("from", server->groupDomain());
    list.setAttribute("to", student);
    list.addChild(
        xmpp::Element("body", "[{\"roomId\":77,\"roomName\":\"软件工程\",\"username\":\"李雷\",\"btype\":1}]"));
    rooms.send(list);
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] {
        const auto rows = store.queryRecentContactIsExistUmcidType(77, 1001, 112);
        return !rows.empty() && rows[0].name == "软件工程";
    })) << server->log();
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(77, 1001, 112).at(0).newmsgcount, 1);
}

// A classmate's message holding each construct of XML, between two plain ones: stored as
// XML with namespaces reads it (a character past U+FFFF or written with many digits, line
// ends), refused alone past a bound with one line naming its sender, or, what no XML
// stream may hold (a name of two colons, a namespace error, bytes that are not UTF-8 or no
// XML character, a comment), the stream ended with a line telling why. The same message
// inside an offline batch is stored alike, or counted among those that could not be read:
// a message reads the same whatever its route.
TEST_F(ChatServerTest, AMessageReadsTheSameLiveAndInABatch) {
    enum class Fate { Stored, Refused, Ended };
    std::string wide;
    for (int i = 0; i < 63; ++i) wide += " a" + std::to_string(i) + "='v'";
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "<a>";
    for (int i = 0; i < 70; ++i) deep += "</a>";
    struct Case {
        const char* id;
        const char* what;
        std::string attributes;  // on the message
        std::string inside;      // after its subject
        Fate fate;
        std::string told;  // the body stored, or the end of the line
        bool inBatch = true;
    };
    const Case cases[] = {
        {"X1", "a character past U+FFFF", "", "<body>笑&#x1F600;</body>", Fate::Stored, "笑😀"},
        {"X2", "references of many digits", "", "<body>&#00000065;&#x0000041;&#0000000020013;</body>", Fate::Stored,
         "AA中"},
        {"X3", "a value holding a reference past U+FFFF", " note='&#128512;'", "<body>值</body>", Fate::Stored, "值"},
        {"X4", "line ends", "", "<body>一\r\n二\r三</body>", Fate::Stored, "一\n二\n三"},
        {"X5", "65 attributes", wide, "<body>宽</body>", Fate::Refused, "an element with more than 64 attributes"},
        {"X6", "nested 70 deep", "", "<body>深</body>" + deep, Fate::Refused, "nested deeper than 64 elements"},
        {"X7", "a name with two colons", "", "<body>x</body><a:b:c xmlns:a='urn:a'/>", Fate::Ended,
         "parse error (not well-formed (invalid token))"},
        {"X8", "a prefix never declared", "", "<body>x</body><p:x/>", Fate::Ended, "parse error (unbound prefix)"},
        {"X9", "one attribute twice through two prefixes", " xmlns:p='urn:u' xmlns:q='urn:u' p:k='' q:k=''",
         "<body>x</body>", Fate::Ended, "parse error (duplicate attribute)"},
        {"XA", "the xml prefix bound elsewhere", " xmlns:xml='urn:u'", "<body>x</body>", Fate::Ended,
         "parse error (reserved prefix (xml) must not be undeclared or bound to another namespace name)"},
        {"XB", "a prefix declared empty", " xmlns:p=''", "<body>x</body>", Fate::Ended,
         "parse error (must not undeclare prefix)"},
        {"XC", "a control character", "",
         "<body>a\x01"
         "b</body>",
         Fate::Ended, "parse error (not well-formed (invalid token))"},
        {"XD", "a comment", "", "<body>x</body><!-- c -->", Fate::Ended, "parse error (a comment)"},
        {"XE", "bytes that are not UTF-8", "", "<body>\xE9\x99/x</body>", Fate::Ended,
         "parse error (not well-formed (invalid token))", false},
    };
    const std::string d = server->domain();
    const auto chat = [&](const std::string& id, const std::string& attributes, const std::string& inside) {
        return "<message type='chat' id='" + id + "' from='2002@" + d + "/r'" + to() + attributes + "><subject>王五/" +
               id + "</subject>" + inside + "</message>";
    };
    DBManager& store = *DBManager::sharedInstance();
    const auto body = [&](const std::string& id) -> std::optional<std::string> {
        const auto rows = store.queryHeadLineByMsgID(id);
        if (rows.size() != 1) return std::nullopt;
        return rows[0].content.value_or("");
    };
    const std::string kTold = "xmpp: unreadable data from the server at byte";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = c.id;
        session->teardownStream();
        ASSERT_TRUE(online());
        fnd::LogCapture log;
        sendRaw(chat(id + "-1", "", "<body>一</body>") + chat(id, c.attributes, c.inside) +
                chat(id + "-3", "", "<body>三</body>"));
        if (c.fate == Fate::Ended) {
            ASSERT_TRUE(waitFor([&] { return body(id + "-1") && linesContaining(log, kTold) > 0; }))
                << log.joined().substr(0, 4000);
            ASSERT_TRUE(waitFor([&] { return !session->isXmppConnected(); }));
            EXPECT_FALSE(body(id));
            EXPECT_FALSE(body(id + "-3"));
            std::vector<std::string> told;
            for (const auto& line : log.lines())
                if (line.rfind(kTold, 0) == 0) told.push_back(line);
            ASSERT_EQ(told.size(), 1u) << log.joined().substr(0, 4000);
            EXPECT_TRUE(told[0].ends_with(": " + c.told)) << told[0];
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return body(id + "-3").has_value(); })) << log.joined().substr(0, 4000);
        EXPECT_TRUE(body(id + "-1"));
        EXPECT_TRUE(session->isXmppConnected());
        EXPECT_EQ(linesContaining(log, kTold), 0) << log.joined().substr(0, 4000);
        if (c.fate == Fate::Stored) {
            EXPECT_EQ(body(id), c.told);
        } else {
            EXPECT_FALSE(body(id));
            EXPECT_EQ(linesContaining(log, "xmpp: refused a message from 2002@" + d + "/r: " + c.told), 1)
                << log.joined().substr(0, 4000);
        }
    }

    // The same messages in one offline batch, under other ids.
    session->teardownStream();
    ASSERT_TRUE(online());
    fnd::LogCapture log;
    fnd::ValueList items;
    int batched = 0, unreadable = 0;
    for (const Case& c : cases) {
        if (!c.inBatch) continue;
        ++batched;
        unreadable += c.fate != Fate::Stored;
        items.push_back(
            fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(chat(std::string("B") + c.id, c.attributes, c.inside))}}));
    }
    items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(chat("B-last", "", "<body>末</body>"))}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", d);
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    sendRaw(batch.xml());
    ASSERT_TRUE(waitFor([&] { return body("B-last").has_value(); })) << log.joined().substr(0, 4000);
    for (const Case& c : cases) {
        if (!c.inBatch) continue;
        SCOPED_TRACE(c.what);
        if (c.fate == Fate::Stored) EXPECT_EQ(body(std::string("B") + c.id), c.told);
        else EXPECT_FALSE(body(std::string("B") + c.id));
    }
    EXPECT_EQ(linesContaining(log, "of the batch's " + std::to_string(batched + 1) + " messages, " +
                                       std::to_string(unreadable) + " could not be read"),
              1)
        << log.joined().substr(0, 4000);
    EXPECT_TRUE(session->isXmppConnected());
}

// A server sends again what it had no receipt for (a message stored as the stream went, or
// at an orderly end): the same one-to-one message three times live and twice more in an
// offline batch, a room message live and again in the batch. Each is stored and counted
// once, and every copy of the one-to-one message is answered, so that the server stops.
TEST_F(ChatServerTest, TheSameMessageSentAgainIsStoredOnceAndAnsweredEachTime) {
    ASSERT_TRUE(online());
    school.clear();
    const std::string d = server->domain();
    const std::string again = "<message type='chat' id='C1' from='2002@" + d + "/r' to='1001@" + d +
                              "'><subject>王五/C1</subject><body>明天见</body></message>";
    const std::string room = "<message type='groupchat' id='R1' from='12@group." + d + "/赵六/348/7' to='1001@" + d +
                             "'><subject>赵六/R1</subject><body>收到</body></message>";
    const std::string fresh = "<message type='chat' id='C2' from='2002@" + d + "/r' to='1001@" + d +
                              "'><subject>王五/C2</subject><body>好的</body></message>";
    fnd::ValueList items;
    for (const std::string* stanza : {&again, &room, &fresh, &again})
        items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(*stanza)}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", d);
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    sendRaw(again + room + again);
    sendRaw(again);
    sendRaw(batch.xml());

    auto receipts = [&](const std::string& id) {
        int n = 0;
        for (const auto& m : school.stanzas())
            n += m.attributeValue("type") == "expansion3" && m.childText("body") == id;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return receipts("C2") == 1 && receipts("C1") == 5; }))
        << receipts("C1") << " " << server->log();
    DBManager& store = *DBManager::sharedInstance();
    const auto rows = store.queryHeadLineOtherLimitOffset(2002, 2002, 20, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].msgid, "C1");
    EXPECT_EQ(rows[1].msgid, "C2");
    EXPECT_EQ(store.queryHeadLineNewToumcid(1001, 2002).size(), 2u);
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(2002, 1001, 113).at(0).newmsgcount, 2);
    EXPECT_EQ(store.queryGroupMessage(12).size(), 1u);
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(12, 1001, 112).at(0).newmsgcount, 1);
    EXPECT_TRUE(session->isXmppConnected());
}

// The chat ends in order (the program's end) while a flood of messages is still coming in:
// an offline batch being stored, one-to-one and room messages read and not yet handled.
// The server has handed them over and will not send them again: every one is stored.
TEST_F(ChatServerTest, AnOrderlyEndStoresEveryMessageReceived) {
    ASSERT_TRUE(online());
    const std::string d = server->domain();
    constexpr int kOffline = 1000, kChat = 1000, kRoom = 200;
    fnd::ValueList items;
    for (int i = 0; i < kOffline; ++i)
        items.push_back(fnd::Value(
            fnd::ValueMap{{"stanza", fnd::Value("<message type='chat' id='o" + std::to_string(i) + "' from='346@" + d +
                                                "' to='1001@" + d + "'><subject>李四/o" + std::to_string(i) +
                                                "</subject><body>离线" + std::to_string(i) + "</body></message>")}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", d);
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    std::string flood = batch.xml();
    for (int i = 0; i < kChat; ++i)
        flood += "<message type='chat' id='c" + std::to_string(i) + "' from='347@" + d + "/r'" + to() +
                 "><subject>王五/c" + std::to_string(i) + "</subject><body>在吗" + std::to_string(i) +
                 "</body></message>";
    for (int i = 1; i <= kRoom; ++i)
        flood += "<message type='groupchat' id='r" + std::to_string(i) + "' from='21300@group." + d + "/赵六/348/" +
                 std::to_string(i) + "'" + to() + "><subject>赵六/r" + std::to_string(i) + "</subject><body>收到" +
                 std::to_string(i) + "</body></message>";
    sendRaw(flood);
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return !store.queryHeadLineByMsgID("o0").empty(); })) << server->log();

    fnd::LogCapture log;
    EXPECT_EQ(session->storeReceivedBeforeEnd(60), 0u);
    EXPECT_FALSE(session->isXmppConnected());
    EXPECT_EQ(store.queryHeadLineOtherLimitOffset(346, 346, 2 * kOffline, 0).size(),
              static_cast<std::size_t>(kOffline));
    EXPECT_EQ(store.queryHeadLineOtherLimitOffset(347, 347, 2 * kChat, 0).size(), static_cast<std::size_t>(kChat));
    std::size_t room = 0;
    for (int i = 1; i <= kRoom; ++i) room += store.queryGroupMessageByGroupidDataid(21300, std::to_string(i)).size();
    EXPECT_EQ(room, static_cast<std::size_t>(kRoom));
    EXPECT_FALSE(log.contains("not stored")) << log.joined().substr(0, 4000);
}

// The program's end comes during a backlog: an offline batch being stored, one-to-one
// messages waiting behind it. What the end stores is answered before the stream closes: the
// school's server has a receipt for every message, those stored before the end and at it.
TEST_F(ChatServerTest, AnOrderlyEndAnswersWhatItStoresBeforeTheStreamCloses) {
    ASSERT_TRUE(online());
    const std::string d = server->domain();
    constexpr int kOffline = 2000, kChat = 200;
    const auto chat = [&](const std::string& id, const std::string& from) {
        return "<message type='chat' id='" + id + "' from='" + from + "'" + to() + "><subject>王五/" + id +
               "</subject><body>在吗</body></message>";
    };
    fnd::ValueList items;
    for (int i = 0; i < kOffline; ++i)
        items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(chat("o" + std::to_string(i), "346@" + d))}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", d);
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    std::string flood = batch.xml();
    for (int i = 0; i < kChat; ++i) flood += chat("c" + std::to_string(i), "347@" + d + "/r");
    // Last, a room's member list: once it is handled, every message before it is the session's.
    flood += "<iq type='result' id='m1' from='21300@group." + d + "'" + to() + "><query xmlns='" +
             xmpp::kNamespaceMucAdmin + "'><item jid='349@" + d + "' nick='孙七'/></query></iq>";
    bool members = false;
    tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kGetGroupMemberOver, [&](const fnd::Notification&) { members = true; }));
    school.clear();
    sendRaw(flood);
    ASSERT_TRUE(waitFor([&] { return members; })) << server->log();
    DBManager& store = *DBManager::sharedInstance();
    const auto stored = [&] {
        return store.queryHeadLineOtherLimitOffset(346, 346, 2 * kOffline, 0).size() +
               store.queryHeadLineOtherLimitOffset(347, 347, 2 * kChat, 0).size();
    };
    ASSERT_LT(stored(), static_cast<std::size_t>(kOffline + kChat));  // a backlog to end with

    EXPECT_EQ(session->storeReceivedBeforeEnd(60), 0u);
    EXPECT_EQ(stored(), static_cast<std::size_t>(kOffline + kChat));
    EXPECT_TRUE(waitFor([&] { return school.count("message:expansion3") >= kOffline + kChat; }))
        << school.count("message:expansion3") << " of " << kOffline + kChat << " answered";
    std::set<std::string> answered;
    for (const auto& m : school.stanzas())
        if (m.attributeValue("type") == "expansion3") answered.insert(m.childText("body").value_or(""));
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(kOffline + kChat));
}

// An offline batch of nine, one of them holding half an emoji as the server cut it (the
// escape of a lone surrogate): all nine are stored, that one with U+FFFD, and answered. A
// batch whose body cannot be read at all is said in a line naming its kind and sender.
TEST_F(ChatServerTest, HalfAnEmojiLosesNoMessageOfItsBatch) {
    ASSERT_TRUE(online());
    const std::string d = server->domain();
    std::string json;
    for (int i = 1; i <= 9; ++i) {
        const std::string id = "E" + std::to_string(i);
        const std::string stanza = "<message type='chat' id='" + id + "' from='2002@" + d + "/r'" + to() +
                                   "><subject>王五/" + id + "</subject><body>" + (i == 5 ? "半个<half>" : id) +
                                   "</body></message>";
        json += (json.empty() ? "[" : ",") + std::string("{\"stanza\":") + fnd::toJson(fnd::Value(stanza)) + "}";
    }
    json += "]";
    json.replace(json.find("<half>"), 6, "\\ud800");
    const auto batch = [&](const std::string& body) {
        xmpp::Element message("message");
        message.setAttribute("type", "expansion5");
        message.setAttribute("from", d);
        message.addChild(xmpp::Element("body", body));
        return message.xml();
    };
    fnd::LogCapture log;
    school.clear();
    sendRaw(batch(json));
    DBManager& store = *DBManager::sharedInstance();
    const auto content = [&](const std::string& id) {
        const auto rows = store.queryHeadLineByMsgID(id);
        return rows.size() == 1 ? rows[0].content.value_or("") : std::string("(none)");
    };
    const auto answered = [&] {
        std::set<std::string> ids;
        for (const auto& m : school.stanzas())
            if (m.attributeValue("type") == "expansion3") ids.insert(m.childText("body").value_or(""));
        return ids.size();
    };
    ASSERT_TRUE(waitFor([&] { return answered() == 9; })) << answered() << "\n" << log.joined().substr(0, 4000);
    for (int i = 1; i <= 9; ++i) {
        const std::string id = "E" + std::to_string(i);
        EXPECT_EQ(content(id), i == 5 ? "半个\xEF\xBF\xBD" : id);
    }

    sendRaw(batch(json.substr(0, json.size() / 2)));
    ASSERT_TRUE(waitFor([&] { return log.contains("chat: dropped an offline batch from " + d); }))
        << log.joined().substr(0, 4000);
    EXPECT_EQ(linesContaining(log, "chat: dropped an offline batch from " + d + ": its body is not a JSON array"), 1);
    EXPECT_TRUE(session->isXmppConnected());
}

// The program's end (the application leaving the foreground, then the end's storing)
// against a server that never answers the stream's end, what the client says no longer
// reaching it: what the server handed over is stored, and the close does not wait for the
// answer. With the close's time held still, a close that waited for it would end only by
// the cut that ends one whose connection takes nothing.
TEST_F(ChatServerTest, AnEndTheServerNeverAnswersStoresWhatCameWithoutAwaitingTheAnswer) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    fnd::Settings::instance().set("chat.port", forwarder.port());
    ASSERT_TRUE(online());
    constexpr int kChat = 20;
    std::string messages;
    for (int i = 0; i < kChat; ++i)
        messages += "<message type='chat' id='c" + std::to_string(i) + "' from='347@" + server->domain() + "/r'" +
                    to() + "><subject>王五/c" + std::to_string(i) + "</subject><body>在吗" + std::to_string(i) +
                    "</body></message>";
    sendRaw(messages);
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return !store.queryHeadLineByMsgID("c0").empty(); })) << server->log();
    forwarder.stallFromClient();

    fnd::ScopedManualClock still;
    fnd::LogCapture log;
    session->teardownStreamQuickly();
    EXPECT_EQ(session->storeReceivedBeforeEnd(), 0u);
    EXPECT_EQ(store.queryHeadLineOtherLimitOffset(347, 347, 2 * kChat, 0).size(), static_cast<std::size_t>(kChat));
    EXPECT_FALSE(log.contains("cut")) << log.joined();
}

TEST_F(ChatServerTest, TheLastMessageBeforeATeardownArrives) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(online());
        school.clear();
        session->sendLogout();
        session->teardownStream();
        EXPECT_TRUE(waitFor([&] { return school.has("message:expansion2"); }));
    }
}

// A stanza nested thousands of levels deep, or one that never ends: it is refused with one
// line naming its sender and why, nothing of it is built or stored, the chat stays up (its
// ping then tells whether the server still answers), and the store keeps what it held.
TEST_F(ChatServerTest, AStanzaBeyondTheLimitsThatNeverEndsIsRefusedWithOneLine) {
    std::string deep = "<message type='chat' from='2002@campus.test/r'" + to() + ">";
    for (int i = 0; i < 4000; ++i) deep += "<a>";
    const std::string endless = "<message type='chat' from='2002@campus.test/r'" + to() +
                                "><subject>王五/E1</subject>"
                                "<body>" +
                                std::string(3 << 20, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {{"deep", deep, "xmpp: refused a message from 2002@campus.test/r: nested deeper than 64 elements"},
                 {"endless", endless, "xmpp: refused a message from 2002@campus.test/r: larger than 1 MiB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(online());
        sendRaw("<message type='webchat' from='" + server->domain() + "'" + to() + "><body>{\"conid\":7,\"title\":\"" +
                c.what + "\"}</body></message>");
        ASSERT_TRUE(waitFor([&] { return school.has("message:webreply"); }));
        const std::size_t notices = DBManager::sharedInstance()->querySchoolNotify(1001).size();

        fnd::LogCapture log;
        seen.clear();
        sendRaw(c.bytes);
        ASSERT_TRUE(waitFor([&] { return linesContaining(log, c.logged) > 0; })) << log.joined().substr(0, 4000);
        // A while longer: no second line, no new attempt.
        fnd::RunLoop::current().runUntil([] { return false; }, 1.0);
        EXPECT_EQ(linesContaining(log, c.logged), 1) << log.joined().substr(0, 4000);
        EXPECT_TRUE(seen.empty()) << seen.front();
        EXPECT_LT(log.joined().size(), 4096u);
        EXPECT_TRUE(session->isXmppConnected());
        EXPECT_EQ(DBManager::sharedInstance()->querySchoolNotify(1001).size(), notices);
        EXPECT_TRUE(DBManager::sharedInstance()->queryHeadLineByMsgID("E1").empty());
        session->teardownStream();
    }
}

// Clean messages and a broken one in the same write (some 8 KB): the chat ends with one line
// that tells where the bytes broke, how many were read and the parser's reason, and not a
// byte of them.
TEST_F(ChatServerTest, AMalformedStanzaIsToldByItsPlaceNeverByItsBytes) {
    ASSERT_TRUE(online());
    const std::string from = " from='2002@" + server->domain() + "/r'";
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "<message type='chat'" + from + to() + "><subject>王五/M" + std::to_string(i) + "</subject><body>第" +
                 std::to_string(i) + "条：今晚的口令是 swordfish，别告诉别人</body></message>";
    bytes += "<message type='chat'" + from + to() +
             "><subject>王五/M40</subject><body>银行卡密码 hunter2</body></mesage>";
    fnd::LogCapture log;
    const std::string told = toldOfBrokenBytes(bytes, log);
    EXPECT_TRUE(fnd::regexMatches(
        "xmpp: unreadable data from the server at byte [0-9]+ of [0-9]+: parse error \\(mismatched tag\\)", told))
        << told;
    for (const char* words : {"swordfish", "口令", "hunter2", "银行卡", "mesage"})
        EXPECT_EQ(log.joined().find(words), std::string::npos) << words << " in " << log.joined().substr(0, 4000);
}

// A clean message whose text is a CDATA section that looks like markup, then a broken
// stanza: in one write, or with the section cut over two reads, so that the bytes the
// parser was given begin inside it. Nothing of that text reaches the log, whatever marks
// of other sections ("-->", "?>", a literal "<![CDATA[") it holds.
TEST_F(ChatServerTest, NothingOfATextInACdataSectionReachesTheLogWhenTheStreamBreaks) {
    const std::string head = "<message type='chat' from='2002@" + server->domain() + "/r'" + to() +
                             "><subject>王五/D1</subject><body><![CDATA[";
    const std::string broken = "]]></body></message><message></mesage>";
    struct Case {
        const char* what;
        std::vector<std::string> reads;
    } cases[] = {
        {"markup", {head + "a > b <LEAKCNAME kk='swordfish'> c" + broken}},
        {"an end of comment before markup", {head + "a --> <LEAKNX kx='swordfish'> b" + broken}},
        {"an end of instruction before markup", {head + "a ?> <LEAKNY ky='swordfish'> b" + broken}},
        {"cut, then an end of comment", {head + "a", "x --> <LEAKNE/> <![CDATA[ <LEAKNG kg='swordfish'> " + broken}},
        {"cut, then markup and a literal CDATA opening",
         {head + "a", "x <LEAKNG kg='swordfish'> <![CDATA[ y " + broken}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(online());
        fnd::LogCapture log;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            // A while between the parts: the client has read the first before the second comes.
            if (i > 0) fnd::RunLoop::current().runUntil([] { return false; }, 0.3);
            if (i + 1 < c.reads.size()) sendRaw(c.reads[i]);
        }
        const std::string told = toldOfBrokenBytes(c.reads.back(), log);
        EXPECT_FALSE(told.empty());
        for (const char* words : {"LEAK", "kk=", "kx=", "ky=", "kg=", "swordfish", "CDATA", "mesage"})
            EXPECT_EQ(log.joined().find(words), std::string::npos) << words << " in " << log.joined().substr(0, 4000);
    }
}

// What a stream may not hold, between two messages: a comment, a processing instruction
// (between stanzas or inside one), a bare '&'. The message before it is stored; the stream
// ends with one line telling where and why, never a byte of it. The session connects again
// at once, and what comes then is stored (the first case: later ones would wait for the
// interval between reconnections, and are connected anew).
TEST_F(ChatServerTest, WhatAStreamMayNotHoldEndsItWithALineAndTheChatComesBack) {
    const std::string from = " from='2002@" + server->domain() + "/r'";
    const auto chat = [&](const std::string& id, const std::string& body) {
        return "<message type='chat'" + from + to() + " id='" + id + "'><subject>王五/" + id + "</subject><body>" +
               body + "</body></message>";
    };
    struct Case {
        const char* id;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"C", "<!-- swordfish -->", "parse error (a comment)"},
        {"I", "<message><!-- swordfish --></message>", "parse error (a comment)"},
        {"P", "<?swordfish?>", "parse error (a processing instruction)"},
        {"A", "<message><body>swordfish & hunter2</body></message>", "parse error (not well-formed (invalid token))"},
    };
    DBManager& store = *DBManager::sharedInstance();
    const auto stored = [&](const std::string& id) { return !store.queryHeadLineByMsgID(id).empty(); };
    const std::string kTold = "unreadable data from the server at byte";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        session->teardownStream();
        ASSERT_TRUE(online());
        fnd::LogCapture log;
        school.clear();
        sendRaw(chat(id + "1", "一") + c.bytes + chat(id + "2", "二"));
        ASSERT_TRUE(waitFor([&] { return stored(id + "1") && linesContaining(log, kTold) > 0; }))
            << log.joined().substr(0, 4000);
        if (&c == &cases[0]) {
            // Connected again, and asking for what waited: the chat is not deaf.
            ASSERT_TRUE(waitFor([&] { return school.has("message:expansion5"); })) << log.joined().substr(0, 4000);
            ASSERT_TRUE(waitFor([&] { return session->isXmppConnected(); }));
            sendRaw(chat(id + "3", "三"));
            ASSERT_TRUE(waitFor([&] { return stored(id + "3"); })) << log.joined().substr(0, 4000);
        } else {
            ASSERT_TRUE(waitFor([&] { return !session->isXmppConnected(); }));
        }
        EXPECT_FALSE(stored(id + "2"));
        std::vector<std::string> told;
        for (const auto& line : log.lines())
            if (line.find(kTold) != std::string::npos) told.push_back(line);
        ASSERT_EQ(told.size(), 1u) << log.joined().substr(0, 4000);
        EXPECT_TRUE(fnd::regexMatches("xmpp: unreadable data from the server at byte [0-9]+ of [0-9]+: .*", told[0]));
        EXPECT_TRUE(told[0].ends_with(std::string(": ") + c.told)) << told[0];
        for (const char* words : {"swordfish", "hunter2"})
            EXPECT_EQ(log.joined().find(words), std::string::npos) << words << " in " << log.joined().substr(0, 4000);
    }
}

// Stanzas that name someone they are not, over the wire: each is dropped with one line and
// stores nothing; the same kinds from where they belong are stored.
TEST_F(ChatServerTest, ForgedSendersAreDroppedOneLineEach) {
    ASSERT_TRUE(online());
    const std::string d = server->domain();
    struct Case {
        const char* what;
        std::string stanza;
    } forged[] = {
        {"a user of another domain",
         "<message type='chat' from='1@evil.example/x'" + to() + "><subject>a/F1</subject><body>x</body></message>"},
        {"to another student", "<message type='chat' from='2002@" + d + "/r' to='999@" + d +
                                   "'><subject>a/F2</subject><body>x</body></message>"},
        {"a room that is not one", "<message type='groupchat' id='F3' from='12@evil.example/王五/2002/3'" + to() +
                                       "><subject>王五/F3</subject><body>b</body></message>"},
        {"a notice from a user of the group domain",
         "<message type='webchat' from='evil@group." + d + "'" + to() + "><body>{\"conid\":9}</body></message>"},
        {"a notice that is no JSON object",
         "<message type='webchat' from='group." + d + "'" + to() + "><body>nope</body></message>"},
        {"the student's own address", "<message type='chat' from='1001@" + d + "/pc'" + to() +
                                          "><subject>李雷/F6</subject><body>x</body></message>"},
        {"a name that puts the student's id in the sender's place",
         "<message type='groupchat' id='F7' from='12@group." + d + "/王五/1001/2002/5'" + to() +
             "><subject>王五/F7</subject><body>b</body></message>"},
    };
    const std::string fine[] = {
        "<message type='chat' id='OK1' from='2002@" + d + "/r'" + to() +
            "><subject>王五/OK1</subject><body>x</body></message>",
        "<message type='groupchat' id='OK2' from='12@group." + d + "/李雷/1001/4'" + to() +
            "><subject>李雷/OK2</subject><body>b</body></message>",
        "<message type='webchat' from='group." + d + "'" + to() + "><body>{\"conid\":10}</body></message>",
    };
    fnd::LogCapture log;
    for (const Case& c : forged) sendRaw(c.stanza);
    for (const std::string& stanza : fine) sendRaw(stanza);
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return !store.querySchoolNotify(1001).empty(); }));
    EXPECT_EQ(linesContaining(log, "dropped"), 7) << log.joined();
    for (const char* id : {"F1", "F2", "F6"}) EXPECT_TRUE(store.queryHeadLineByMsgID(id).empty()) << id;
    EXPECT_EQ(store.queryHeadLineByMsgID("OK1").size(), 1u);
    const auto group = store.queryGroupMessage(12);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].msgid, "OK2");
    EXPECT_EQ(group[0].sendOrReceive, 1);  // the student's own, sent before this login
    const auto notices = store.querySchoolNotify(1001);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].conid, 10);
    EXPECT_TRUE(session->isXmppConnected());
}

// What a server says reaches the log short, on one line, in the order it is written and
// without anyone's words: a member list from a sender of 200,000 characters with line
// breaks, a message whose type is cut inside a character and whose sender holds breaks and
// a direction override, a classmate's subject and createDate, a notice from a user, then a
// stream error whose text is 100,000 characters with line breaks.
TEST_F(ChatServerTest, WhatTheServerSaysReachesTheLogShortAndOnOneLine) {
    ASSERT_TRUE(online());
    const std::string d = server->domain();
    std::string longSender, longText;
    for (int i = 0; i < 2000; ++i) longSender += std::string(99, 'x') + "&#10;";
    for (int i = 0; i < 1000; ++i) longText += std::string(99, 'y') + "\n";
    const std::string type = std::string(79, 'h') + "汉";
    fnd::LogCapture log;
    sendRaw("<iq type='result' id='members-1' from='" + longSender + "'" + to() +
            "><query xmlns='http://jabber.org/protocol/muc#admin'><item jid='2002@" + d +
            "' nick='王五'/></query></iq>"
            "<message type='" +
            type + "' from='2002@" + d + "/\u202Epc\u0085\u2028x'" + to() +
            "><body>停电通知</body></message>"
            "<message type='chat' id='M1' from='2002@" +
            d + "/pc'" + to() +
            "><subject>meeting 3/4 notes\nsecond line</subject><body>see you</body>"
            "<createDate>meet at the gate</createDate></message>"
            "<message type='webchat' from='2002@" +
            d + "/pc'" + to() +
            "><body>{\"conid\":7,\"title\":\"我的秘密\"}</body></message>"
            "<message type='chat' id='Z1' from='2002@" +
            d + "/pc'" + to() + "><subject>王五/Z1</subject><body>最后</body></message>");
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return !store.queryHeadLineByMsgID("Z1").empty(); })) << server->log();
    EXPECT_EQ(store.queryHeadLineByMsgID("M1").size(), 1u);
    sendRaw(
        "<stream:error><undefined-condition xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
        "<text xmlns='urn:ietf:params:xml:ns:xmpp-streams'>" +
        longText + "</text></stream:error>");
    ASSERT_TRUE(waitFor([&] { return log.contains("xmpp: disconnected"); })) << log.joined().substr(0, 4000);

    const auto told = [&](const std::string& start) {
        for (const std::string& line : log.lines())
            if (line.starts_with(start)) return line;
        return std::string();
    };
    for (const char* start :
         {"member list dropped: not a room's result (xxx", "xmpp: ignored a message of type hhh",
          "xmpp: dropped webchat from untrusted sender 2002@", "xmpp: disconnected: stream error: yyy"}) {
        SCOPED_TRACE(start);
        const std::string line = told(start);
        EXPECT_FALSE(line.empty()) << log.joined().substr(0, 4000);
        EXPECT_LT(line.size(), 200u) << line;
    }
    for (const std::string& line : log.lines()) {
        SCOPED_TRACE(line.substr(0, 200));
        EXPECT_TRUE(fnd::isWellFormedUtf8(line));
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos);
        for (const char* mark : {"\u2028", "\u2029", "\u0085", "\u202E"}) EXPECT_EQ(line.find(mark), std::string::npos);
        EXPECT_LT(line.size(), 4200u);
        for (const char* words : {"meeting", "notes", "second line", "meet at", "秘密", "停电"})
            EXPECT_EQ(line.find(words), std::string::npos) << words;
    }
}

// The student's device a day ahead of the server, in Shanghai: a time taken on arrival
// is told from the one a message was sent at.
class DayAheadClock final : public fnd::Clock {
public:
    fnd::WallTime now() const override { return system_.now() + std::chrono::hours(24); }
    fnd::MonoTime monotonic() const override { return system_.monotonic(); }
    std::string timeZone() const override { return "Asia/Shanghai"; }

private:
    fnd::SystemClock system_;
};

// A classmate (2002) who writes to the student.
class ClassmateTest : public ChatServerTest {
protected:
    chatserver::ProsodyServer::Options serverOptions() const override {
        auto options = ChatServerTest::serverOptions();
        options.accounts.push_back({"2002", "pluto"});
        return options;
    }
    void SetUp() override {
        ChatServerTest::SetUp();
        if (HasFatalFailure()) return;
        classmate = present("2002", "pluto", "pc", his);
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override {
        if (classmate) classmate->teardown();
        ChatServerTest::TearDown();
    }

    // Sends a message to the student as the classmate's client writes it ("to" and the
    // rest of the head given as `attributes`).
    void say(const std::string& attributes, const std::string& inside) { sayAs("chat", attributes, inside); }
    // The same of another type ("" for none, which reads as "normal").
    void sayAs(const std::string& type, const std::string& attributes, const std::string& inside) {
        const std::string typed = type.empty() ? std::string() : " type='" + type + "'";
        // Past the bounds the client reads within, where a test needs it.
        xmpp::StanzaLimits any;
        any.maxDepth = any.maxAttributes = any.maxNamespaces = 1000;
        any.maxBytes = any.maxBatchBytes;
        const auto message = xmpp::StanzaReader::readOne(
            "<message" + typed + " to='1001@" + server->domain() + "'" + attributes + ">" + inside + "</message>", any);
        ASSERT_TRUE(message) << inside;
        classmate->send(*message);
    }
    // Waits until the server has handled what the classmate sent so far: the answer to his
    // ping comes after it.
    ::testing::AssertionResult handled() {
        const int before = his.count("iq:result");
        classmate->send(xmpp::pingRequest("handled-" + std::to_string(before)));
        if (!waitFor([&] { return his.count("iq:result") > before; }))
            return ::testing::AssertionFailure() << ::testing::PrintToString(his.events());
        return ::testing::AssertionSuccess();
    }
    std::vector<HeadLineXMPP> received() {
        return DBManager::sharedInstance()->queryHeadLineOtherLimitOffset(2002, 2002, 20, 0);
    }
    int receipts(const std::string& id) {
        int n = 0;
        for (const auto& m : school.stanzas())
            n += m.attributeValue("type") == "expansion3" && m.childText("body") == id;
        return n;
    }
    // Waits until every message of his that is stored was answered.
    bool everyOneAnswered() {
        return waitFor([&] {
            for (const auto& row : received())
                if (receipts(row.msgid.value_or("")) == 0) return false;
            return true;
        });
    }
    // How many of his messages each text has, each under an id of its own, answered once.
    std::map<std::string, int> rowsByText() {
        std::map<std::string, int> rows;
        std::set<std::string> ids;
        for (const auto& row : received()) {
            ++rows[row.content.value_or("")];
            ids.insert(row.msgid.value_or(""));
            EXPECT_EQ(receipts(row.msgid.value_or("")), 1) << row.content.value_or("");
        }
        EXPECT_EQ(ids.size(), received().size());
        return rows;
    }

    // Has his standard client (slixmpp) send these, each without an id; the ids they went with.
    void sendWithoutIds(const std::vector<std::string>& bodies) {
        std::vector<xmpp::testing::StandardMessage> messages;
        for (const std::string& body : bodies)
            messages.push_back({.to = "1001@" + server->domain(), .body = body, .withoutId = true});
        std::string output;
        const auto ids = xmpp::testing::sendAsStandardClient(*server, "2002", "pluto", messages, &output);
        ASSERT_TRUE(ids) << output << server->log();
    }

    xmpp::testing::RecordingDelegate his;
    std::unique_ptr<xmpp::Stream> classmate;
};

// A classmate on a standard XMPP client: no subject, no createDate, a chat state now and
// then; on a server that keeps what is sent to an account that is offline as any XMPP
// server does (delivered at the next login with its delay stamp).
class StandardClientTest : public ClassmateTest {
protected:
    chatserver::ProsodyServer::Options serverOptions() const override {
        auto options = ClassmateTest::serverOptions();
        options.plainOfflineStorage = true;
        return options;
    }
    void SetUp() override {
        ClassmateTest::SetUp();
        if (HasFatalFailure()) return;
        fnd::Clock::install(std::make_shared<DayAheadClock>());
    }
    void TearDown() override {
        fnd::Clock::install(nullptr);
        ClassmateTest::TearDown();
    }

    const fnd::DateFormatter timeText{XMPPXmlManager::kTimeFormat, "en_US_POSIX"};
};

// Live: a message with the stanza's id, the same again, one whose subject is a topic, one
// with its delay stamp, two alike without any id (two messages, however alike), one of type
// "normal" and one of none, and chat states between them. Each message is kept once under
// the stranger's name and answered each time; the chat states are no messages and say
// nothing in the log. A headline, which the client does not handle, is said in one line
// without its words.
TEST_F(StandardClientTest, ItsMessagesAreKeptLiveUnderTheirIdsAndItsChatStatesAreNot) {
    ASSERT_TRUE(online()) << server->log();
    const std::string states = "<composing xmlns='http://jabber.org/protocol/chatstates'/>";
    const std::string delayed = "<delay xmlns='urn:xmpp:delay' stamp='2026-12-01T08:30:00.250+02:00'/>";
    fnd::LogCapture log;
    const fnd::WallTime before = std::chrono::floor<std::chrono::seconds>(fnd::Clock::current().now());
    say(" id='L1'", "<body>在吗</body>");
    say(" id='L2'", states);
    say("", "<active xmlns='http://jabber.org/protocol/chatstates'/>");
    say(" id='L1'", "<body>在吗</body>");
    say(" id='L3'", "<subject>周末</subject><body>去图书馆</body>");
    say(" id='L4'", "<body>昨天的</body>" + delayed);
    say("", "<body>没有编号</body>" + delayed);
    say("", "<body>没有编号</body>" + delayed);
    sayAs("normal", " id='L6'", "<body>普通消息</body>");
    sayAs("normal", " id='L7'", states);
    sayAs("", " id='L8'", "<body>没有类型</body>");
    sayAs("headline", " id='L9'", "<body>标题消息</body>");
    say(" id='L5'", "<body>最后</body>");
    ASSERT_TRUE(waitFor([&] { return receipts("L5") == 1; })) << server->log();
    const fnd::WallTime after = fnd::Clock::current().now();

    const auto rows = received();
    ASSERT_EQ(rows.size(), 8u);
    std::map<std::string, HeadLineXMPP> byText;
    std::set<std::string> alike;
    for (const auto& row : rows) {
        EXPECT_EQ(row.username, "陌生人") << row.msgid.value_or("");
        EXPECT_EQ(row.timeOrder, XMPPXmlManager::timeOrderOf(row.sendtime.value_or("")));
        byText[row.content.value_or("")] = row;
        if (row.content == "没有编号") alike.insert(row.msgid.value_or(""));
    }
    EXPECT_EQ(byText["在吗"].msgid, "L1");
    EXPECT_EQ(byText["去图书馆"].msgid, "L3");
    EXPECT_EQ(byText["昨天的"].msgid, "L4");
    EXPECT_EQ(byText["昨天的"].sendtime, "2026-12-01 14:30:00");
    EXPECT_FALSE(byText["没有编号"].msgid.value_or("").empty());
    EXPECT_EQ(byText["没有编号"].sendtime, "2026-12-01 14:30:00");
    EXPECT_EQ(byText["普通消息"].msgid, "L6");
    EXPECT_EQ(byText["没有类型"].msgid, "L8");
    for (const char* text : {"在吗", "最后", "普通消息", "没有类型"}) {
        const auto when = timeText.parse(byText[text].sendtime.value_or(""));
        ASSERT_TRUE(when) << text;
        EXPECT_GE(*when, before) << text;
        EXPECT_LE(*when, after) << text;
    }
    EXPECT_EQ(receipts("L1"), 2);
    EXPECT_EQ(receipts("L2"), 0);
    EXPECT_EQ(alike.size(), 2u);
    for (const std::string& id : alike) EXPECT_EQ(receipts(id), 1);
    for (const char* id : {"L6", "L8"}) EXPECT_EQ(receipts(id), 1) << id;
    for (const char* id : {"L7", "L9"}) EXPECT_EQ(receipts(id), 0) << id;
    EXPECT_EQ(DBManager::sharedInstance()->queryRecentContactIsExistUmcidType(2002, 1001, 113).at(0).newmsgcount, 8);
    EXPECT_FALSE(log.contains("dropped")) << log.joined().substr(0, 4000);
    EXPECT_EQ(linesContaining(log, "ignored a message of type headline"), 1) << log.joined().substr(0, 4000);
    for (const char* words : {"普通消息", "没有类型", "标题消息"})
        EXPECT_FALSE(log.contains(words)) << words << " in " << log.joined().substr(0, 4000);
}

// A classmate on slixmpp, a standard client of its own: a topic holding "/" ("Re: 1/2") is
// no name and id, so two messages under it are two messages, each kept under the id his
// client gave it; one in the protocol's own form (the stanza's id the subject's last part)
// keeps its name and id.
TEST_F(StandardClientTest, ATopicHoldingASlashLosesNoMessage) {
    ASSERT_TRUE(online()) << server->log();
    const std::string student = "1001@" + server->domain();
    std::string output;
    const auto ids = xmpp::testing::sendAsStandardClient(
        *server, "2002", "pluto",
        {{.to = student, .subject = "Re: 1/2", .body = "第一条"},
         {.to = student, .subject = "Re: 1/2", .body = "第二条"},
         {.to = student, .subject = "王五/P7", .body = "协议的", .id = "P7"}},
        &output);
    ASSERT_TRUE(ids) << output << server->log();
    ASSERT_EQ(ids->size(), 3u);
    ASSERT_TRUE(waitFor([&] { return receipts("P7") == 1; })) << server->log();
    std::map<std::string, HeadLineXMPP> byText;
    for (const auto& row : received()) byText[row.content.value_or("")] = row;
    ASSERT_EQ(byText.size(), 3u);
    EXPECT_EQ(byText["第一条"].msgid, (*ids)[0]);
    EXPECT_EQ(byText["第二条"].msgid, (*ids)[1]);
    EXPECT_EQ(byText["协议的"].msgid, "P7");
    EXPECT_EQ(byText["第一条"].username, "陌生人");
    EXPECT_EQ(byText["第二条"].username, "陌生人");
    EXPECT_EQ(byText["协议的"].username, "王五");
    for (const std::string& id : *ids) EXPECT_EQ(receipts(id), 1) << id;
    EXPECT_EQ(receipts("2"), 0);
}

// His client may send no stanza id at all: a subject holding "/" is then a topic too, so
// messages whose topics end in the same "/4" are each kept under the stranger's name, while
// the student is away and live, and none is taken for a message "4" sent again.
TEST_F(StandardClientTest, ATopicWithoutAStanzaIdLosesNoMessageWhileAwayOrLive) {
    const std::string student = "1001@" + server->domain();
    auto send = [&](const std::vector<std::string>& bodies) {
        const char* subjects[] = {"Re: 3/4", "作业/4", "周报/4"};
        std::vector<xmpp::testing::StandardMessage> messages;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            messages.push_back({.to = student, .subject = subjects[i % 3], .body = bodies[i], .withoutId = true});
        std::string output;
        const auto ids = xmpp::testing::sendAsStandardClient(*server, "2002", "pluto", messages, &output);
        ASSERT_TRUE(ids) << output << server->log();
        for (const std::string& id : *ids) EXPECT_EQ(id, "") << "sent with an id";
    };
    send({"离线一", "离线二", "离线三"});
    ASSERT_TRUE(online()) << server->log();
    ASSERT_TRUE(waitFor([&] { return received().size() >= 3; })) << server->log();
    send({"在线一", "在线二", "在线三"});
    ASSERT_TRUE(waitFor([&] { return received().size() >= 6; })) << server->log();

    std::set<std::string> ids;
    for (const auto& row : received()) {
        EXPECT_EQ(row.username, "陌生人") << row.content.value_or("");
        EXPECT_NE(row.msgid, "4") << row.content.value_or("");
        ids.insert(row.msgid.value_or(""));
    }
    EXPECT_EQ(received().size(), 6u);
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(receipts("4"), 0);
}

// His client sends no id at all, and may write the same words more than once: the same words
// under two subjects are two messages while the student is away (kept by the server with one
// stamp), and three alike in one write are three live. Each is answered under an id of its
// own.
TEST_F(StandardClientTest, EveryMessageWithoutAnIdIsKeptWhileAwayOrLive) {
    const std::string student = "1001@" + server->domain();
    auto send = [&](const std::vector<std::pair<std::string, std::string>>& subjectsAndWords) {
        std::vector<xmpp::testing::StandardMessage> messages;
        for (const auto& [subject, words] : subjectsAndWords)
            messages.push_back({.to = student, .subject = subject, .body = words, .withoutId = true});
        std::string output;
        const auto ids = xmpp::testing::sendAsStandardClient(*server, "2002", "pluto", messages, &output);
        ASSERT_TRUE(ids) << output << server->log();
    };
    send({{"Re: A", "同一句"}, {"Re: B", "同一句"}});
    ASSERT_TRUE(online()) << server->log();
    ASSERT_TRUE(waitFor([&] { return received().size() >= 2; })) << server->log();
    send({{"", "又一样"}, {"", "又一样"}, {"", "又一样"}, {"Re: A", "又一句"}, {"Re: B", "又一句"}});
    ASSERT_TRUE(waitFor([&] { return received().size() >= 7; })) << server->log();
    ASSERT_TRUE(everyOneAnswered()) << server->log();
    EXPECT_EQ(rowsByText(), (std::map<std::string, int>{{"同一句", 2}, {"又一样", 3}, {"又一句", 2}}));
}

// His "groupchat" to the student's own address, as slixmpp sends it, is no room's: said in
// one line each, stored nowhere, and no sound; his chat message after them is stored with
// its sound.
TEST_F(StandardClientTest, AGroupMessageFromAUserIsToldAndPlaysNoSound) {
    ASSERT_TRUE(online()) << server->log();
    std::vector<std::string> sounds;
    struct Sounds {
        device::SystemSound::Player previous;
        ~Sounds() { device::SystemSound::setPlayer(previous); }
    } played{
        device::SystemSound::setPlayer([&](const std::string& name, const std::string&) { sounds.push_back(name); })};
    const std::string student = "1001@" + server->domain();
    const std::string full = student + "/iphone_student_1.0.8";
    fnd::LogCapture log;
    std::string output;
    const auto ids = xmpp::testing::sendAsStandardClient(
        *server, "2002", "pluto",
        {{.to = full, .type = "groupchat", .body = "大家好"},
         {.to = full, .type = "groupchat", .subject = "王五/G2", .body = "像群消息", .id = "G2"},
         {.to = student, .body = "私聊"}},
        &output);
    ASSERT_TRUE(ids) << output << server->log();
    ASSERT_EQ(ids->size(), 3u);
    ASSERT_TRUE(waitFor([&] { return receipts(ids->back()) == 1; })) << server->log();
    EXPECT_EQ(linesContaining(log, "dropped a group message from 2002@"), 2) << log.joined().substr(0, 4000);
    EXPECT_EQ(sounds, std::vector<std::string>{"newmail"});
    EXPECT_TRUE(DBManager::sharedInstance()->queryGroupMessage(2002).empty());
    EXPECT_TRUE(DBManager::sharedInstance()->queryRecentContactIsExistUmcidType(2002, 1001, 112).empty());
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].content, "私聊");
    for (const char* words : {"大家好", "群消息"}) EXPECT_FALSE(log.contains(words)) << words;
}

// Kept by the server while the student was away, delivered at the login (of type "chat",
// "normal" or none): each message keeps the time it was sent, whether the server's delay
// stamp or the classmate's own says it, also where an empty createDate or one that is no
// time comes with it; never the login's time.
TEST_F(StandardClientTest, ItsMessagesKeptWhileTheStudentWasAwayKeepTheTimeTheyWereSent) {
    const fnd::WallTime before = std::chrono::floor<std::chrono::seconds>(fnd::SystemClock().now());
    say(" id='K1'", "<body>晚上开会</body>");
    say(" id='K2'", "<body>带上作业</body><delay xmlns='urn:xmpp:delay' stamp='2026-12-01T08:30:00Z'/>");
    say(" id='K3'", "<body>空的日期</body><createDate/>");
    say(" id='K4'", "<body>不是日期</body><createDate>not a date</createDate>");
    say("", "<body>没有编号</body>");
    sayAs("normal", " id='K5'", "<body>普通的</body>");
    sayAs("", " id='K6'", "<body>没有类型的</body>");
    ASSERT_TRUE(handled()) << server->log();
    const fnd::WallTime sent = fnd::SystemClock().now();

    ASSERT_TRUE(online()) << server->log();
    ASSERT_TRUE(waitFor([&] { return received().size() >= 7; })) << server->log();
    std::map<std::string, HeadLineXMPP> byText;
    for (const auto& row : received()) byText[row.content.value_or("")] = row;
    ASSERT_EQ(byText.size(), 7u);
    EXPECT_EQ(byText["晚上开会"].msgid, "K1");
    EXPECT_EQ(byText["普通的"].msgid, "K5");
    EXPECT_EQ(byText["没有类型的"].msgid, "K6");
    EXPECT_EQ(byText["带上作业"].sendtime, "2026-12-01 16:30:00");
    EXPECT_EQ(byText["带上作业"].timeOrder, 20261201163000.0);
    EXPECT_FALSE(byText["没有编号"].msgid.value_or("").empty());
    for (const char* text : {"晚上开会", "空的日期", "不是日期", "没有编号", "普通的", "没有类型的"}) {
        SCOPED_TRACE(text);
        const HeadLineXMPP& row = byText[text];
        EXPECT_EQ(row.username, "陌生人");
        const auto when = timeText.parse(row.sendtime.value_or(""));
        ASSERT_TRUE(when) << row.sendtime.value_or("");
        EXPECT_GE(*when, before);
        EXPECT_LE(*when, sent);
        EXPECT_EQ(row.timeOrder, XMPPXmlManager::timeOrderOf(*row.sendtime));
    }
}

// The local school's chat server: it keeps a one-to-one message for an account that is
// offline, stamps each it relays with createDate, keeps what it sent until the client
// acknowledges it (stream management), and takes stanzas of a few megabytes from a client.
class SchoolServerTest : public ClassmateTest {
protected:
    chatserver::ProsodyServer::Options serverOptions() const override {
        auto options = ClassmateTest::serverOptions();
        options.keepOfflineMessages = true;
        options.streamManagement = true;
        options.clientStanzaLimit = 4 << 20;
        return options;
    }
    std::size_t stored(const std::string& id) { return DBManager::sharedInstance()->queryHeadLineByMsgID(id).size(); }
};

// A classmate leaves three messages for a student who is away, the middle one past the
// stream's bounds (an extension nested 70 deep, one over the size cap, an extension with
// 65 attributes). At the login it
// is refused alone, with a line naming its sender and why, and counted as handled; the one
// before it and the one after it are stored. At the next start it does not come again.
TEST_F(SchoolServerTest, AMessagePastTheBoundsIsRefusedAloneAndComesNoMore) {
    std::string deep = "<x xmlns='urn:campus:test'>";
    for (int i = 0; i < 70; ++i) deep += "<a>";
    for (int i = 0; i < 70; ++i) deep += "</a>";
    deep += "</x>";
    std::string wide = "<x xmlns='urn:campus:test'";
    for (int i = 0; i < 65; ++i) wide += " a" + std::to_string(i) + "='v'";
    wide += "/>";
    struct Case {
        const char* prefix;
        std::string inside;
        const char* reason;
    } cases[] = {
        {"pzn", "<body>二</body>" + deep, "nested deeper than 64 elements"},
        {"big", "<body>" + std::string((1 << 20) + 1000, 'x') + "</body>", "larger than 1 MiB"},
        {"wid", "<body>二</body>" + wide, "an element with more than 64 attributes"},
    };
    const std::string refused = "xmpp: refused a message from 2002@" + server->domain() + "/pc: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string p = c.prefix;
        say(" id='" + p + "-1'", "<body>一</body>");
        say(" id='" + p + "-2'", c.inside);
        say(" id='" + p + "-3'", "<body>三</body>");
        ASSERT_TRUE(handled());
        fnd::LogCapture log;
        ASSERT_TRUE(online()) << server->log();
        ASSERT_TRUE(waitFor([&] { return stored(p + "-1") && stored(p + "-3"); })) << log.joined().substr(0, 4000);
        EXPECT_EQ(stored(p + "-2"), 0u);
        EXPECT_EQ(linesContaining(log, refused + c.reason), 1) << log.joined().substr(0, 4000);
        EXPECT_TRUE(session->isXmppConnected());

        session->teardownStream();
        ASSERT_TRUE(online()) << server->log();
        say(" id='" + p + "-4'", "<body>四</body>");
        ASSERT_TRUE(waitFor([&] { return stored(p + "-4") > 0; })) << log.joined().substr(0, 4000);
        EXPECT_EQ(linesContaining(log, "xmpp: refused"), 1) << log.joined().substr(0, 4000);
        for (const char* n : {"-1", "-3", "-4"}) EXPECT_EQ(stored(p + n), 1u) << n;
        // Away again for the next case.
        session->teardownStream();
    }
}

// What is not the usual course of stream management, from the server: stream management
// enabled unasked, a failure unasked, a stream resumed that was never asked to be, a count
// that is no number. Each is said in one line and changes nothing: the message after them
// is stored and acknowledged, so that the next start does not bring it again.
TEST_F(SchoolServerTest, StreamManagementOutOfItsCourseIsToldAndChangesNothing) {
    ASSERT_TRUE(online());
    fnd::LogCapture log;
    sendRaw(
        "<enabled xmlns='urn:xmpp:sm:3' id='again'/><failed xmlns='urn:xmpp:sm:3'/>"
        "<resumed xmlns='urn:xmpp:sm:3' previd='none' h='0'/><a xmlns='urn:xmpp:sm:3' h='x9'/>");
    say(" id='S1'", "<body>在吗</body>");
    ASSERT_TRUE(waitFor([&] { return receipts("S1") == 1; })) << server->log();
    for (const char* line : {"xmpp: the server enabled stream management unasked; ignored",
                             "xmpp: the server said stream management failed, unasked; ignored",
                             "xmpp: the server resumed a stream the client never asked to resume; ignored",
                             "xmpp: the server's acknowledgement has an unreadable count: x9"})
        EXPECT_EQ(linesContaining(log, line), 1) << line << "\n" << log.joined().substr(0, 4000);
    EXPECT_TRUE(session->isXmppConnected());

    session->teardownStream();
    ASSERT_TRUE(online());
    say(" id='S2'", "<body>再见</body>");
    ASSERT_TRUE(waitFor([&] { return receipts("S2") == 1; })) << server->log();
    EXPECT_EQ(receipts("S1"), 0);  // not sent again, so not answered again
    EXPECT_EQ(stored("S1"), 1u);
}

// His standard client sends three messages alike without an id in one write, while the
// student is away and again live; the school's server stamps each with the second it was
// sent. Three messages each time, each kept and answered under an id of its own.
TEST_F(SchoolServerTest, MessagesAlikeWithoutAnIdAreEachKeptWhileAwayAndLive) {
    sendWithoutIds({"同样的话", "同样的话", "同样的话"});
    ASSERT_TRUE(online()) << server->log();
    ASSERT_TRUE(waitFor([&] { return received().size() >= 3; })) << server->log();
    sendWithoutIds({"又一样", "又一样", "又一样"});
    ASSERT_TRUE(waitFor([&] { return received().size() >= 6; })) << server->log();
    ASSERT_TRUE(everyOneAnswered()) << server->log();
    EXPECT_EQ(rowsByText(), (std::map<std::string, int>{{"同样的话", 3}, {"又一样", 3}}));
}

// A message without an id is stored, and the connection dies before the acknowledgement
// reaches the server, as in a crash: the server keeps it and sends it again at the next
// login, with its delay stamp and the same createDate. It stays one row, answered again.
TEST_F(SchoolServerTest, AMessageSentAgainAfterACrashStaysOneRow) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    fnd::Settings::instance().set("chat.port", forwarder.port());
    ASSERT_TRUE(online());
    // Nothing the student's client says reaches the server from here on.
    forwarder.stallFromClient();
    sendWithoutIds({"断线前的话"});
    ASSERT_TRUE(waitFor([&] { return received().size() == 1; })) << server->log();
    const std::string id = received()[0].msgid.value_or("");
    EXPECT_EQ(receipts(id), 0);
    // The next attempt goes straight to the server.
    fnd::Settings::instance().set("chat.port", server->c2sPort());
    forwarder.cut();
    ASSERT_TRUE(waitFor([&] { return receipts(id) == 1; }, 30)) << server->log();
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].msgid, id);
}

// The program's end while the messages kept for the student arrive at her login: what the
// end stores is answered and acknowledged before the stream closes, so the next login does
// not bring it again (answered twice, it would); what the close itself still read comes
// again and is answered then. Each is stored once and answered once.
TEST_F(SchoolServerTest, AnOrderlyEndDuringTheBacklogAnswersEachMessageOnce) {
    constexpr int kKept = 300;
    for (int i = 0; i < kKept; ++i)
        say(" id='K" + std::to_string(i) + "'", "<body>留言" + std::to_string(i) + "</body>");
    ASSERT_TRUE(handled());
    ASSERT_TRUE(online()) << server->log();
    ASSERT_TRUE(waitFor([&] { return stored("K0") == 1; })) << server->log();
    EXPECT_EQ(session->storeReceivedBeforeEnd(60), 0u);

    ASSERT_TRUE(online()) << server->log();
    // After what comes again at the login.
    say(" id='K-last'", "<body>最后</body>");
    ASSERT_TRUE(waitFor([&] { return receipts("K-last") == 1; })) << server->log();
    for (int i = 0; i < kKept; ++i) {
        const std::string id = "K" + std::to_string(i);
        EXPECT_EQ(stored(id), 1u) << id;
        EXPECT_EQ(receipts(id), 1) << id;
    }
}

// The connection is cut and new ones are refused for a while, as when the network is gone:
// the chat tries again by itself, the waits between attempts growing, tells of the failed
// attempts in one line (not one per attempt), and once the server can be reached it is
// back, with what a classmate wrote meanwhile. The waits, and the time until a connection
// has held, are made short here.
TEST_F(SchoolServerTest, AfterACutTheChatComesBackByItselfWithWhatCameMeanwhile) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    fnd::Settings::instance().set("chat.port", forwarder.port());
    session->teardownStream();
    session = std::make_shared<XMPPSession>(
        xmpp::makeGlooxStream, xmpp::ReconnectOptions{.firstDelay = 0.1, .maxDelay = 0.8, .heldAfter = 0.5});
    XMPPSession::setCurrent(session);
    session->setUser(facade->chatUser());
    ASSERT_TRUE(online());

    const auto attempts = [&] { return std::count(seen.begin(), seen.end(), notification::kXMPPConnecting); };
    const auto before = attempts();
    fnd::LogCapture log;
    ASSERT_TRUE(forwarder.refuseNew(true));
    forwarder.cut();
    ASSERT_TRUE(waitFor([&] { return !session->isXmppConnected(); }));
    say(" id='CUT-1'", "<body>断网时写的</body>");
    ASSERT_TRUE(handled());
    // The attempt at once and a few after it, refused.
    ASSERT_TRUE(waitFor([&] { return attempts() >= before + 4; })) << log.joined();
    EXPECT_EQ(stored("CUT-1"), 0u);

    ASSERT_TRUE(forwarder.refuseNew(false));
    ASSERT_TRUE(waitFor([&] { return stored("CUT-1") == 1 && receipts("CUT-1") == 1; }, 30))
        << log.joined() << server->log();
    EXPECT_TRUE(session->isXmppConnected());
    // Once it has held.
    EXPECT_TRUE(waitFor([&] { return linesContaining(log, "xmpp: connected again after") == 1; })) << log.joined();
    EXPECT_EQ(linesContaining(log, "xmpp: reconnect attempt 1 failed: connection refused; next in"), 1) << log.joined();
    EXPECT_EQ(linesContaining(log, "xmpp: reconnect attempt"), 1) << log.joined();
    EXPECT_EQ(linesContaining(log, "connection refused"), 1) << log.joined();
    EXPECT_EQ(linesContaining(log, "xmpp: connected again after"), 1) << log.joined();

    // Live again.
    say(" id='CUT-2'", "<body>回来了</body>");
    ASSERT_TRUE(waitFor([&] { return stored("CUT-2") == 1; })) << server->log();
}

// The program starts while the chat server does not answer (its port refuses): the first
// attempt fails with one line, the chat tries again by itself and is online once the server
// answers, the student doing nothing. With waits far too long to matter, the network watch
// finding the network back brings it at once.
TEST_F(SchoolServerTest, AChatThatCouldNotConnectAtTheStartComesOnceTheServerAnswers) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    fnd::Settings::instance().set("chat.port", forwarder.port());
    for (const bool networkBack : {false, true}) {
        SCOPED_TRACE(networkBack ? "the network back" : "by itself");
        session->teardownStream();
        xmpp::ReconnectOptions options;
        if (networkBack) options.firstDelay = 600;
        session = std::make_shared<XMPPSession>(xmpp::makeGlooxStream, options);
        XMPPSession::setCurrent(session);
        session->setUser(facade->chatUser());
        ASSERT_TRUE(forwarder.refuseNew(true));
        fnd::LogCapture log;
        school.clear();
        ASSERT_TRUE(session->connect());
        ASSERT_TRUE(waitFor([&] { return !log.lines().empty(); })) << log.joined();
        ASSERT_TRUE(waitFor([&] { return linesContaining(log, "connection refused") == 1; })) << log.joined();
        EXPECT_EQ(linesContaining(log, "xmpp: reconnect attempt 1 failed: connection refused; next in"), 1)
            << log.joined();

        ASSERT_TRUE(forwarder.refuseNew(false));
        if (networkBack) session->networkBecameReachable();
        ASSERT_TRUE(waitFor([&] { return school.has("message:expansion5"); }, 30)) << log.joined() << server->log();
        EXPECT_TRUE(session->isXmppConnected());
        EXPECT_EQ(linesContaining(log, "connection refused"), 1) << log.joined();
    }
}

// A server that drops every stream as soon as TLS is up (the connection reset as the client
// begins to log in): it is asked ever less often, and the failures are told in one line a
// minute, the connection library's own lines among them, the first loss alone apart. The
// waits are made short here.
TEST_F(SchoolServerTest, AServerThatDropsEveryStreamAfterTlsIsAskedEverLessOften) {
    xmpp::testing::TcpForwarder forwarder(server->c2sPort());
    fnd::Settings::instance().set("chat.port", forwarder.port());
    forwarder.resetAfterTls();
    session->teardownStream();
    session = std::make_shared<XMPPSession>(
        xmpp::makeGlooxStream, xmpp::ReconnectOptions{.firstDelay = 0.1, .maxDelay = 1.6, .minImmediateInterval = 0.5});
    XMPPSession::setCurrent(session);
    session->setUser(facade->chatUser());
    std::vector<fnd::MonoTime> attempts;
    int connected = 0;
    tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kXMPPConnecting,
        [&](const fnd::Notification&) { attempts.push_back(fnd::Clock::current().monotonic()); }));
    tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kXMPPConnected, [&](const fnd::Notification&) { ++connected; }));
    fnd::LogCapture log;
    ASSERT_TRUE(session->connect());
    ASSERT_TRUE(waitFor([&] { return attempts.size() >= 8; }, 60)) << log.joined();
    session->teardownStream();
    tokens.pop_back();
    tokens.pop_back();
    // Each attempt had TLS up before it was dropped.
    EXPECT_GE(connected, 7);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < attempts.size(); ++i)
        gaps.push_back(std::chrono::duration<double>(attempts[i] - attempts[i - 1]).count());
    // The last waits are the longest, 1.6 s ± 20 %, past the half second between drops.
    EXPECT_GE(gaps.back(), 1.28) << testing::PrintToString(gaps);
    EXPECT_GE(gaps[gaps.size() - 2], 1.28) << testing::PrintToString(gaps);
    EXPECT_EQ(linesContaining(log, "xmpp: disconnected"), 1) << log.joined();
    EXPECT_EQ(linesContaining(log, "xmpp: reconnect attempt"), 1) << log.joined();
    EXPECT_LE(linesContaining(log, "recv() failed"), 2) << log.joined();
}

// A server that answers the request to enable stream management with <failed/>.
class SchoolServerWithoutStreamManagementTest : public SchoolServerTest {
protected:
    chatserver::ProsodyServer::Options serverOptions() const override {
        auto options = SchoolServerTest::serverOptions();
        options.refuseStreamManagement = true;
        return options;
    }
};

// The chat goes on without stream management, saying so once: online, what waited for the
// student and what comes live is stored and answered.
TEST_F(SchoolServerWithoutStreamManagementTest, TheChatGoesOnWithoutIt) {
    say(" id='W1'", "<body>留言</body>");
    ASSERT_TRUE(handled());
    fnd::LogCapture log;
    ASSERT_TRUE(online()) << log.joined().substr(0, 4000) << server->log();
    say(" id='W2'", "<body>在线</body>");
    ASSERT_TRUE(waitFor([&] { return receipts("W1") == 1 && receipts("W2") == 1; })) << server->log();
    EXPECT_EQ(stored("W1"), 1u);
    EXPECT_EQ(stored("W2"), 1u);
    EXPECT_EQ(linesContaining(log, "xmpp: the server refused stream management; going on without it"), 1)
        << log.joined().substr(0, 4000);
    EXPECT_TRUE(session->isXmppConnected());
}

// A server that writes each character past U+FFFF of its notices as a character reference
// and sends each notice again at every login until the student's receipt comes back.
class NoticesWithReferencesTest : public ChatServerTest {
protected:
    chatserver::ProsodyServer::Options serverOptions() const override {
        auto options = ChatServerTest::serverOptions();
        options.schoolNotices = {R"({"conid":"91","title":"期末考试😀安排","spname":"通知"})"};
        options.noticesWithReferences = true;
        return options;
    }
};

// The notice that holds "&#x1F600;" is stored once with its emoji and answered, the next
// login brings it no more, and the chat goes on.
TEST_F(NoticesWithReferencesTest, ANoticeHoldingAReferencePastUFFFFIsStoredOnceAndTheChatGoesOn) {
    fnd::LogCapture log;
    DBManager& store = *DBManager::sharedInstance();
    ASSERT_TRUE(online()) << server->log();
    const std::string receipt = "campus: webreply from 1001@" + server->domain();
    ASSERT_TRUE(waitFor([&] { return server->log().find(receipt) != std::string::npos; }))
        << log.joined().substr(0, 4000) << server->log();
    auto notices = store.querySchoolNotify(1001);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "期末考试😀安排");

    session->teardownStream();
    ASSERT_TRUE(online()) << server->log();
    const std::string sent = server->log();
    EXPECT_NE(sent.find("campus: 1 school notices sent to 1001@"), std::string::npos) << sent;
    EXPECT_NE(sent.find("campus: 0 school notices sent to 1001@"), std::string::npos) << sent;
    sendRaw("<message type='chat' id='after' from='2002@" + server->domain() + "/r'" + to() +
            "><subject>王五/after</subject><body>还在</body></message>");
    ASSERT_TRUE(waitFor([&] { return !store.queryHeadLineByMsgID("after").empty(); })) << log.joined().substr(0, 4000);
    EXPECT_EQ(store.querySchoolNotify(1001).size(), 1u);
    EXPECT_EQ(linesContaining(log, "unreadable data"), 0) << log.joined().substr(0, 4000);
}

}  // namespace
