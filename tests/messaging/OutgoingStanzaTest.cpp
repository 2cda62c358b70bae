// Every stanza the client sends, exactly as the server reads it.
#include "MessagingTestSupport.h"

#include "platform/foundation/Json.h"

using chattest::ChatTest;

namespace {

class OutgoingStanzaTest : public ChatTest {
protected:
    void SetUp() override {
        // The base must come first: online() needs the session it makes.
        ChatTest::SetUp();
        online();
    }
};

TEST_F(OutgoingStanzaTest, SimpleRequestsAndReceipts) {
    XMPPXmlManager::sendLogout();
    XMPPXmlManager::getGroupList();
    XMPPXmlManager::getOfflineMessage();
    XMPPXmlManager::sendSchoolReceipt(77);
    XMPPXmlManager::sendNormalReceiptUmcidTo("M1", "1001@campus.test/iphone");
    XMPPXmlManager::sendNormalReceiptUmcidTo("M2", "no-at-sign");
    EXPECT_EQ(sentXml(), (std::vector<std::string>{
                             "<message type=\"expansion2\"/>",
                             "<message type=\"expansion6\"/>",
                             "<message type=\"expansion5\"/>",
                             "<message type=\"webreply\"><body>77</body></message>",
                             "<message type=\"expansion3\"><body>M1</body><to>1001</to></message>",
                             "<message type=\"expansion3\"><body>M2</body><to>no-at-sign</to></message>",
                         }));
}

TEST_F(OutgoingStanzaTest, OneToOneAndGroupMessagesWithTheNegativeIdForm) {
    HeadLineXMPP h;
    h.umcid = 1234;
    h.msgid = "X1";
    // The markup characters must arrive escaped, "<&>" as "&lt;&amp;&gt;".
    h.content = "你好 <&>";
    XMPPXmlManager::sendHeadlineMsg(h);
    // Only the sign changes the form: 1234 goes out as "chat", -5 as "expansion9", and the address
    // keeps the minus. Groups do the same, 12 as "groupchat" and -3 as "expansion9".
    h.umcid = -5;
    XMPPXmlManager::sendHeadlineMsg(h);

    GroupMsgXMPP g;
    g.groupid = 12;
    g.msgid = "G1";
    g.content = "大家好";
    g.senderName = "李雷";
    XMPPXmlManager::sendGroupMsg(g);
    g.groupid = -3;
    XMPPXmlManager::sendGroupMsg(g);

    // The one-to-one stanzas carry a "from", the group ones do not. No sender name was set on the
    // one-to-one message, yet its subject has the logged-in name.
    EXPECT_EQ(sentXml(),
              (std::vector<std::string>{
                  "<message type=\"chat\" to=\"1234@campus.test\" id=\"X1\" from=\"1001@campus.test\"><body>你好 "
                  "&lt;&amp;&gt;</body><subject>李雷/X1</subject></message>",
                  "<message type=\"expansion9\" to=\"-5@campus.test\" id=\"X1\" from=\"1001@campus.test\"><body>你好 "
                  "&lt;&amp;&gt;</body><subject>李雷/X1</subject></message>",
                  "<message type=\"groupchat\" to=\"12@group.campus.test\" id=\"G1\"><body>大家好</body>"
                  "<subject>李雷/G1</subject></message>",
                  "<message type=\"expansion9\" to=\"-3@group.campus.test\" id=\"G1\"><body>大家好</body>"
                  "<subject>李雷/G1</subject></message>",
              }));
}

TEST_F(OutgoingStanzaTest, PlatformMessageCarriesTheDeviceToken) {
    // The facade's own token, the one saved in the user defaults, and the one that must be sent:
    // the facade's goes first, then the saved one, then the empty text.
    struct Case {
        std::optional<std::string> facadeToken;
        std::optional<std::string> savedToken;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {std::string("a1b2"), std::nullopt, "a1b2"},
        {std::nullopt, std::string("c3d4"), "c3d4"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        stream().clearSent();
        facade->setDeviceToken(c.facadeToken);
        // An empty value clears what the case before saved; otherwise the third case would find
        // "c3d4" and send it.
        fnd::UserDefaults::standard().set("deviceToken", c.savedToken ? fnd::Value(*c.savedToken) : fnd::Value());
        session->setUser(facade->chatUser());
        XMPPXmlManager::sendPlatform();
        const auto sent = stream().sentMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].attributeValue("type"), "expansion1");
        ASSERT_EQ(sent[0].children().size(), 1u);
        // Compared as parsed JSON, so the order of the keys does not matter, while a key too many
        // still fails.
        const auto body = fnd::parseJson(sent[0].childText("body").value_or(""));
        ASSERT_TRUE(body && body->isMap());
        EXPECT_EQ(*body, fnd::Value(fnd::ValueMap{{"platform", fnd::Value(c.sent)}, {"identity", fnd::Value("学生")}}));
        // Sending also leaves the token in the facade: in the second case it had none and now
        // holds "c3d4".
        EXPECT_EQ(facade->deviceToken(), c.sent);
    }
    // Once set (also to the empty text) the saved token is not looked at again.
    fnd::UserDefaults::standard().set("deviceToken", fnd::Value("late"));
    // Relies on the last case having left the empty text in the facade; a case with a token added
    // after it would break this check.
    stream().clearSent();
    XMPPXmlManager::sendPlatform();
    EXPECT_NE(stream().sentMessages()[0].childText("body")->find("\"platform\":\"\""), std::string::npos);
}

TEST_F(OutgoingStanzaTest, GroupHistoryRequest) {
    XMPPXmlManager::sendGroupHistoryRequest(12, "0", 10);
    const auto sent = stream().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    // The request has the type of an ordinary group message. Its subject tells it apart, joining
    // group 12, "0", the count 10 and "expansion7", the type under which the session takes the
    // answer, and it has no body.
    EXPECT_EQ(sent[0].attributeValue("type"), "groupchat");
    EXPECT_EQ(sent[0].attributeValue("to"), "12@group.campus.test");
    // The id is not known beforehand, so the test asks only that there is one.
    EXPECT_FALSE(sent[0].attributeValue("id").empty());
    EXPECT_EQ(sent[0].childText("subject"), "12/0/10/expansion7");
    EXPECT_FALSE(sent[0].child("body"));
}

}  // namespace
