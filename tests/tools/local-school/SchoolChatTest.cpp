// The school's side of the chat on the local chat server: the group list, what waits after
// the chat login (once), the school notices (until each is answered), the rooms' history windows, a room message
// numbered and echoed, joins and member lists, and the time a one-to-one message was sent. A student's stream talks to
// it through a real Prosody.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/xmpp/Stanza.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"

namespace {

class SchoolChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server = localschool::startChat(data, &error);
        ASSERT_TRUE(server) << error;
        ASSERT_NO_FATAL_FAILURE(stream = online(data.umcid(), rec));
    }
    void TearDown() override {
        if (stream) stream->teardown();
    }

    // A stream of that user, logged in and present.
    std::unique_ptr<xmpp::Stream> online(const std::string& user, xmpp::testing::RecordingDelegate& to) {
        auto s = xmpp::makeGlooxStream();
        s->setDelegate(&to);
        EXPECT_TRUE(s->connect(xmpp::testing::prosodyOptions(*server, user, "test")));
        EXPECT_TRUE(xmpp::testing::waitFor([&] { return to.has("connect"); }, 15)) << server->log();
        EXPECT_TRUE(s->authenticate(data.chatPassword));
        EXPECT_TRUE(xmpp::testing::waitFor([&] { return to.has("authenticate"); }, 15));
        s->send(xmpp::Element("presence"));
        return s;
    }

    // Sends a message and waits for the next one of that type; nothing when none comes.
    xmpp::Element ask(const xmpp::Element& request, const std::string& answerType) {
        const int before = rec.count("message:" + answerType);
        stream->send(request);
        if (!xmpp::testing::waitFor([&] { return rec.count("message:" + answerType) > before; }, 10)) return {};
        const auto all = rec.stanzas();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->attributeValue("type") == answerType) return *it;
        return {};
    }
    static xmpp::Element toless(const std::string& type) {
        xmpp::Element m("message");
        m.setAttribute("type", type);
        return m;
    }
    xmpp::Element roomMessage(const std::string& subject, const std::string& body = "") {
        xmpp::Element m("message");
        m.setAttribute("type", "groupchat");
        m.setAttribute("id", "t-" + std::to_string(++ids));
        m.setAttribute("to", "21301@" + server->groupDomain());
        m.addChild(xmpp::Element("subject", subject));
        if (!body.empty()) m.addChild(xmpp::Element("body", body));
        return m;
    }
    // The room numbers of a batch's group messages (the last part of their "from").
    static std::vector<int> numbers(const xmpp::Element& batch) {
        std::vector<int> out;
        for (const auto& item : nlohmann::json::parse(batch.childText("body").value_or("[]"))) {
            auto m = xmpp::Element::parse(item.at("stanza").get<std::string>());
            if (!m || m->attributeValue("type") != "groupchat") continue;
            const std::string from = m->attributeValue("from");
            out.push_back(std::stoi(from.substr(from.rfind('/') + 1)));
        }
        return out;
    }

    const localschool::SampleData data = localschool::sampleData();
    localschool::ChatServerPtr server;
    xmpp::testing::RecordingDelegate rec;
    std::unique_ptr<xmpp::Stream> stream;
    int ids = 0;
};

TEST_F(SchoolChatTest, TheGroupListAndWhatWaitsAfterTheLoginOnce) {
    const auto list = ask(toless("expansion6"), "expansion6");
    ASSERT_FALSE(list.empty()) << server->log();
    EXPECT_EQ(list.attributeValue("from"), server->groupDomain());
    std::vector<std::string> rooms;
    for (const auto& g : nlohmann::json::parse(list.childText("body").value_or("[]")))
        rooms.push_back(g.at("roomId").get<std::string>() + " " + g.at("btype").get<std::string>());
    EXPECT_EQ(rooms, (std::vector<std::string>{"0 3", "21300 0", "21301 1", "21303 1"}));

    const auto queued = ask(toless("expansion5"), "expansion5");
    const auto items = nlohmann::json::parse(queued.childText("body").value_or("[]"));
    int chats = 0;
    for (const auto& item : items)
        chats += item.at("stanza").get<std::string>().find("type=\"chat\"") != std::string::npos;
    EXPECT_EQ(chats, 2);
    EXPECT_EQ(numbers(queued), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ask(toless("expansion5"), "expansion5").childText("body"), "[]");
}

TEST_F(SchoolChatTest, HistoryWindowsAndARoomMessageNumberedAndEchoed) {
    EXPECT_EQ(numbers(ask(roomMessage("21301/0/10/expansion7"), "expansion7")), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(numbers(ask(roomMessage("21301/4/-10/expansion7"), "expansion7")), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numbers(ask(roomMessage("21301/2/3/expansion7"), "expansion7")), (std::vector<int>{2, 3, 4}));

    auto sent = roomMessage("张三/t-own", "收到f000");
    sent.setAttribute("id", "t-own");  // the message id is also the subject's second part
    const auto echo = ask(sent, "groupchat");
    EXPECT_EQ(echo.attributeValue("id"), sent.attributeValue("id"));
    EXPECT_EQ(echo.attributeValue("from"), "21301@" + server->groupDomain() + "/张三/345/7");
    EXPECT_EQ(echo.childText("subject"), "张三/t-own");
    EXPECT_EQ(echo.childText("body"), "收到f000");
    EXPECT_EQ(numbers(ask(roomMessage("21301/0/2/expansion7"), "expansion7")), (std::vector<int>{6, 7}));
}

TEST_F(SchoolChatTest, RoomsAnswerJoinsAndMemberLists) {
    const std::string room = "21301@" + server->groupDomain();
    stream->joinRoom(room, "张三", &rec);
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return rec.has("joined:" + room); }, 10)) << server->log();
    stream->requestMemberList(room);
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return rec.has("iq:result"); }, 10));
    std::vector<std::string> members;
    for (const auto& s : rec.stanzas())
        if (s.name() == "iq")
            if (const auto* q = s.child("query", xmpp::kNamespaceMucAdmin))
                for (const auto& item : q->children())
                    members.push_back(item.attributeValue("jid") + " " + item.attributeValue("nick"));
    ASSERT_EQ(members.size(), 6u);
    EXPECT_EQ(members.front(), "5101@" + server->domain() + " 陈明");
}

// A one-to-one message carries the time it was sent, also one kept for a classmate who is
// offline until his login; one that says when it was sent keeps that.
TEST_F(SchoolChatTest, OneToOneMessagesCarryTheTimeTheyWereSentAlsoWhenKeptForLater) {
    const auto chat = [&](const std::string& id, const std::string& createDate = "") {
        xmpp::Element m("message");
        m.setAttribute("type", "chat");
        m.setAttribute("id", id);
        m.setAttribute("to", "346@" + server->domain());
        m.addChild(xmpp::Element("subject", "张三/" + id));
        m.addChild(xmpp::Element("body", "明天一起复习吗"));
        if (!createDate.empty()) m.addChild(xmpp::Element("createDate", createDate));
        return m;
    };
    const fnd::WallTime before = std::chrono::floor<std::chrono::seconds>(fnd::Clock::current().now());
    stream->send(chat("kept"));
    stream->send(chat("dated", "2026-01-05 09:30:00"));
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return rec.count("message:expansion3") == 2; })) << server->log();

    xmpp::testing::RecordingDelegate his;
    const auto classmate = online("346", his);
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return his.count("message:chat") == 2; })) << server->log();
    stream->send(chat("live"));
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return his.count("message:chat") == 3; })) << server->log();
    const fnd::WallTime after = fnd::Clock::current().now();
    classmate->teardown();

    std::map<std::string, std::string> sent;
    for (const auto& m : his.stanzas())
        if (m.attributeValue("type") == "chat") sent[m.attributeValue("id")] = m.childText("createDate").value_or("");
    EXPECT_EQ(sent["dated"], "2026-01-05 09:30:00");
    const fnd::DateFormatter reader("yyyy-MM-dd HH:mm:ss", "en_US_POSIX");
    for (const char* id : {"kept", "live"}) {
        SCOPED_TRACE(id);
        const auto when = reader.parse(sent[id]);
        ASSERT_TRUE(when) << sent[id];
        EXPECT_GE(*when, before);
        EXPECT_LE(*when, after);
    }
}

// The school notices come at each login until the student's receipt ("webreply" with the
// notice's id) comes back, as a school's server keeps what it sent until it is answered:
// all of them at the first login, the one left unanswered at the next, none once it is
// answered too. A student's receipts are his own: a classmate still gets every notice.
TEST_F(SchoolChatTest, NoticesComeAtEachLoginUntilTheStudentsReceiptComesBack) {
    std::vector<std::string> all;
    for (const auto& body : data.schoolNotices)
        all.push_back(nlohmann::json::parse(body).at("conid").get<std::string>());
    ASSERT_GE(all.size(), 2u);
    // The ids of the notices that came after the login: they come before the answer to
    // anything asked after it.
    const auto noticesAfterLogin = [&](xmpp::testing::RecordingDelegate& to, xmpp::Stream& s) {
        const int lists = to.count("message:expansion6");
        s.send(toless("expansion6"));
        EXPECT_TRUE(xmpp::testing::waitFor([&] { return to.count("message:expansion6") > lists; }, 10))
            << server->log();
        std::vector<std::string> ids;
        for (const auto& m : to.stanzas())
            if (m.attributeValue("type") == "webchat")
                ids.push_back(nlohmann::json::parse(m.childText("body").value_or("{}")).at("conid").get<std::string>());
        return ids;
    };
    const auto answer = [&](const std::string& conid) {
        xmpp::Element receipt = toless("webreply");
        receipt.addChild(xmpp::Element("body", conid));
        stream->send(receipt);
    };
    const auto receiptsHeard = [&] {
        const std::string log = server->log(), line = "campus: webreply from " + data.umcid() + "@";
        int n = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    const auto loginAgain = [&] {
        stream->teardown();
        rec.clear();
        stream = online(data.umcid(), rec);
    };

    EXPECT_EQ(noticesAfterLogin(rec, *stream), all);
    // Every one answered but the last, one of them twice.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) answer(all[i]);
    answer(all[0]);
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return receiptsHeard() == static_cast<int>(all.size()); }, 10))
        << server->log();
    ASSERT_NO_FATAL_FAILURE(loginAgain());
    EXPECT_EQ(noticesAfterLogin(rec, *stream), std::vector<std::string>{all.back()});

    answer(all.back());
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return receiptsHeard() == static_cast<int>(all.size()) + 1; }, 10))
        << server->log();
    ASSERT_NO_FATAL_FAILURE(loginAgain());
    EXPECT_EQ(noticesAfterLogin(rec, *stream), std::vector<std::string>{});

    xmpp::testing::RecordingDelegate his;
    const auto classmate = online("346", his);
    EXPECT_EQ(noticesAfterLogin(his, *classmate), all);
    classmate->teardown();
}

}  // namespace
