// The whole road against a real chat server: log in, go online, receive a school
// notification from the school's side, store it and answer it; group messages of two
// rooms that the school numbers each from one.
#include <gtest/gtest.h>

#include <iostream>

#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"
#include "chat-server/ProsodyServer.h"
#include "support/xmpp/GroupComponent.h"
#include "support/xmpp/RecordingDelegate.h"
#include "support/xmpp/ProsodyClient.h"

namespace {

// The whole road (login, TLS, roster) may take a while under the sanitizers.
bool waitFor(const std::function<bool()>& pred) { return xmpp::testing::waitFor(pred, 15); }

// Keeps the order of arrival and cuts the eight characters of "message:", so the event
// "message:webreply" gives "webreply" and events of other kinds are left out.
std::vector<std::string> messageTypes(const xmpp::testing::RecordingDelegate& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec.events())
        if (e.rfind("message:", 0) == 0) out.push_back(e.substr(8));
    return out;
}

// Student 1001 with a store of its own, against a server that also knows the school's
// harness client.
class ChatProsodyTest : public ::testing::Test {
protected:
    // The server comes first because its domain, port and CA file are known only once it runs. The
    // documents folder is switched before the defaults are reloaded and the shared store is reset,
    // so that neither works on the folder used before.
    void SetUp() override {
        std::string error;
        chatserver::ProsodyServer::Options options;
        options.accounts = {{"1001", "pluto"}, {"school", "harness-secret"}};
        server = chatserver::ProsodyServer::start(options, &error);
        // A failure here leaves SetUp at once and skips the test's body, but TearDown still runs,
        // which is why it checks what it touches.
        ASSERT_TRUE(server) << error;
        previous = fnd::Paths::documents();
        fnd::Paths::setDocuments(dir.path());
        fnd::UserDefaults::standard().reload();
        DBManager::resetSharedInstanceForTesting();
        auto& settings = fnd::Settings::instance();
        settings.set("chat.domain", server->domain());
        settings.set("chat.port", server->c2sPort());
        settings.set("chat.caFile", server->caFile());
        facade = PELXWebServiceHelper::alloc();
        facade->setUmcid(1001.0);
        facade->setXmppip(std::string("127.0.0.1"));
        facade->setDeviceToken(std::string("feedc0de"));
    }
    void TearDown() override {
        if (session) session->teardownStream();
        XMPPSession::setCurrent({});
        session.reset();
        DBManager::resetSharedInstanceForTesting();
        // Empty when SetUp stopped at the server's start, before the folder was changed; there is
        // then nothing to put back.
        if (!previous.empty()) fnd::Paths::setDocuments(previous);
        fnd::UserDefaults::standard().reload();
        fnd::Settings::instance().reset();
        if (HasFailure() && server) std::cerr << server->log();
    }
    // Connected, logged in and present.
    bool goOnline() {
        // The observer is registered before connect(), so a notification posted early in the login
        // is not missed.
        bool online = false;
        auto token = fnd::NotificationCenter::defaultCenter().addObserver(
            XMPPSession::kIsOnlineNotification, [&](const fnd::Notification&) { online = true; });
        session = std::make_shared<XMPPSession>();
        XMPPSession::setCurrent(session);
        // When connect() returns false the wait is skipped, and the test fails at once instead of
        // after 15 seconds.
        return session->connect() && waitFor([&] { return online; });
    }
    // The full address, resource included, names the student's own connection and not just the
    // account.
    std::string studentJid() const { return "1001@" + server->domain() + "/iphone_student_1.0.8"; }

    // Members are destroyed in reverse order, so the server, declared first, outlives the session
    // and the temporary folder.
    std::unique_ptr<chatserver::ProsodyServer> server;
    campus_test::TempDir dir;
    std::string previous;
    std::shared_ptr<PELXWebServiceHelper> facade;
    std::shared_ptr<XMPPSession> session;
};

TEST_F(ChatProsodyTest, LogsInGoesOnlineStoresASchoolNotificationAndAnswersIt) {
    // The school's side is played by a client of the harness, trusted here by name.
    fnd::Settings::instance().set("chat.trustedSenders",
                                  server->domain() + "," + server->groupDomain() + ",school@" + server->domain());

    // The school's harness client.
    xmpp::testing::RecordingDelegate school;
    auto harness = xmpp::makeGlooxStream();
    harness->setDelegate(&school);
    ASSERT_TRUE(harness->connect(xmpp::testing::prosodyOptions(*server, "school", "harness")));
    // A disconnect ends the wait too, so that a refused connection does not use up the whole
    // timeout.
    ASSERT_TRUE(waitFor([&] { return school.has("connect") || school.has("disconnect"); }));
    ASSERT_TRUE(harness->authenticate("harness-secret"));
    ASSERT_TRUE(waitFor([&] { return school.has("authenticate"); }));
    // The harness has to be present before the student goes online, because the requests checked
    // below are made at that moment.
    harness->send(xmpp::Element("presence"));

    ASSERT_TRUE(goOnline());
    // Order and repeats both count: the comparison below is of whole lists, so "expansion5" must
    // come second and again last.
    const std::vector<std::string> requests = {"expansion6", "expansion5", "expansion1", "expansion5"};
    ASSERT_TRUE(waitFor([&] { return messageTypes(school).size() >= requests.size(); })) << server->log();
    EXPECT_TRUE(session->isXmppConnected());
    EXPECT_EQ(messageTypes(school), requests);
    for (const auto& m : school.stanzas()) {
        // The list compared above guarantees that there is one such message, so this loop cannot
        // pass by finding none. A missing body reads as "" and fails the search for the device
        // token.
        if (m.attributeValue("type") == "expansion1") {
            EXPECT_NE(m.childText("body").value_or("").find("feedc0de"), std::string::npos);
        }
    }

    // Forgets the login's requests, so that the wait and the loop below see just what follows the
    // notification.
    school.clear();
    xmpp::Element notify("message");
    notify.setAttribute("type", "webchat");
    notify.setAttribute("to", studentJid());
    notify.addChild(xmpp::Element("body", "{\"conid\":\"88\",\"title\":\"期末考试安排\",\"spname\":\"通知\"}"));
    harness->send(notify);

    // The rows are read without a further wait, so the notification must already be stored when
    // its reply arrives.
    ASSERT_TRUE(waitFor([&] { return school.has("message:webreply"); })) << server->log();
    const auto rows = DBManager::sharedInstance()->querySchoolNotify(1001);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("title").textOr(), "期末考试安排");
    for (const auto& m : school.stanzas()) {
        if (m.attributeValue("type") == "webreply") {
            EXPECT_EQ(m.childText("body"), "88");
        }
    }
    harness->teardown();
}

// Four messages share two numbers: 1 and 2 in room 21300, 1 and 2 in room 21301. A store that told
// them apart by number alone would keep two of the four.
TEST_F(ChatProsodyTest, TwoGroupsWithTheSameMessageNumbersKeepEveryMessage) {
    xmpp::testing::GroupComponent rooms(server->groupDomain(), server->componentPort(), server->componentSecret());
    ASSERT_TRUE(rooms.waitConnected(10));
    ASSERT_TRUE(goOnline()) << server->log();

    // A room's message as the school sends it: from "room/name/sender/number".
    auto roomMessage = [&](int room, int number, const std::string& body) {
        // Unlike the number, the id differs between rooms: "school-21300-1" against
        // "school-21301-1".
        const std::string id = "school-" + std::to_string(room) + "-" + std::to_string(number);
        xmpp::Element m("message");
        m.setAttribute("type", "groupchat");
        m.setAttribute("id", id);
        m.setAttribute("from", std::to_string(room) + "@" + server->groupDomain() + "/李四_20260002/346/" +
                                   std::to_string(number));
        m.setAttribute("to", studentJid());
        m.addChild(xmpp::Element("subject", "李四_20260002/" + id));
        m.addChild(xmpp::Element("body", body));
        return m;
    };
    // The class group's first two live, the course group's first two in a history answer.
    rooms.send(roomMessage(21300, 1, "班会改到七点"));
    rooms.send(roomMessage(21300, 2, "收到"));
    fnd::ValueList items;
    // Each item carries a whole stanza as XML text, giving [{"stanza":"<message ...>"}, ...]; the
    // JSON is then itself the text of the history's body.
    for (int n : {1, 2})
        items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(roomMessage(21301, n, "课程群" + std::to_string(n)).xml())}}));
    xmpp::Element history("message");
    history.setAttribute("type", "expansion7");
    // The history comes from the group domain itself, with no room before the "@"; the room is
    // named inside each stanza.
    history.setAttribute("from", server->groupDomain());
    history.setAttribute("to", studentJid());
    history.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    rooms.send(history);

    DBManager& store = *DBManager::sharedInstance();
    // Only the second room is waited for. Its history was sent last over the same connection, so
    // the live messages of the first must be stored by then.
    ASSERT_TRUE(waitFor([&] { return store.queryGroupMessage(21301).size() >= 2; })) << server->log();
    ASSERT_EQ(store.queryGroupMessage(21300).size(), 2u);
    for (const char* number : {"1", "2"}) {
        EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21300, number).size(), 1u) << number;
        EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21301, number).size(), 1u) << number;
    }
    // Counts alone would not show a mix-up between rooms; the text proves that number 2 of room
    // 21301 kept its own content.
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(21301, "2").at(0).at("content").textOr(), "课程群2");
}

}  // namespace
