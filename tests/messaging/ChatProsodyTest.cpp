// The whole road against a real chat server: log in, go online, receive a school
// notification from the school's side, store it and answer it.
#include <gtest/gtest.h>

#include <iostream>

#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"
#include "chat-server/ProsodyServer.h"
#include "support/xmpp/RecordingDelegate.h"
#include "support/xmpp/ProsodyClient.h"

namespace {

// The whole road (login, TLS, roster) may take a while under the sanitizers.
bool waitFor(const std::function<bool()>& pred) { return xmpp::testing::waitFor(pred, 15); }

std::vector<std::string> messageTypes(const xmpp::testing::RecordingDelegate& rec) {
    std::vector<std::string> out;
    for (const auto& e : rec.events())
        if (e.rfind("message:", 0) == 0) out.push_back(e.substr(8));
    return out;
}

TEST(ChatProsodyTest, LogsInGoesOnlineStoresASchoolNotificationAndAnswersIt) {
    std::string error;
    chatserver::ProsodyServer::Options options;
    options.accounts = {{"1001", "pluto"}, {"school", "harness-secret"}};
    auto server = chatserver::ProsodyServer::start(options, &error);
    ASSERT_TRUE(server) << error;

    campus_test::TempDir dir;
    const std::string previous = fnd::Paths::documents();
    fnd::Paths::setDocuments(dir.path());
    fnd::UserDefaults::standard().reload();
    DBManager::resetSharedInstanceForTesting();
    auto& settings = fnd::Settings::instance();
    settings.set("chat.domain", server->domain());
    settings.set("chat.port", server->c2sPort());
    settings.set("chat.caFile", server->caFile());
    // The school's side is played by a client of the harness, trusted here by name.
    settings.set("chat.trustedSenders", server->domain() + "," + server->groupDomain() + ",school@" + server->domain());

    auto facade = PELXWebServiceHelper::alloc();
    facade->setUmcid(1001.0);
    facade->setXmppip(std::string("127.0.0.1"));
    facade->setDeviceToken(std::string("feedc0de"));

    // The school's harness client.
    xmpp::testing::RecordingDelegate school;
    auto harness = xmpp::makeGlooxStream();
    harness->setDelegate(&school);
    ASSERT_TRUE(harness->connect(xmpp::testing::prosodyOptions(*server, "school", "harness")));
    ASSERT_TRUE(waitFor([&] { return school.has("connect") || school.has("disconnect"); }));
    ASSERT_TRUE(harness->authenticate("harness-secret"));
    ASSERT_TRUE(waitFor([&] { return school.has("authenticate"); }));
    harness->send(xmpp::Element("presence"));

    auto session = std::make_shared<XMPPSession>();
    XMPPSession::setCurrent(session);
    ASSERT_TRUE(session->connect());
    const std::vector<std::string> requests = {"expansion6", "expansion5", "expansion1", "expansion5"};
    ASSERT_TRUE(waitFor([&] { return messageTypes(school).size() >= requests.size(); })) << server->log();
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

    ASSERT_TRUE(waitFor([&] { return school.has("message:webreply"); })) << server->log();
    const auto rows = DBManager::sharedInstance()->querySchoolNotify(1001);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("title").textOr(), "期末考试安排");
    for (const auto& m : school.stanzas()) {
        if (m.attributeValue("type") == "webreply") {
            EXPECT_EQ(m.childText("body"), "88");
        }
    }

    session->teardownStream();
    harness->teardown();
    XMPPSession::setCurrent({});
    session.reset();
    DBManager::resetSharedInstanceForTesting();
    fnd::Paths::setDocuments(previous);
    fnd::UserDefaults::standard().reload();
    settings.reset();
    if (HasFailure()) std::cerr << server->log();
}

}  // namespace
