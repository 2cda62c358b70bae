// The handlers of what the server sends, against a real store in a temporary folder.
#include "MessagingTestSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

using chattest::ChatTest;
using Events = std::vector<std::string>;
using fnd::Value;

namespace {

xmpp::Element parse(const std::string& xml) {
    auto e = xmpp::Element::parse(xml);
    EXPECT_TRUE(e) << xml;
    return e.value_or(xmpp::Element("message"));
}

// What a crash could leave of the store while action runs: the answers to query on a
// second connection (which sees only what is committed) at the start of every statement
// the store runs meanwhile, together with the answers before and after.
std::set<std::string> statesSeenOutside(DBManager& store, const std::string& query,
                                        const std::function<void()>& action) {
    struct Watch {
        sqlite3* reader = nullptr;
        std::string query;
        std::set<std::string> seen;
        void look() {
            sqlite3_stmt* stmt = nullptr;
            std::string answer = "<no answer>";
            if (sqlite3_prepare_v2(reader, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                answer = text ? reinterpret_cast<const char*>(text) : "";
            }
            sqlite3_finalize(stmt);
            seen.insert(answer);
        }
    } watch;
    watch.query = query;
    EXPECT_EQ(sqlite3_open_v2(store.dbPath().c_str(), &watch.reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    watch.look();
    store.inDatabase([&](SqliteConnection& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void*) -> int {
                static_cast<Watch*>(context)->look();
                return 0;
            },
            &watch);
    });
    action();
    fnd::drainQueuesForTesting();
    store.inDatabase([](SqliteConnection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    watch.look();
    sqlite3_close(watch.reader);
    return watch.seen;
}

class IncomingStanzaTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        online();
    }
    // "12@group.campus.test/<name>/<sender>/<seq>"
    static std::string groupMessage(const std::string& id, const std::string& subject, const std::string& sender,
                                    const std::string& seq, const std::string& body = "hello") {
        return "<message type='groupchat' id='" + id + "' from='12@group.campus.test/王五/" + sender + "/" + seq +
               "'><subject>" + subject + "</subject><body>" + body + "</body></message>";
    }
    void ownGroupMessage(const std::string& msgid, const std::string& sendtime) {
        GroupMsgXMPP g;
        g.groupid = 12;
        g.dataid = msgid;
        g.msgid = msgid;
        g.sendtime = sendtime;
        g.timeOrder = XMPPXmlManager::timeOrderOf(sendtime);
        g.groupMsgState = 0;
        g.sendOrReceive = 1;
        g.content = "mine";
        store().insertGroupMsgTable(g);
    }
    void ownHeadline(const std::string& msgid, const std::string& sendtime) {
        HeadLineXMPP h;
        h.umcid = 2002;
        h.umcidsender = 1001;
        h.msgid = msgid;
        h.sendtime = sendtime;
        h.content = "mine";
        h.headLineState = 0;
        h.sendOrReceive = 1;
        h.timeOrder = XMPPXmlManager::timeOrderOf(sendtime);
        store().insertHeadLineMsgTable(h);
    }
};

TEST_F(IncomingStanzaTest, SchoolNotificationIsStoredAnnouncedAndAnswered) {
    XMPPXmlManager::receiveShoolNotify(parse(
        "<message type='webchat'><body>{\"conid\":\"42\",\"title\":\"停课通知\",\"msgType\":3,\"spname\":\"通知\","
        "\"multif\":\"1\",\"sendtime\":\"2026-03-02 07:00:00\",\"phoneno\":13800,\"media\":null}</body></message>"));
    // A body that is no JSON object is no notice: not stored as an empty one, not answered.
    XMPPXmlManager::receiveShoolNotify(parse("<message type='webchat'><body>[1,2]</body></message>"));
    drain();
    const auto rows = store().querySchoolNotify(1001);
    ASSERT_EQ(rows.size(), 1u);
    const SchoolNotifyXMPP* first = nullptr;
    for (const auto& r : rows)
        if (r.conid == 42) first = &r;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "停课通知");
    EXPECT_EQ(first->spname, "通知");
    EXPECT_EQ(first->msgtype, 3);
    EXPECT_EQ(first->multif, 1);
    EXPECT_EQ(first->phoneno, "13800");
    EXPECT_EQ(facade->newSchoolMsg(), 1u);
    EXPECT_EQ(rec.events(), Events{"ReceiveSchoolNotify"});
    EXPECT_EQ(sentXml(), Events{"<message type=\"webreply\"><body>42</body></message>"});
}

// A school notice the student has (the same id and kind) is not stored again when the server
// sends it again (it had no receipt, or lost it): it is answered again, and as it is nothing
// new it is not announced, plays no sound and leaves the new-notice flag; the stored copy
// keeps what the student did with it. The same id of another kind is another notice. Two
// copies in one batch are stored once and both answered.
TEST_F(IncomingStanzaTest, ASchoolNoticeSentAgainIsAnsweredAgainAndStoredOnce) {
    const auto notice = [](const std::string& conid, const std::string& spno, const std::string& title) {
        return "<message type='webchat' from='campus.test'><body>{\"conid\":\"" + conid + "\",\"spno\":\"" + spno +
               "\",\"title\":\"" + title + "\",\"spname\":\"通知\"}</body></message>";
    };
    const auto receipt = [](const std::string& conid) {
        return "<message type=\"webreply\"><body>" + conid + "</body></message>";
    };
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& n : store().querySchoolNotify(1001))
            out.push_back(std::to_string(*n.conid) + "/" + n.spno.value_or("") + " " + n.title.value_or(""));
        return out;
    };
    deliver(notice("42", "202642", "停课通知"));
    EXPECT_EQ(rec.events(), (Events{"ReceiveSchoolNotify", "sound:newmail.wav"}));
    SchoolNotifyXMPP read;
    read.conid = 42;
    read.spno = "202642";
    read.umcid = 1001;
    read.state = 1;
    store().updateSchoolNotifyTable(read);
    facade->setNewSchoolMsg(0);
    rec.clear();

    deliver(notice("42", "202642", "停课通知（重发）"));
    EXPECT_TRUE(rec.events().empty());
    EXPECT_EQ(facade->newSchoolMsg(), 0u);
    EXPECT_EQ(sentXml(), (Events{receipt("42"), receipt("42")}));
    ASSERT_EQ(titles(), Events{"42/202642 停课通知"});
    EXPECT_EQ(store().querySchoolNotify(1001)[0].state, 1);

    // Another kind with the same id is new.
    deliver(notice("42", "202643", "另一类"));
    EXPECT_EQ(rec.events(), (Events{"ReceiveSchoolNotify", "sound:newmail.wav"}));
    EXPECT_EQ(facade->newSchoolMsg(), 1u);

    // In a batch: the known one, a new one twice.
    rec.clear();
    stream().clearSent();
    const auto item = [](const std::string& xml) { return Value(fnd::ValueMap{{"stanza", Value(xml)}}); };
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(fnd::ValueList{
                                             item(notice("42", "202642", "a")),
                                             item(notice("43", "202643", "新通知")),
                                             item(notice("43", "202643", "新通知")),
                                         }))));
    XMPPXmlManager::receiveOfflineMessage2(batch);
    drain();
    EXPECT_EQ(titles(), (Events{"42/202642 停课通知", "42/202643 另一类", "43/202643 新通知"}));
    EXPECT_EQ(sentXml(), (Events{receipt("42"), receipt("43"), receipt("43")}));
    EXPECT_EQ(rec.events(), (Events{"ReceiveSchoolNotify"}));

    // A batch of what the student has: nothing to announce.
    rec.clear();
    XMPPXmlManager::receiveOfflineMessage2(batch);
    drain();
    EXPECT_EQ(titles().size(), 3u);
    EXPECT_TRUE(rec.events().empty());
}

// A one-to-one message is stored, answered and counted once; the same message again (the
// server sends again what it had no receipt for), live or twice in a batch, is answered
// again and changes nothing.
TEST_F(IncomingStanzaTest, OneToOneMessageIsStoredReceiptedAndCounted) {
    const std::string m =
        "<message type='chat' id='H1' from='2002@campus.test/r' to='1001@campus.test/iphone'><subject>王五/H1</subject>"
        "<body>你好</body><createDate>2026-03-02 07:30:00</createDate></message>";
    EXPECT_TRUE(XMPPXmlManager::receiveHeadlineMsg(parse(m)).sound);
    EXPECT_FALSE(XMPPXmlManager::receiveHeadlineMsg(parse(m)).sound);  // again: answered, not stored
    XMPPXmlManager::receiveHeadlineMsg(
        parse("<message type='chat' id='H2' from='3003@campus.test' to='1001@campus.test'><subject>/a/H2</subject>"
              "<body>x</body></message>"));
    // The same id from someone else is another message.
    XMPPXmlManager::receiveHeadlineMsg(
        parse("<message type='chat' id='H1' from='3003@campus.test' to='1001@campus.test'><subject>赵六/H1</subject>"
              "<body>y</body></message>"));
    drain();

    const auto rows = store().queryHeadLineOtherLimitOffset(1001, 1001, 10, 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].msgid, "H1");
    EXPECT_EQ(rows[0].umcidsender, 2002);
    EXPECT_EQ(rows[0].umcid, 1001);
    EXPECT_EQ(rows[0].username, "王五");
    EXPECT_EQ(rows[0].sendtime, "2026-03-02 07:30:00");
    EXPECT_EQ(rows[0].headLineState, 1);
    EXPECT_EQ(rows[0].timeOrder, 20260302073000.0);
    // No createDate: now; an empty name: the stranger.
    EXPECT_EQ(rows[1].msgid, "H2");
    EXPECT_EQ(rows[1].username, "陌生人");
    EXPECT_EQ(rows[1].sendtime, "2026-03-02 08:00:00");
    EXPECT_EQ(rows[2].msgid, "H1");
    EXPECT_EQ(rows[2].umcidsender, 3003);

    const auto recent = store().queryRecentContactIsExistUmcidType(2002, 1001, 113);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].name, "王五");
    EXPECT_EQ(recent[0].newmsgcount, 1);  // the message that made the entry counts, once
    const std::string receipt = "<message type=\"expansion3\"><body>H1</body><to>1001</to></message>";
    EXPECT_EQ(sentXml().at(0), receipt);
    EXPECT_EQ(sentXml().at(1), receipt);
    EXPECT_EQ(rec.events(), (Events{"ReceiveHeadlineMsg", "ReceiveHeadlineMsg", "ReceiveHeadlineMsg"}));

    // In a batch: twice more, and a new one beside them.
    rec.clear();
    stream().clearSent();
    const std::string fresh =
        "<message type='chat' id='H3' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/H3</subject>"
        "<body>在吗</body></message>";
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(fnd::ValueList{
                                             Value(fnd::ValueMap{{"stanza", Value(m)}}),
                                             Value(fnd::ValueMap{{"stanza", Value(fresh)}}),
                                             Value(fnd::ValueMap{{"stanza", Value(m)}}),
                                         }))));
    XMPPXmlManager::receiveOfflineMessage2(batch);
    drain();
    EXPECT_EQ(store().queryHeadLineOtherLimitOffset(2002, 2002, 10, 0).size(), 2u);
    EXPECT_EQ(store().queryRecentContactIsExistUmcidType(2002, 1001, 113).at(0).newmsgcount, 2);
    EXPECT_EQ(sentXml(),
              (Events{receipt, "<message type=\"expansion3\"><body>H3</body><to>1001</to></message>", receipt}));
    EXPECT_EQ(rec.events(), (Events{"ReceiveHeadlineMsg"}));
}

// A one-to-one message with a body is kept, whatever client wrote it: under the id of its
// subject ("name/id"), else its stanza's id, else an id made of its sender, send time and
// text, which the same message kept by the server and sent again makes again. A chat state
// has no body: no message, no answer, no line.
TEST_F(IncomingStanzaTest, AOneToOneMessageWithABodyIsKeptUnderTheIdItNames) {
    auto chat = [](const std::string& attributes, const std::string& inside) {
        return "<message type='chat' from='2002@campus.test/pc' to='1001@campus.test'" + attributes + ">" + inside +
               "</message>";
    };
    auto receipt = [](const std::string& id) {
        return "<message type=\"expansion3\"><body>" + id + "</body><to>1001</to></message>";
    };
    struct Case {
        const char* what;
        std::string xml;
        std::string id;
        std::string name;
    } cases[] = {
        {"the protocol's subject, under its id", chat(" id='P1'", "<subject>王五/P1</subject><body>a</body>"), "P1",
         "王五"},
        {"no subject: the stanza's id", chat(" id='S1'", "<body>b</body>"), "S1", "陌生人"},
        {"a subject naming no id", chat(" id='S2'", "<subject>王五/</subject><body>c</body>"), "S2", "陌生人"},
        {"a subject that is a topic", chat(" id='S3'", "<subject>周末</subject><body>d</body>"), "S3", "陌生人"},
        // A standard client's topic holding "/": no name and no id, under a stanza id of its own.
        {"a topic holding a slash", chat(" id='S4'", "<subject>Re: 1/2</subject><body>e</body>"), "S4", "陌生人"},
        {"the same topic again", chat(" id='S5'", "<subject>Re: 1/2</subject><body>f</body>"), "S5", "陌生人"},
        {"a topic ending in the id of another", chat(" id='S6'", "<subject>王五/P1</subject><body>g</body>"), "S6",
         "陌生人"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stream().clearSent();
        deliver(c.xml);
        const auto rows = store().queryHeadLineByMsgID(c.id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].username, c.name);
        EXPECT_EQ(sentXml(), Events{receipt(c.id)});
    }

    // No id at all: each that came as it was written (no delay stamp) is a message of its
    // own, alike or not, each answered under its id.
    const std::string created = "<createDate>2026-03-01 10:00:00</createDate>";
    const std::string noId = chat("", "<body>没有编号</body>" + created);
    stream().clearSent();
    deliver(noId);
    deliver(noId);
    deliver(chat(" id=''", "<body>没有编号</body>" + created));
    deliver(chat("", "<body>另一条</body>" + created));
    deliver(chat("", "<body>没有编号</body><createDate>2026-03-01 10:00:01</createDate>"));
    deliver(chat("", "<body>没有编号</body>"));
    const auto live = sentXml();
    ASSERT_EQ(live.size(), 6u);
    EXPECT_EQ(std::set<std::string>(live.begin(), live.end()).size(), 6u);

    // Kept by the server and sent again at the next login, with its delay stamp: the same
    // message, known again, also after the device's zone changed (a trip, or daylight
    // saving) and whichever of the copies alike it is.
    const std::string delay = "<delay xmlns='urn:xmpp:delay' stamp='2026-03-01T02:00:00Z'/>";
    const std::string stamped = chat("", "<body>有时间戳</body>" + delay);
    stream().clearSent();
    deliver(stamped);
    const auto first = sentXml();
    ASSERT_EQ(first.size(), 1u);
    online();
    clock->setTimeZone("America/New_York");
    deliver(stamped);
    deliver(chat("", "<body>没有编号</body>" + created + delay));
    deliver(chat("", "<body>没有编号</body>" + created + delay));
    clock->setTimeZone("Asia/Shanghai");
    const auto again = sentXml();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[1], live[0]);
    EXPECT_EQ(again[2], live[1]);

    const auto rows = store().queryHeadLineOtherLimitOffset(2002, 2002, 20, 0);
    ASSERT_EQ(rows.size(), std::size(cases) + 7);
    std::set<std::string> ids;
    for (const auto& row : rows) ids.insert(row.msgid.value_or(""));
    EXPECT_EQ(ids.size(), rows.size());
    EXPECT_FALSE(ids.contains(""));

    fnd::LogCapture log;
    stream().clearSent();
    rec.clear();
    deliver(chat(" id='C1'", "<composing xmlns='http://jabber.org/protocol/chatstates'/>"));
    deliver(chat("", "<active xmlns='http://jabber.org/protocol/chatstates'/>"));
    deliver(chat(" id='C2'", "<subject>王五/C3</subject><paused xmlns='http://jabber.org/protocol/chatstates'/>"));
    EXPECT_EQ(store().queryHeadLineOtherLimitOffset(2002, 2002, 20, 0).size(), rows.size());
    EXPECT_TRUE(sentXml().empty());
    EXPECT_TRUE(rec.events().empty());
    EXPECT_FALSE(log.contains("dropped")) << log.joined();
}

// Without a stanza id a subject is a topic, whatever it holds: "Re: 3/4" names no one and no
// message "4", so topics ending in the same "/4", live and in an offline batch, are each a
// message of the stranger's, and the protocol's own message "4" after them is still new.
TEST_F(IncomingStanzaTest, ASubjectWithoutAStanzaIdIsATopicAndLosesNoMessage) {
    auto chat = [](const std::string& attributes, const std::string& subject, const std::string& body) {
        return "<message type='chat' from='2002@campus.test/pc' to='1001@campus.test'" + attributes + "><subject>" +
               subject + "</subject><body>" + body + "</body></message>";
    };
    deliver(chat("", "Re: 3/4", "第一条"));
    deliver(chat("", "Re: 3/4", "第二条"));
    deliver(chat(" id=''", "作业/4", "第三条"));
    fnd::ValueList items;
    for (const char* body : {"第四条", "第五条", "第六条"})
        items.push_back(Value(fnd::ValueMap{{"stanza", Value(chat("", "周报/4", body))}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(std::move(items)))));
    XMPPXmlManager::receiveOfflineMessage2(batch);
    deliver(chat(" id='4'", "王五/4", "协议的"));
    drain();

    std::map<std::string, HeadLineXMPP> byText;
    for (const auto& row : store().queryHeadLineOtherLimitOffset(2002, 2002, 20, 0))
        byText[row.content.value_or("")] = row;
    ASSERT_EQ(byText.size(), 7u);
    std::set<std::string> ids;
    for (const char* body : {"第一条", "第二条", "第三条", "第四条", "第五条", "第六条"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(byText[body].username, "陌生人");
        EXPECT_NE(byText[body].msgid, "4");
        ids.insert(byText[body].msgid.value_or(""));
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(byText["协议的"].msgid, "4");
    EXPECT_EQ(byText["协议的"].username, "王五");
    const std::string receiptOf4 = "<message type=\"expansion3\"><body>4</body><to>1001</to></message>";
    const auto sent = sentXml();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), receiptOf4), 1);
    EXPECT_EQ(sent.size(), 7u);
}

// A message without an id is kept once for every time it was written. Messages alike in one
// delivery (one stream's, one batch's) are each a message, live, kept by the server (a
// delay stamp) or in a batch, each answered under an id of its own. One the server kept and
// sends again at a later login (its stamp, the same createDate, the same batch) is known
// again and answered again under the same id, also a message written live and sent again
// after a crash; the subject tells two with the same words apart.
TEST_F(IncomingStanzaTest, AMessageWithoutAnIdIsKeptOnceForEveryTimeItWasWritten) {
    const std::string stamp = "<delay xmlns='urn:xmpp:delay' stamp='2026-03-01T02:00:00Z'/>";
    const std::string created = "<createDate>2026-03-01 10:00:00</createDate>";
    struct Delivery {
        std::vector<std::string> inside;  // of each message, the body added after
        bool batched = false;
    };
    struct Case {
        const char* what;
        std::vector<Delivery> deliveries;  // each on a stream of its own
        std::size_t rows;
    } cases[] = {
        {"three alike naming no time, live", {{{"", "", ""}}}, 3},
        {"three alike naming no time, in one batch", {{{"", "", ""}, true}}, 3},
        {"three alike of one createDate, live", {{{created, created, created}}}, 3},
        {"three alike of one createDate and stamp, kept while away",
         {{{created + stamp, created + stamp, created + stamp}}},
         3},
        {"three alike of one stamp, in one batch", {{{stamp, stamp, stamp}, true}}, 3},
        {"two subjects of one stamp, live",
         {{{"<subject>Re: A</subject>" + stamp, "<subject>Re: B</subject>" + stamp}}},
         2},
        {"two subjects of one createDate, in one batch",
         {{{"<subject>Re: A</subject>" + created, "<subject>Re: B</subject>" + created}, true}},
         2},
        {"sent again with its stamp at the next login", {{{stamp}}, {{stamp}}}, 1},
        {"one batch sent again at the next login", {{{stamp, stamp, stamp}, true}, {{stamp, stamp, stamp}, true}}, 3},
        {"written live, sent again with its stamp after a crash", {{{created}}, {{created + stamp}}}, 1},
        {"three written live, the last two sent again after a crash",
         {{{created, created, created}}, {{created + stamp, created + stamp}}},
         3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string words = "第" + std::to_string(++n) + "句";
        std::vector<std::string> answered;
        std::size_t messages = 0;
        for (const Delivery& d : c.deliveries) {
            online();
            std::vector<std::string> stanzas;
            for (const std::string& inside : d.inside)
                stanzas.push_back("<message type='chat' from='2002@campus.test/pc' to='1001@campus.test'>" + inside +
                                  "<body>" + words + "</body></message>");
            messages += stanzas.size();
            if (d.batched) {
                fnd::ValueList items;
                for (const std::string& stanza : stanzas)
                    items.push_back(Value(fnd::ValueMap{{"stanza", Value(stanza)}}));
                xmpp::Element batch("message");
                batch.setAttribute("type", "expansion5");
                batch.setAttribute("from", "campus.test");
                batch.addChild(xmpp::Element("body", fnd::toJson(Value(std::move(items)))));
                ASSERT_TRUE(stream().receiveXml(batch.xml()));
                drain();
            } else {
                for (const std::string& stanza : stanzas) deliver(stanza);
            }
            for (const auto& receipt : stream().sentMessages())
                answered.push_back(receipt.childText("body").value_or(""));
        }
        std::set<std::string> stored;
        for (const auto& row : store().queryHeadLineOtherLimitOffset(2002, 2002, 100, 0))
            if (row.content == words) stored.insert(row.msgid.value_or(""));
        EXPECT_EQ(stored.size(), c.rows);
        EXPECT_EQ(answered.size(), messages);
        EXPECT_EQ(std::set<std::string>(answered.begin(), answered.end()), stored);
    }
}

// A standard client's one-to-one message is "normal" or has no type: in an offline batch
// and in a history answer it is kept as "chat" is, and answered.
TEST_F(IncomingStanzaTest, AOneToOneMessageOfTypeNormalOrNoneIsKeptInABatchToo) {
    auto batch = [](const char* type, const std::vector<std::string>& stanzas) {
        fnd::ValueList items;
        for (const std::string& stanza : stanzas) items.push_back(Value(fnd::ValueMap{{"stanza", Value(stanza)}}));
        xmpp::Element m("message");
        m.setAttribute("type", type);
        m.addChild(xmpp::Element("body", fnd::toJson(Value(std::move(items)))));
        return m;
    };
    auto message = [](const std::string& type, const std::string& id) {
        return "<message" + type + " from='2002@campus.test/pc' to='1001@campus.test' id='" + id + "'><body>" + id +
               "</body></message>";
    };
    XMPPXmlManager::receiveOfflineMessage2(batch("expansion5", {message(" type='normal'", "B1"), message("", "B2")}));
    XMPPXmlManager::receiveOfflineMessage(batch("expansion7", {message(" type='normal'", "B3"), message("", "B4")}));
    drain();
    std::vector<std::string> stored;
    for (const auto& row : store().queryHeadLineOtherLimitOffset(2002, 2002, 10, 0)) stored.push_back(*row.msgid);
    EXPECT_EQ(stored, (Events{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(sentXml().size(), 4u);
}

// When a one-to-one message was sent: its createDate when it is exactly "yyyy-MM-dd
// HH:mm:ss", else its delay stamp (the current form or the legacy one, in UTC, any offset,
// fractions of a second), written in the device's time; else its arrival. What is stored
// is always of that exact form.
TEST_F(IncomingStanzaTest, AOneToOneMessageKeepsTheTimeItSaysItWasSent) {
    const std::string delay = "<delay xmlns='urn:xmpp:delay' stamp='2026-12-01T08:30:00Z'/>";
    struct Case {
        const char* what;
        std::string inside;
        std::string sendtime;
    } cases[] = {
        {"a createDate before a delay stamp", "<createDate>2026-01-05 09:30:00</createDate>" + delay,
         "2026-01-05 09:30:00"},
        {"an empty createDate", "<createDate/>" + delay, "2026-12-01 16:30:00"},
        {"a createDate that is no time", "<createDate>not a date</createDate>" + delay, "2026-12-01 16:30:00"},
        {"a createDate that is no time alone", "<createDate>not a date</createDate>", "2026-03-02 08:00:00"},
        // Only the exact form is taken: two digits a field, nothing around them, a day that is.
        {"a createDate of a one-digit hour", "<createDate>2026-01-05 9:30:00</createDate>" + delay,
         "2026-12-01 16:30:00"},
        {"a createDate after a space", "<createDate> 2026-01-05 09:30:00</createDate>" + delay, "2026-12-01 16:30:00"},
        {"a createDate before a space", "<createDate>2026-01-05 09:30:00 </createDate>" + delay, "2026-12-01 16:30:00"},
        {"a createDate of a day that is none", "<createDate>2026-02-30 09:30:00</createDate>" + delay,
         "2026-12-01 16:30:00"},
        {"a createDate of a one-digit day alone", "<createDate>2026-01-5 09:30:00</createDate>", "2026-03-02 08:00:00"},
        {"an offset and fractions", "<delay xmlns='urn:xmpp:delay' stamp='2026-12-01T08:30:00.125-05:00'/>",
         "2026-12-01 21:30:00"},
        {"the legacy stamp", "<x xmlns='jabber:x:delay' stamp='20261201T08:30:00'/>", "2026-12-01 16:30:00"},
        {"a stamp that is no time", "<delay xmlns='urn:xmpp:delay' stamp='yesterday'/>", "2026-03-02 08:00:00"},
        {"nothing", "", "2026-03-02 08:00:00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "T" + std::to_string(++n);
        deliver("<message type='chat' from='2002@campus.test/pc' to='1001@campus.test' id='" + id + "'><body>" +
                c.what + "</body>" + c.inside + "</message>");
        const auto rows = store().queryHeadLineByMsgID(id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].sendtime, c.sendtime);
        std::string digits = c.sendtime;
        std::erase_if(digits, [](char d) { return d < '0' || d > '9'; });
        EXPECT_EQ(rows[0].timeOrder, std::stod(digits));
    }
}

// A createDate is a wall time, read the same in every zone: one that the device's zone skips
// (New York's hour of spring forward) or has twice (its hour of fall back) is taken as
// written and sorted by its digits; one that the sort key cannot hold (the year 9999) is no
// time, as a malformed one is. Delivered again after a change of zone, a message without
// an id is known by the same id.
TEST_F(IncomingStanzaTest, ACreateDateIsReadTheSameInEveryZone) {
    struct Case {
        const char* what;
        std::string created;
        std::string stored;
    } cases[] = {
        {"an hour New York skips", "2026-03-08 02:30:00", "2026-03-08 02:30:00"},
        {"an hour New York has twice", "2026-11-01 01:30:00", "2026-11-01 01:30:00"},
        {"a year the sort key cannot hold", "9999-12-31 23:59:59", "2026-03-01 19:00:00"},  // the arrival, there
        {"a day before its span", "1000-01-01 00:00:00", "2026-03-01 19:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = "<message type='chat' from='2002@campus.test/r' to='1001@campus.test'><body>" +
                                    std::string(c.what) + "</body><createDate>" + c.created + "</createDate></message>";
        // Written live, then sent again with its stamp at two later logins.
        stream().clearSent();
        std::vector<std::string> receipts;
        for (const char* zone : {"America/New_York", "Asia/Shanghai", "Europe/London"}) {
            std::string again = message;
            if (!receipts.empty()) {
                online();
                again.insert(again.rfind("</message>"), "<delay xmlns='urn:xmpp:delay' stamp='2026-03-01T02:00:00Z'/>");
            }
            clock->setTimeZone(zone);
            deliver(again);
            for (const std::string& receipt : sentXml()) receipts.push_back(receipt);
        }
        clock->setTimeZone("Asia/Shanghai");
        ASSERT_EQ(receipts.size(), 3u);
        EXPECT_EQ(receipts[1], receipts[0]);
        EXPECT_EQ(receipts[2], receipts[0]);
        std::vector<HeadLineXMPP> rows;
        for (const auto& row : store().queryHeadLineOtherLimitOffset(2002, 2002, 20, 0))
            if (row.content == c.what) rows.push_back(row);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].sendtime, c.stored);
        std::string digits = c.stored;
        std::erase_if(digits, [](char d) { return d < '0' || d > '9'; });
        EXPECT_EQ(rows[0].timeOrder, std::stod(digits));
    }
}

// Receipts go only for what was stored: a one-to-one message or a school notice that the
// store refuses (closed, its tables gone) is not answered, so the server keeps it and sends
// it again; once the store takes it, it is stored and answered.
TEST_F(IncomingStanzaTest, WhatTheStoreRefusesIsNotAnswered) {
    const std::string chat =
        "<message type='chat' id='R1' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/R1</subject>"
        "<body>你好</body></message>";
    const std::string notice = "<message type='webchat' from='campus.test'><body>{\"conid\":31}</body></message>";
    struct Case {
        const char* what;
        std::function<void(DBManager&)> refuse;
    } cases[] = {
        {"the store closed", [](DBManager& db) { db.close(); }},
        {"its tables gone",
         [](DBManager& db) {
             db.dropTable("T_HEADLINE_MSG");
             db.dropTable("T_SCHOOL_NOTIFY");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBManager::resetSharedInstanceForTesting();
        c.refuse(store());
        stream().clearSent();
        rec.clear();
        deliver(chat);
        deliver(notice);
        EXPECT_TRUE(sentXml().empty());
        EXPECT_TRUE(rec.events().empty());

        DBManager::resetSharedInstanceForTesting();
        deliver(chat);
        deliver(notice);
        EXPECT_EQ(store().queryHeadLineByMsgID("R1").size(), 1u);
        EXPECT_EQ(store().querySchoolNotify(1001).size(), 1u);
        EXPECT_EQ(sentXml(), (Events{"<message type=\"expansion3\"><body>R1</body><to>1001</to></message>",
                                     "<message type=\"webreply\"><body>31</body></message>"}));
    }
}

TEST_F(IncomingStanzaTest, ReceiptConfirmsTheOwnMessage) {
    ownHeadline("H7", "2026-03-02 07:59:58");
    // Another client chose the same id for a classmate's message: it stays his.
    HeadLineXMPP theirs;
    theirs.umcid = 1001;
    theirs.umcidsender = 3003;
    theirs.msgid = "H7";
    theirs.sendtime = "2026-03-02 07:00:00";
    theirs.content = "his";
    theirs.headLineState = 0;
    theirs.sendOrReceive = 0;
    theirs.timeOrder = XMPPXmlManager::timeOrderOf(*theirs.sendtime);
    store().insertHeadLineMsgTable(theirs);
    XMPPXmlManager::receiveHeadlineReceipt(parse("<message type='expansion3'><body>H7</body></message>"));
    XMPPXmlManager::receiveHeadlineReceipt(parse("<message type='expansion3'><body>unknown</body></message>"));
    drain();
    auto rows = store().queryHeadLineByMsgID("H7");
    ASSERT_EQ(rows.size(), 2u);
    std::ranges::sort(rows, {}, &HeadLineXMPP::umcidsender);
    EXPECT_EQ(rows[0].headLineState, 1);
    EXPECT_EQ(rows[0].sendtime, "2026-03-02 08:00:00");
    EXPECT_EQ(rows[1].sendOrReceive, 0);
    EXPECT_EQ(rows[1].headLineState, 0);
    EXPECT_EQ(rows[1].sendtime, "2026-03-02 07:00:00");
    EXPECT_EQ(rec.events(), (Events{"ReceiveGroupNormal", "ReceiveGroupNormal"}));
}

TEST_F(IncomingStanzaTest, GroupMessagesOwnEchoesDuplicatesAndNewGroups) {
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("G1", "王五/G1", "2002", "501")));
    EXPECT_EQ(sentXml(), Events{"<message type=\"expansion6\"/>"});  // unknown group: ask for the list
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("G1", "王五/G1", "2002", "501")));  // duplicate
    clock->advance(1);  // the conversation row takes only newer texts
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("G2", "王五/G2", "2002", "502", "second")));
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("G3", "a/b/G3", "2002", "503")));  // three parts
    XMPPXmlManager::receiveGroupMsg(
        parse("<message type='groupchat' id='G4' "
              "from='12@group.campus.test/王五/2002'><subject>王五/G4</subject></message>"));
    drain();

    auto rows = store().queryGroupMessage(12);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].dataid, "501");
    EXPECT_EQ(rows[0].msgid, "G1");
    EXPECT_EQ(rows[0].senderid, 2002);
    EXPECT_EQ(rows[0].sendOrReceive, 0);
    const auto recent = store().queryRecentContactIsExistUmcidType(12, 1001, 112);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].name, "新群组,请刷新群组");
    EXPECT_EQ(recent[0].content, "王五 : second");
    EXPECT_EQ(recent[0].newmsgcount, 2);  // the first made the entry and counts

    // The own message comes back: its provisional dataid becomes the server's number.
    ownGroupMessage("OWN-1", "2026-03-02 07:59:59");
    rec.clear();
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("OWN-1", "李雷/OWN-1", "1001", "504")));
    drain();
    auto own = store().queryGroupMessageBydataId("504");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].msgid, "OWN-1");
    EXPECT_EQ(own[0].groupMsgState, 1);
    EXPECT_EQ(rec.events(), Events{"ReceiveGroupNormal"});
    // ...and again: dropped as a duplicate sequence number.
    XMPPXmlManager::receiveGroupMsg(parse(groupMessage("OWN-1", "李雷/OWN-1", "1001", "504")));
    EXPECT_EQ(store().queryGroupMessage(12).size(), 3u);
}

TEST_F(IncomingStanzaTest, EachGroupIsNumberedOnItsOwn) {
    auto message = [](int group, const std::string& id, const std::string& seq, const std::string& body) {
        return "<message type='groupchat' id='" + id + "' from='" + std::to_string(group) +
               "@group.campus.test/王五/2002/" + seq + "'><subject>王五/" + id + "</subject><body>" + body +
               "</body></message>";
    };
    deliver(message(12, "a1", "501", "twelve"));
    deliver(message(12, "a2", "777", "twelve again"));
    deliver(message(13, "b1", "501", "thirteen"));  // the same number in another group
    // A member whose message id is a number another group gave: no own echo here.
    deliver(message(13, "777", "502", "numbered id"));
    ASSERT_EQ(store().queryGroupMessageByGroupidDataid(12, "501").size(), 1u);
    ASSERT_EQ(store().queryGroupMessageByGroupidDataid(13, "501").size(), 1u);
    EXPECT_EQ(store().queryGroupMessageByGroupidDataid(13, "501")[0].content, "thirteen");
    ASSERT_EQ(store().queryGroupMessageByGroupidDataid(13, "502").size(), 1u);
    EXPECT_EQ(store().queryGroupMessageByGroupidDataid(13, "502")[0].msgid, "777");
    // Within a group the number still tells a duplicate.
    deliver(message(13, "b1", "501", "thirteen"));
    EXPECT_EQ(store().queryGroupMessage(13).size(), 2u);
}

// Dates far outside what the clock holds (the fuzzer's finds) are held to its ends: a group
// message delayed since the year 1, and the age of an own message stamped the year 1,
// which the unsent check takes as failed.
TEST_F(IncomingStanzaTest, FarDatesAreHeldToTheClocksEnds) {
    deliver(
        "<message type='groupchat' id='G9' from='12@group.campus.test/王五/2002/509'><subject>王五/G9</subject>"
        "<body>y</body><delay xmlns='urn:xmpp:delay' stamp='0001-01-01T00:00:00Z'/></message>");
    const auto group = store().queryGroupMessageBydataId("509");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].sendtime, "1678-06-18 20:32:23");  // Shanghai's local mean time then

    ownGroupMessage("OWN-9", "0001-01-01 00:00:00");
    XMPPXmlManager::checkSendMessageState();
    drain();
    EXPECT_EQ(store().queryGroupMessageBydataId("OWN-9")[0].groupMsgState, 2);
}

TEST_F(IncomingStanzaTest, GroupListReplacesTheGroupsOnlyWhenItIsAList) {
    auto list = [](const std::string& body) {
        return parse("<message type='expansion6'><body>" + body + "</body></message>");
    };
    XMPPXmlManager::receiveGroupList(
        list("[{\"roomId\":\"12\",\"roomName\":\"软件1班\",\"username\":\"小李\",\"btype\":1},"
             "{\"roomId\":13,\"roomName\":\"软件2班\",\"btype\":\"2\"}, 5]"));
    EXPECT_EQ(store().queryGroup(1001).size(), 2u);
    auto recent = store().queryRecentContactIsExistUmcidType(12, 1001, 112);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].name, "软件1班");
    EXPECT_EQ(recent[0].mynickname, "小李");

    drain();
    EXPECT_EQ(rec.events(), Events{"GetGroupListOver"});

    // Not a list: the groups stay, and the screens waiting for the list hear of it.
    for (const char* bad : {"{\"roomId\":1}", "not json", ""}) {
        rec.clear();
        XMPPXmlManager::receiveGroupList(list(bad));
        drain();
        EXPECT_EQ(store().queryGroup(1001).size(), 2u) << bad;
        EXPECT_EQ(rec.events(), Events{"GetGroupListOver"}) << bad;
    }
    rec.clear();
    // A group gone from the list leaves the conversation list too.
    XMPPXmlManager::receiveGroupList(list("[{\"roomId\":13,\"roomName\":\"软件2班\"}]"));
    EXPECT_EQ(store().queryGroup(1001).size(), 1u);
    EXPECT_TRUE(store().queryRecentContactIsExistUmcidType(12, 1001, 112).empty());
    EXPECT_EQ(store().queryRecentContactIsExistUmcidType(13, 1001, 112).size(), 1u);
    // An empty list clears them.
    XMPPXmlManager::receiveGroupList(list("[]"));
    EXPECT_TRUE(store().queryGroup(1001).empty());
    EXPECT_TRUE(store().queryRecentContactIsExistUmcidType(13, 1001, 112).empty());
    drain();
    EXPECT_EQ(rec.events(), (Events{"GetGroupListOver", "GetGroupListOver"}));
}

// Each handler's store steps go in as one: a crash leaves the store as it was before the
// stanza or as it is after, never half a group list or a message without its entry.
TEST_F(IncomingStanzaTest, EachStanzaChangesTheStoreAllAtOnce) {
    XMPPXmlManager::receiveGroupList(
        parse("<message type='expansion6'><body>[{\"roomId\":12,\"roomName\":\"a\"},{\"roomId\":13,\"roomName\":\"b\"}]"
              "</body></message>"));
    XMPPXmlManager::receiveGroupMember(parse(
        "<iq type='result' from='12@group.campus.test' id='m'><query xmlns='http://jabber.org/protocol/muc#admin'>"
        "<item jid='2002@campus.test' nick='王五'/><item jid='3003@campus.test' nick='赵六'/></query></iq>"));
    drain();

    const std::string groups =
        "SELECT (SELECT group_concat(groupid) FROM (SELECT groupid FROM T_GROUP ORDER BY 1))"
        " || '|' || (SELECT group_concat(toumcid) FROM (SELECT toumcid FROM"
        " T_RECENT_CONTACT WHERE type = 112 ORDER BY 1))";
    const std::string headline =
        "SELECT (SELECT count(*) FROM T_HEADLINE_MSG) || ',' || (SELECT count(*) FROM"
        " T_HEADLINE_NEW) || ',' || (SELECT count(*) FROM T_RECENT_CONTACT WHERE type = 113)";
    const std::string group =
        "SELECT (SELECT count(*) FROM T_GROUP_MSG) || ',' || (SELECT count(*) FROM"
        " T_GROUPMSG_NEW) || ',' || (SELECT count(*) FROM T_RECENT_CONTACT WHERE"
        " toumcid = 12 AND type = 112)";
    const std::string members =
        "SELECT group_concat(umcid) FROM (SELECT umcid FROM T_PERSON WHERE groupid = 12"
        " ORDER BY 1)";
    struct Case {
        const char* what;
        std::string query;
        std::function<void()> action;
        std::set<std::string> states;  // before and after
    } cases[] = {
        {"group list",
         groups,
         [] {
             XMPPXmlManager::receiveGroupList(
                 parse("<message type='expansion6'><body>[{\"roomId\":13,\"roomName\":"
                       "\"b\"},{\"roomId\":14,\"roomName\":\"c\"}]</body></message>"));
         },
         {"12,13|12,13", "13,14|13,14"}},
        {"one-to-one message",
         headline,
         [] {
             XMPPXmlManager::receiveHeadlineMsg(
                 parse("<message type='chat' id='H1' from='2002@campus.test' to='1001@campus.test'>"
                       "<subject>王五/H1</subject><body>a</body></message>"));
         },
         {"0,0,0", "1,1,1"}},
        {"group message",
         group,
         [] { XMPPXmlManager::receiveGroupMsg(parse(groupMessage("G1", "王五/G1", "2002", "501"))); },
         {"0,0,0", "1,1,1"}},
        {"member list",
         members,
         [] {
             XMPPXmlManager::receiveGroupMember(
                 parse("<iq type='result' from='12@group.campus.test' id='n'><query "
                       "xmlns='http://jabber.org/protocol/muc#admin'><item jid='4004@campus.test' nick='钱七'/>"
                       "<item jid='5005@campus.test' nick='孙八'/></query></iq>"));
         },
         {"2002,3003", "4004,5005"}},
    };
    for (const Case& c : cases) EXPECT_EQ(statesSeenOutside(store(), c.query, c.action), c.states) << c.what;
}

TEST_F(IncomingStanzaTest, MemberListOnlyFromARoomsResult) {
    const std::string query =
        "<query xmlns='http://jabber.org/protocol/muc#admin'>"
        "<item affiliation='member' jid='2002@campus.test' nick='王五'/>"
        "<item affiliation='member' jid='1001@campus.test' nick='李雷'/>"
        "<item affiliation='member' jid='3003@campus.test/x' nick='赵六'/></query>";
    // Not a result, not from a room, a stranger's server: nothing.
    for (const std::string& head : {std::string("<iq type='error' from='12@group.campus.test' id='a'>"),
                                    std::string("<iq type='result' from='12@campus.test' id='a'>"),
                                    std::string("<iq type='result' from='group.campus.test' id='a'>"),
                                    std::string("<iq type='set' from='12@group.campus.test' id='a'>"),
                                    std::string("<iq type='result' from='12@group.evil.example' id='a'>")}) {
        XMPPXmlManager::receiveGroupMember(parse(head + query + "</iq>"));
    }
    drain();
    EXPECT_TRUE(store().queryGroupMember(12).empty());
    EXPECT_TRUE(rec.events().empty());

    XMPPXmlManager::receiveGroupMember(
        parse("<iq type='result' from='12@group.campus.test' id='a'>" + query + "</iq>"));
    drain();
    const auto members = store().queryGroupMember(12);
    ASSERT_EQ(members.size(), 2u);  // not the user
    EXPECT_EQ(rec.events(), Events{"GetGroupMemberOver"});
    EXPECT_FALSE(rec.sawOffMain());

    // An item without jid first: the old members go, nothing is posted.
    rec.clear();
    XMPPXmlManager::receiveGroupMember(parse(
        "<iq type='result' from='12@group.campus.test' id='b'><query xmlns='http://jabber.org/protocol/muc#admin'>"
        "<item nick='无名'/><item jid='2002@campus.test' nick='王五'/></query></iq>"));
    drain();
    EXPECT_TRUE(store().queryGroupMember(12).empty());
    EXPECT_TRUE(rec.events().empty());
}

TEST_F(IncomingStanzaTest, OfflineAndHistoryBatchesSkipWhatDoesNotParse) {
    auto item = [](const std::string& xml) { return fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(xml)}}); };
    fnd::ValueList items = {
        item("<message type='chat' id='H1' from='2002@campus.test' to='1001@campus.test'><subject>王五/H1</subject>"
             "<body>a</body></message>"),
        item("<message type='chat'><unclosed>"),
        fnd::Value(42),
        item("<message type='expansion4' id='G1' from='12@group.campus.test/王五/2002/601'><subject>王五/G1</subject>"
             "<body>b</body></message>"),
        item("<message type='webchat'><body>{\"conid\":5}</body></message>"),
        item("<message type='expansion9'><body>x</body></message>"),
        // a group message without an id is dropped, as the live dispatch drops it
        item("<message type='groupchat' from='12@group.campus.test/王五/2002/603'><subject>王五/G3</subject>"
             "<body>d</body></message>"),
        item("<message type='groupchat' id='G5' from='12@group.campus.test/王五/2002/605'><subject>王五/G5</subject>"
             "<body>e</body></message>"),
    };
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    XMPPXmlManager::receiveOfflineMessage2(batch);
    XMPPXmlManager::receiveOfflineMessage2(parse("<message type='expansion5'><body>{}</body></message>"));
    XMPPXmlManager::receiveOfflineMessage2(parse("<message type='expansion5'/>"));
    drain();
    EXPECT_EQ(store().queryHeadLineByMsgID("H1").size(), 1u);
    EXPECT_EQ(store().queryGroupMessageBydataId("601").size(), 1u);
    EXPECT_TRUE(store().queryGroupMessageBydataId("603").empty());
    EXPECT_EQ(store().queryGroupMessageBydataId("605").size(), 1u);
    EXPECT_EQ(store().querySchoolNotify(1001).size(), 1u);
    // What the batch's messages announce comes once, at its end.
    EXPECT_EQ(rec.events(), (Events{"ReceiveHeadlineMsg", "ReceiveGroupMsg", "ReceiveSchoolNotify", "sound:newmail.wav",
                                    "expansion7Message"}));

    rec.clear();
    batch.setAttribute("type", "expansion7");
    batch.children()[0].setText(fnd::toJson(fnd::Value(fnd::ValueList{
        item("<message type='groupchat' id='G2' from='12@group.campus.test/王五/2002/602'><subject>王五/G2</subject>"
             "<body>c</body></message>"),
        item("<message type='webchat'><body>{\"conid\":6}</body></message>"),
    })));
    XMPPXmlManager::receiveOfflineMessage(batch);
    XMPPXmlManager::receiveOfflineMessage(parse("<message type='expansion7'><body>nope</body></message>"));
    drain();
    EXPECT_EQ(store().queryGroupMessageBydataId("602").size(), 1u);
    EXPECT_EQ(store().querySchoolNotify(1001).size(), 1u);
    EXPECT_EQ(rec.events(), (Events{"ReceiveGroupMsg", "expansion7Message"}));
}

// The server's JSON may hold half an emoji (the escape of a lone surrogate, as a server
// writes one it cut): in a notice, the group list and each item of a batch it reads as
// U+FFFD, and nothing else of the body is lost. A body that cannot be read at all is said in
// a line naming its kind and sender (inside a batch, counted in the batch's line), and is
// done with as dropped: the same body would come again at every login.
TEST_F(IncomingStanzaTest, HalfAnEmojiInTheServersJsonLosesNothingAndAnUnreadableBodyIsSaid) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const auto chat = [](const std::string& id, const std::string& body) {
        return "<message type='chat' id='" + id + "' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/" +
               id + "</subject><body>" + body + "</body></message>";
    };
    // A batch's JSON as a server writes it, "<half>" standing for the escape "\ud800".
    const auto items = [](const std::vector<std::string>& stanzas) {
        std::string json;
        for (const std::string& stanza : stanzas)
            json += (json.empty() ? "[" : ",") + std::string("{\"stanza\":") + fnd::toJson(Value(stanza)) + "}";
        return json + "]";
    };
    const auto deliverBody = [&](const std::string& type, std::string body) {
        for (std::size_t at; (at = body.find("<half>")) != std::string::npos;) body.replace(at, 6, "\\ud800");
        xmpp::Element message("message");
        message.setAttribute("type", type);
        message.setAttribute("from", "campus.test");
        message.addChild(xmpp::Element("body", body));
        stream().receive(message);
        drain();
    };
    const auto content = [&](const std::string& id) {
        const auto rows = store().queryHeadLineByMsgID(id);
        return rows.size() == 1 ? rows[0].content.value_or("") : "(" + std::to_string(rows.size()) + " rows)";
    };
    fnd::LogCapture log;
    deliverBody("webchat", R"({"conid":77,"spno":"1","title":"期末<half>安排"})");
    deliverBody("expansion6", R"([{"roomId":31,"roomName":"软件<half>","btype":1}])");
    std::vector<std::string> offline;
    for (int i = 1; i <= 8; ++i) offline.push_back(chat("H" + std::to_string(i), "第" + std::to_string(i) + "条"));
    offline.insert(offline.begin() + 4, chat("H9", "半个<half>表情"));
    deliverBody("expansion5", items(offline));
    deliverBody("expansion7", items({chat("H10", "<half>")}));

    ASSERT_EQ(store().querySchoolNotify(1001).size(), 1u);
    EXPECT_EQ(store().querySchoolNotify(1001)[0].title, "期末" + r + "安排");
    const auto groups = store().queryGroup(1001);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].groupname, "软件" + r);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(content("H" + std::to_string(i)), "第" + std::to_string(i) + "条") << i;
    EXPECT_EQ(content("H9"), "半个" + r + "表情");
    EXPECT_EQ(content("H10"), r);
    int receipts = 0;
    for (const auto& m : stream().sentMessages()) receipts += m.attributeValue("type") == "expansion3";
    EXPECT_EQ(receipts, 10);
    EXPECT_FALSE(log.contains("could not be read")) << log.joined().substr(0, 4000);
    EXPECT_FALSE(log.contains("dropped")) << log.joined().substr(0, 4000);

    struct Case {
        const char* type;
        const char* body;
        const char* line;
    };
    const Case unreadable[] = {
        {"webchat", "停课", "chat: dropped a school notice from campus.test: its body is not a JSON object"},
        {"expansion6", "[{\"roomId\":31",
         "chat: dropped the group list from campus.test: its body is not a JSON array"},
        {"expansion5", "[{\"stanza\":\"<message",
         "chat: dropped an offline batch from campus.test: its body is not a JSON array"},
        {"expansion7", "{\"stanza\":\"\"}",
         "chat: dropped a history batch from campus.test: its body is not a JSON array"},
        {"expansion5", "[{\"stanza\":\"<message type='webchat' from='campus.test'><body>[</body></message>\"}]",
         "chat: of the batch's 1 messages, 1 could not be read"},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.body);
        fnd::LogCapture said;
        deliverBody(c.type, c.body);
        EXPECT_TRUE(said.contains(c.line)) << said.joined();
    }
    EXPECT_EQ(store().querySchoolNotify(1001).size(), 1u);
    EXPECT_EQ(store().queryGroup(1001).size(), 1u);
    // Each one stored, or dropped with its line.
    EXPECT_EQ(stream().messagesDone(), std::vector<bool>(9, true));
}

// A message of a batch is held to the bounds of the stream's own stanzas before an element
// is built from it (libxml2 spends time in the square of an element's attributes): one with
// an extension of 65 attributes, one with 17 namespace declarations, one nested 70 deep are
// each counted as unreadable; those around them are stored.
TEST_F(IncomingStanzaTest, AMessageOfABatchPastTheStreamsBoundsIsNotRead) {
    const auto chat = [](const std::string& id, const std::string& inside) {
        return fnd::Value(
            fnd::ValueMap{{"stanza", fnd::Value("<message type='chat' id='" + id +
                                                "' from='2002@campus.test' to='1001@campus.test'>" + "<subject>王五/" +
                                                id + "</subject><body>a</body>" + inside + "</message>")}});
    };
    std::string wide = "<x", declared = "<x", deep;
    for (int i = 0; i < 65; ++i) wide += " a" + std::to_string(i) + "='v'";
    for (int i = 0; i < 17; ++i) declared += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
    for (int i = 0; i < 70; ++i) deep = "<d>" + deep + "</d>";
    const fnd::ValueList items = {chat("K1", ""), chat("K2", wide + "/>"), chat("K3", declared + "/>"),
                                  chat("K4", deep), chat("K5", "")};
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    fnd::LogCapture log;
    XMPPXmlManager::receiveOfflineMessage2(batch);
    drain();
    for (const char* id : {"K1", "K5"}) EXPECT_EQ(store().queryHeadLineByMsgID(id).size(), 1u) << id;
    for (const char* id : {"K2", "K3", "K4"}) EXPECT_TRUE(store().queryHeadLineByMsgID(id).empty()) << id;
    EXPECT_NE(log.joined().find("of the batch's 5 messages, 3 could not be read"), std::string::npos)
        << log.joined().substr(0, 4000);
}

// A batch of many messages is stored a step at a time, each step in one transaction with
// its receipts sent after it, and the main loop turns between steps: a timer that comes due
// meanwhile fires before the batch is done, and a message arriving meanwhile waits for the
// batch's end. The log names the batch once, not each message's store work.
TEST_F(IncomingStanzaTest, ALargeOfflineBatchIsStoredInStepsWhileTheLoopTurns) {
    constexpr std::size_t kMessages = 1000;
    fnd::ValueList items;
    for (std::size_t i = 0; i < kMessages; ++i) {
        const std::string id = "B" + std::to_string(i);
        const std::string xml = i % 2 == 0 ? "<message type='chat' id='" + id +
                                                 "' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/" +
                                                 id + "</subject><body>第" + std::to_string(i) +
                                                 "条</body><createDate>2026-03-01 10:00:00</createDate>"
                                                 "</message>"
                                           : "<message type='groupchat' id='" + id +
                                                 "' from='12@group.campus.test/王五/2002/" + std::to_string(i) +
                                                 "'><subject>王五/" + id + "</subject><body>b</body></message>";
        items.push_back(Value(fnd::ValueMap{{"stanza", Value(xml)}}));
    }
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", "campus.test");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(items))));
    auto stored = [&] {
        return store().selectFromTable("T_HEADLINE_MSG").size() + store().selectFromTable("T_GROUP_MSG").size();
    };
    auto receipts = [&] {
        std::size_t n = 0;
        for (const auto& m : stream().sentMessages()) n += m.attributeValue("type") == "expansion3";
        return n;
    };

    fnd::LogCapture log;
    std::optional<std::size_t> storedWhenTheTimerFired;
    auto timer = fnd::RunLoop::main().performAfterDelay(0.5, [&] { storedWhenTheTimerFired = stored(); });
    stream().receive(batch);
    fnd::RunLoop::main().runOnce(0);  // the batch arrives: its first steps
    const std::size_t first = stored();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, kMessages);
    EXPECT_EQ(first % XMPPXmlManager::kBatchStep, 0u);
    EXPECT_EQ(receipts(), first / 2);  // a step's receipts go once it is stored
    ASSERT_TRUE(
        stream().receiveXml("<message type='chat' id='LIVE' from='3003@campus.test/r' to='1001@campus.test'>"
                            "<subject>赵六/LIVE</subject><body>live</body></message>"));
    clock->advance(0.5);
    ASSERT_TRUE(storedWhenTheTimerFired);
    EXPECT_EQ(*storedWhenTheTimerFired, first);
    EXPECT_TRUE(store().queryHeadLineByMsgID("LIVE").empty());

    drain();
    EXPECT_EQ(stored(), kMessages + 1);
    EXPECT_EQ(receipts(), kMessages / 2 + 1);
    EXPECT_EQ(rec.events(), (Events{"ReceiveHeadlineMsg", "ReceiveGroupMsg", "sound:newmail.wav",
                                    "kXMPPMessageReceivedNotification", "ReceiveHeadlineMsg", "sound:newmail.wav"}));
    int batchLines = 0;
    for (const auto& line : log.lines()) batchLines += line.find("batch of 1000 messages") != std::string::npos;
    EXPECT_EQ(batchLines, 1);
    EXPECT_LT(log.lines().size(), 20u) << log.joined().substr(0, 2000);
}

// A batch still being stored when the student logs out stops: what is left belongs to
// nobody logged in.
TEST_F(IncomingStanzaTest, ABatchStopsWhenTheStudentLogsOut) {
    fnd::ValueList items;
// gcc 12 at -O2 takes the moved value's inlined vector member for uninitialised: a false
// -Wmaybe-uninitialized.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    for (int i = 0; i < 1000; ++i)
        items.push_back(Value(fnd::ValueMap{
            {"stanza", Value("<message type='groupchat' id='S" + std::to_string(i) +
                             "' from='12@group.campus.test/王五/2002/" + std::to_string(i) + "'><subject>王五/S" +
                             std::to_string(i) + "</subject><body>b</body></message>")}}));
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(items))));
    fnd::LogCapture log;
    stream().receive(batch);
    fnd::RunLoop::main().runOnce(0);
    const std::size_t stored = store().selectFromTable("T_GROUP_MSG").size();
    EXPECT_LT(stored, 1000u);
    facade->setUmcid(std::nullopt);
    drain();
    EXPECT_EQ(store().selectFromTable("T_GROUP_MSG").size(), stored);
    EXPECT_TRUE(log.contains("batch stopped, " + std::to_string(1000 - stored) +
                             " messages not stored: the student logged out"))
        << log.joined();
}

// The first student logs out while a batch of theirs is being stored and a message waits
// behind it, and another logs in before the batch's next step: nothing more is stored for
// the first, and the new stream works for the second, in their name.
TEST_F(IncomingStanzaTest, ABatchLeftByOneStudentWritesNothingOnceAnotherLogsIn) {
    auto chat = [](const std::string& to, const std::string& id) {
        return "<message type='chat' id='" + id + "' from='2002@campus.test/r' to='" + to +
               "@campus.test'><subject>王五/" + id + "</subject><body>" + id + "</body></message>";
    };
    fnd::ValueList items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(Value(fnd::ValueMap{{"stanza", Value(chat("1001", "B" + std::to_string(i)))}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", "campus.test");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(items))));
    stream().receive(batch);
    ASSERT_TRUE(stream().receiveXml(chat("1001", "WAITS")));
    fnd::RunLoop::main().runOnce(0);  // the batch's first step; the message waits for it
    const auto stored = [&] { return store().selectFromTable("T_HEADLINE_MSG").size(); };
    const std::size_t first = stored();
    ASSERT_GT(first, 0u);
    ASSERT_LT(first, 1000u);

    // The logout as the app runs it, then the next student's login and connect.
    facade->Logout();
    facade->setUmcid(std::nullopt);
    session->teardownStream();
    session->setUser(std::nullopt);
    facade->setUmcid(1002);
    facade->setLoginusername(std::string("韩梅梅"));
    session->setUser(facade->chatUser());
    online();  // runs what was queued: the batch's next step among it
    EXPECT_EQ(stream().connectOptions().user, "1002");
    EXPECT_EQ(stored(), first);
    EXPECT_TRUE(store().queryHeadLineByMsgID("WAITS").empty());

    deliver(chat("1002", "NEW"));
    const auto received = store().queryHeadLineByMsgID("NEW");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].umcid, 1002);
    HeadLineXMPP reply;
    reply.umcid = 2002;
    reply.msgid = "R1";
    reply.content = "好";
    XMPPXmlManager::sendHeadlineMsg(reply);
    EXPECT_EQ(sentXml(), (Events{"<message type=\"expansion3\"><body>NEW</body><to>1002</to></message>",
                                 "<message type=\"chat\" to=\"2002@campus.test\" id=\"R1\" from=\"1002@campus.test\">"
                                 "<body>好</body><subject>韩梅梅/R1</subject></message>"}));
}

// The program ends in order while a batch is being stored, a message waits for it and
// two more were read and not yet handed on: all are stored before the end, in steps
// (the store's lines held back); what the time allowed for it does not cover is logged with
// its count and stored nowhere.
TEST_F(IncomingStanzaTest, AnOrderlyEndStoresWhatWasReceivedWithinItsTime) {
    auto chat = [](const std::string& id) {
        return "<message type='chat' id='" + id + "' from='2002@campus.test/r' to='1001@campus.test'><subject>王五/" +
               id + "</subject><body>" + id + "</body></message>";
    };
    fnd::ValueList items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(Value(fnd::ValueMap{{"stanza", Value(chat("B" + std::to_string(i)))}}));
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", "campus.test");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(items))));
    stream().receive(batch);
    ASSERT_TRUE(stream().receiveXml(chat("WAITS")));
    fnd::RunLoop::main().runOnce(0);  // the batch's first steps; the next message waits for it
    const auto stored = [&] { return store().selectFromTable("T_HEADLINE_MSG").size(); };
    ASSERT_LT(stored(), 1000u);
    ASSERT_TRUE(stream().receiveXml(chat("READ1")));
    ASSERT_TRUE(stream().receiveXml(chat("READ2")));

    fnd::LogCapture log;
    // Kept to look at once it is closed.
    const auto kept = session->xmppStream();
    auto& ended = static_cast<xmpp::FakeStream&>(*kept);
    EXPECT_EQ(session->storeReceivedBeforeEnd(), 0u);
    EXPECT_EQ(stored(), 1003u);
    const auto last = store().queryHeadLineOtherLimitOffset(2002, 2002, 3, 0);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].msgid, "WAITS");
    EXPECT_EQ(last[2].msgid, "READ2");
    EXPECT_LT(log.lines().size(), 5u) << log.joined().substr(0, 2000);
    // Answered before the stream closed: a receipt for each, and the batch and the three
    // messages done with, in order.
    EXPECT_TRUE(ended.tornDown());
    std::size_t receipts = 0;
    for (const auto& m : ended.sentMessages()) receipts += m.attributeValue("type") == "expansion3";
    EXPECT_EQ(receipts, 1003u);
    EXPECT_EQ(ended.messagesDone(), std::vector<bool>(4, true));

    // No time left: nothing more is stored, and the log says how much.
    online();
    for (const char* id : {"LATE1", "LATE2", "LATE3"}) ASSERT_TRUE(stream().receiveXml(chat(id)));
    fnd::LogCapture late;
    const auto lateStream = session->xmppStream();
    EXPECT_EQ(session->storeReceivedBeforeEnd(0), 3u);
    EXPECT_EQ(stored(), 1003u);
    // Not done with: the server keeps them for the next login.
    EXPECT_TRUE(static_cast<xmpp::FakeStream&>(*lateStream).messagesDone().empty());
    EXPECT_TRUE(late.contains("chat: 3 messages received were not stored before the end")) << late.joined();
}

// Who may send what: one-to-one messages come from users of the chat domain to the
// student, room messages from the rooms, school notices from the server and its group
// service with a JSON object; a room message names its id, its number and its sender.
// Anything else is dropped with one line, unanswered, and plays no sound.
TEST_F(IncomingStanzaTest, MessagesFromForgedSendersOrWithoutTheirIdsAreDroppedWithOneLineEach) {
    ownGroupMessage("OWN-7", "2026-03-02 07:59:59");
    struct Case {
        const char* what;
        std::string xml;
    };
    const Case refused[] = {
        {"a user of another domain",
         "<message type='chat' from='1@evil.example/x' to='1001@campus.test'><subject>a/F1</subject><body>x</body>"
         "</message>"},
        {"to another student",
         "<message type='chat' from='2002@campus.test/r' to='999@campus.test'><subject>a/F2</subject><body>x</body>"
         "</message>"},
        {"from the server, no user",
         "<message type='chat' from='campus.test' to='1001@campus.test'><subject>a/F3</subject><body>x</body>"
         "</message>"},
        {"from the student's own address",
         "<message type='chat' from='1001@campus.test/other' to='1001@campus.test'><subject>李雷/F6</subject>"
         "<body>x</body></message>"},
        {"a member whose name puts the student's id in the sender's place",
         "<message type='groupchat' id='F7' from='12@group.campus.test/王五/1001/2002/510'><subject>王五/F7</subject>"
         "<body>b</body></message>"},
        {"a room of another domain",
         "<message type='groupchat' id='F4' from='12@group.evil.example/x/2/506'><subject>x/F4</subject><body>b</body>"
         "</message>"},
        {"a room on the chat domain",
         "<message type='groupchat' id='F5' from='12@campus.test/王五/2002/507'><subject>x/F5</subject><body>b</body>"
         "</message>"},
        {"an own echo from elsewhere",
         "<message type='groupchat' id='OWN-7' from='12@evil.example/李雷/1001/508'><subject>李雷/OWN-7</subject>"
         "<body>b</body></message>"},
        {"a notice from a user of the group domain",
         "<message type='webchat' from='evil@group.campus.test'><body>{\"conid\":9}</body></message>"},
        {"a notice from a room",
         "<message type='webchat' from='12@group.campus.test/x'><body>{\"conid\":9}</body></message>"},
        {"a notice that is no JSON object",
         "<message type='webchat' from='group.campus.test'><body>nope</body></message>"},
        {"a receipt from a user of the group domain",
         "<message type='expansion3' from='evil@group.campus.test'><body>H7</body></message>"},
        {"a batch from a user", "<message type='expansion5' from='2002@campus.test/r'><body>[]</body></message>"},
        {"a room message whose subject names no id",
         "<message type='groupchat' id='F10' from='12@group.campus.test/王五/2002/511'><subject>王五/</subject>"
         "<body>b</body></message>"},
        {"a room message without its number",
         "<message type='groupchat' id='F11' from='12@group.campus.test/王五/2002/'><subject>王五/F11</subject>"
         "<body>b</body></message>"},
        {"a room message without its sender",
         "<message type='expansion8' id='F12' from='12@group.campus.test/王五//512'><subject>王五/F12</subject>"
         "<body>b</body></message>"},
        // A user's "groupchat" to the student's own address, as a standard client sends it.
        {"a user's group message",
         "<message type='groupchat' id='F13' from='2002@campus.test/pc' to='1001@campus.test/"
         "iphone_student_1.0.8'><body>b</body></message>"},
        {"a user's group message without an id",
         "<message type='groupchat' from='2002@campus.test/pc'><body>b</body></message>"},
        {"a user's group message in the protocol's form",
         "<message type='groupchat' id='F14' from='2002@campus.test/pc'><subject>王五/F14</subject><body>b</body>"
         "</message>"},
        {"a user's group message whose address has a room's parts",
         "<message type='expansion8' id='F15' from='2002@campus.test/王五/2002/513'><subject>王五/F15</subject>"
         "<body>b</body></message>"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        fnd::LogCapture log;
        rec.clear();
        deliver(c.xml);
        int dropped = 0;
        for (const auto& line : log.lines()) dropped += line.find("dropped") != std::string::npos;
        EXPECT_EQ(dropped, 1) << log.joined();
        EXPECT_TRUE(rec.events().empty());
    }
    EXPECT_TRUE(store().queryHeadLineOtherLimitOffset(1001, 1001, 10, 0).empty());
    EXPECT_TRUE(store().queryHeadLineOtherLimitOffset(999, 999, 10, 0).empty());
    EXPECT_EQ(store().queryGroupMessage(12).size(), 1u);  // the own one, as it was
    EXPECT_EQ(store().queryGroupMessageBydataId("OWN-7").at(0).groupMsgState, 0);
    EXPECT_TRUE(store().querySchoolNotify(1001).empty());
    EXPECT_TRUE(sentXml().empty());

    // What may come: a room message whose address has exactly its parts, the student's id
    // among them, is the student's own (sent before this login); notices from the server
    // and from its group service.
    deliver(
        "<message type='chat' id='OK1' from='2002@campus.test/r' to='1001@campus.test/iphone'>"
        "<subject>王五/OK1</subject><body>x</body></message>");
    deliver(
        "<message type='groupchat' id='OK2' from='12@group.campus.test/李雷/1001/509'><subject>李雷/OK2</subject>"
        "<body>b</body></message>");
    deliver("<message type='webchat' from='group.campus.test'><body>{\"conid\":10}</body></message>");
    deliver("<message type='webchat' from='campus.test'><body>{\"conid\":11}</body></message>");
    EXPECT_EQ(store().queryHeadLineByMsgID("OK1").size(), 1u);
    const auto mine = store().queryGroupMessageBydataId("509");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].sendOrReceive, 1);
    EXPECT_EQ(store().querySchoolNotify(1001).size(), 2u);

    // Inside a batch the same holds; the batch counts what it dropped, and what no handler
    // takes, in one line.
    fnd::ValueList items = {
        Value(fnd::ValueMap{{"stanza", Value("<message type='chat' from='1@evil.example' to='1001@campus.test'>"
                                             "<subject>a/F9</subject><body>x</body></message>")}}),
        Value(fnd::ValueMap{{"stanza", Value("<message type='webchat' from='evil@group.campus.test'><body>"
                                             "{\"conid\":12}</body></message>")}}),
        Value(fnd::ValueMap{{"stanza", Value("<message type='chat' id='OK3' from='2002@campus.test' "
                                             "to='1001@campus.test'><subject>王五/OK3</subject><body>x</body>"
                                             "</message>")}}),
        Value(fnd::ValueMap{{"stanza", Value("<message type='groupchat' id='F16' from='2002@campus.test/pc'>"
                                             "<body>x</body></message>")}}),
        Value(fnd::ValueMap{{"stanza", Value("<message type='headline' from='2002@campus.test/pc'>"
                                             "<body>x</body></message>")}}),
        Value(fnd::ValueMap{{"stanza", Value("<message type='headline' from='2002@campus.test/pc'><event/>"
                                             "</message>")}}),
    };
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.addChild(xmpp::Element("body", fnd::toJson(Value(items))));
    fnd::LogCapture log;
    rec.clear();
    XMPPXmlManager::receiveOfflineMessage2(batch);
    drain();
    EXPECT_TRUE(store().queryHeadLineByMsgID("F9").empty());
    EXPECT_EQ(store().queryHeadLineByMsgID("OK3").size(), 1u);
    EXPECT_EQ(store().querySchoolNotify(1001).size(), 2u);
    EXPECT_EQ(store().queryGroupMessage(2002).size(), 0u);
    EXPECT_EQ(log.lines().size(), 2u) << log.joined();  // the batch's size, and this
    EXPECT_TRUE(
        log.contains("of the batch's 6 messages, 0 could not be read, 3 were dropped for their sender or a "
                     "missing id and 1 were of a type no handler takes"))
        << log.joined();
    EXPECT_EQ(rec.events(), Events{"ReceiveHeadlineMsg"});
}

TEST_F(IncomingStanzaTest, UnsentCheckFailsOnlyWhatIsOlderThanFiveSecondsAndStillUnsent) {
    ownGroupMessage("OLD-G", "2026-03-02 07:59:54");  // 6 s
    ownGroupMessage("NEW-G", "2026-03-02 07:59:56");  // 4 s
    ownHeadline("OLD-H", "2026-03-02 07:59:54");
    store().insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(2002, std::string("mine"), std::string("王五"),
                                                                         std::string("2026-03-02 07:59:54"), 1001, 113,
                                                                         -2, std::nullopt);
    fnd::UserDefaults::standard().set("check", Value(true));
    XMPPXmlManager::checkSendMessageState();
    drain();
    EXPECT_EQ(store().queryGroupMessageBydataId("OLD-G")[0].groupMsgState, 2);
    EXPECT_EQ(store().queryGroupMessageBydataId("OLD-G")[0].timeOrder, 20260302075954.0);
    EXPECT_EQ(store().queryGroupMessageBydataId("NEW-G")[0].groupMsgState, 0);
    EXPECT_EQ(store().queryHeadLineByMsgID("OLD-H")[0].headLineState, 2);
    EXPECT_TRUE(fnd::UserDefaults::standard().boolean("check"));
    EXPECT_EQ(rec.events(),
              (Events{"ReceiveGroupNormal", "RecentChanged", "ReceiveHeadlineMsg", "checkMessageSendState"}));

    // A receipt that lands first is not overwritten by a late failure marker.
    ownHeadline("LATE-H", "2026-03-02 07:59:50");
    HeadLineXMPP marker;
    marker.umcid = 2002;
    marker.umcidsender = 1001;
    marker.msgid = "LATE-H";
    marker.headLineState = 2;
    marker.sendtime = "2026-03-02 07:59:50";
    XMPPXmlManager::receiveHeadlineReceipt(parse("<message type='expansion3'><body>LATE-H</body></message>"));
    XMPPXmlManager::sendHeadlineMsgFaild(marker);
    EXPECT_EQ(store().queryHeadLineByMsgID("LATE-H")[0].headLineState, 1);

    // Four more seconds: the rest fails and the check switches itself off.
    clock->advance(4);
    XMPPXmlManager::checkSendMessageState();
    drain();
    EXPECT_EQ(store().queryGroupMessageBydataId("NEW-G")[0].groupMsgState, 2);
    EXPECT_FALSE(fnd::UserDefaults::standard().boolean("check"));
}

}  // namespace
