#pragma once
// The ground of the chat screens' tests: the shell's ground with a logged-in student
// (user 345, "张三") handed to the chat session on a fake stream, the application's chat link,
// the chat scenes in the storyboard, and helpers to store and deliver messages.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "messaging/screens/ChatScreens.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/xmpp/FakeStream.h"
#include "support/app/ShellTestSupport.h"

namespace chatscreenstest {

inline constexpr std::int64_t kMe = 345;
inline const std::string kRoom = "12@group.campus.test";

class ChatScreensTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setXmppip(std::string("127.0.0.1"));
        fnd::Settings::instance().set("chat.domain", "campus.test");
        for (const char* key : {"FaceMap", "check", "DBVersion"}) fnd::UserDefaults::standard().remove(key);
        ui::Pasteboard::generalPasteboard().clear();
        chatscreens::registerScreens();
        session = std::make_shared<XMPPSession>(xmpp::FakeStream::factory(created));
        XMPPSession::setCurrent(session);
        app->setChatSession(session);
        session->setUser(facade->chatUser());
    }
    void TearDown() override {
        // The screens leave the window (and write their last rows) while the store is there.
        ui.window()->setRootViewController(nullptr);
        for (const auto& v : std::vector<ui::ViewPtr>(ui.window()->subviews())) v->removeFromSuperview();
        settle();
        app->setChatSession(nullptr);
        XMPPSession::setCurrent({});
        session.reset();
        settle();
        ShellTest::TearDown();
    }

    // The chat stream comes up and logs in; what it sent on the way is forgotten.
    void online() {
        ASSERT_TRUE(session->connect());
        stream().acceptConnection();
        settle();
        stream().acceptAuthentication();
        settle();
        clock->advance(0.1);
        settle();
        stream().clearSent();
    }
    xmpp::FakeStream& stream() { return *created->back(); }

    // Lets background work finish and its results reach the main thread.
    static void settle() {
        for (int i = 0; i < 2; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }
    // The message stanzas sent since the last clearSent.
    std::vector<xmpp::Element> sentMessages() {
        return created->empty() ? std::vector<xmpp::Element>{} : stream().sentMessages();
    }
    std::vector<std::string> sentSubjects() {
        std::vector<std::string> out;
        for (const auto& m : sentMessages()) out.push_back(m.childText("subject").value_or(""));
        return out;
    }
    void deliver(const std::string& xml) {
        ASSERT_TRUE(stream().receiveXml(xml)) << xml;
        settle();
    }

    // A stored one-to-one message between the student and a partner.
    HeadLineXMPP headline(std::int64_t partner, const std::string& msgid, const std::string& content,
                          const std::string& sendtime, bool own, std::int64_t state = 1) {
        HeadLineXMPP h;
        h.umcid = own ? partner : kMe;
        h.umcidsender = own ? kMe : partner;
        h.msgid = msgid;
        h.sendtime = sendtime;
        h.username = "李老师";
        h.content = content;
        h.headLineState = state;
        h.sendOrReceive = own ? 1 : 0;
        h.timeOrder = XMPPXmlManager::timeOrderOf(sendtime);
        return h;
    }
    // A stored group message.
    GroupMsgXMPP groupMessage(std::int64_t groupid, const std::string& dataid, const std::string& content,
                              const std::string& sendtime, const std::string& sender = "李四_2012",
                              std::int64_t senderid = 346) {
        GroupMsgXMPP g;
        g.groupid = groupid;
        g.dataid = dataid;
        g.msgid = "m" + dataid;
        g.sendtime = sendtime;
        g.content = content;
        g.groupMsgState = 1;
        g.sendOrReceive = senderid == kMe ? 1 : 0;
        g.senderid = senderid;
        g.senderName = sender;
        g.timeOrder = XMPPXmlManager::timeOrderOf(sendtime);
        return g;
    }

    std::shared_ptr<XMPPSession> session;
    std::shared_ptr<std::vector<xmpp::FakeStream*>> created = std::make_shared<std::vector<xmpp::FakeStream*>>();
};

}  // namespace chatscreenstest
