// Two students of a real chat server write to each other through the chat screen. The
// partner runs in a child process of its own (its own store, session and screens): the
// sender's message reaches the partner's conversation list and chat screen, the partner's
// receipt comes back through the school's side of the server, and the sender's chat
// screen shows the message as sent.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "app/AppDelegate.h"
#include "chat-server/ProsodyServer.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "messaging/screens/ChatScreens.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"
#include "support/ui/UiDriver.h"
#include "support/xmpp/GroupComponent.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"

namespace {

// The whole road (login, TLS, roster) may take a while under the sanitizers.
bool waitFor(const std::function<bool()>& pred) { return xmpp::testing::waitFor(pred, 20); }

struct Server {
    std::string domain, caFile;
    int port = 0;
};

// One student of the server in this process: documents, store, facade, session and the
// application delegate that the screens ask whether the chat is up.
class Student {
public:
    Student(const Server& server, std::int64_t umcid, const std::string& name) {
        fnd::Paths::setDocuments(dir_.path());
        fnd::UserDefaults::standard().reload();
        DBManager::resetSharedInstanceForTesting();
        auto& settings = fnd::Settings::instance();
        settings.set("chat.domain", server.domain);
        settings.set("chat.port", server.port);
        settings.set("chat.caFile", server.caFile);
        // The school's side of the server is played by the harness client.
        settings.set("chat.trustedSenders", server.domain + ",group." + server.domain + ",school@" + server.domain);
        auto facade = PELXWebServiceHelper::alloc();
        facade->setUmcid(umcid);
        facade->setXmppip(std::string("127.0.0.1"));
        facade->setLoginusername(name);
        facade->setBname(std::string("http://127.0.0.1:9/"));
        session_ = std::make_shared<XMPPSession>();
        XMPPSession::setCurrent(session_);
        session_->setUser(facade->chatUser());
        app_ = std::make_shared<AppDelegate>();
        app_->setChatSession(session_);
        app_->setIsNetConnected(true);
        ui::Application::sharedApplication().setDelegate(app_);
        chatscreens::registerScreens();
    }
    ~Student() {
        session_->teardownStream();
        ui::Application::sharedApplication().setDelegate(nullptr);
        app_->setChatSession(nullptr);
        XMPPSession::setCurrent({});
    }
    // Connected, logged in and present (the session announces "XMPPIsOnline" once its
    // presence is on the way).
    bool goOnline() {
        bool online = false;
        auto token = fnd::NotificationCenter::defaultCenter().addObserver(
            notification::kXMPPIsOnline, [&](const fnd::Notification&) { online = true; });
        return session_->connect() && waitFor([&] { return online; });
    }
    // The first screen shown in a navigation stack of the window.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& root) {
        auto nav = std::make_shared<ui::NavigationController>(root);
        ui_.show(nav);
        ui::test::runUntilIdle();
        return nav;
    }

private:
    campus_test::TempDir dir_;
    ui::test::UiEnvironment ui_;
    std::shared_ptr<XMPPSession> session_;
    std::shared_ptr<AppDelegate> app_;
};

// A line from the other process, while this one's main loop runs on.
bool readLine(int fd, std::string& line, double seconds) {
    line.clear();
    const auto deadline = fnd::Clock::current().monotonic() + fnd::toDuration(seconds);
    while (fnd::Clock::current().monotonic() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char c;
            if (::read(fd, &c, 1) != 1) return false;
            if (c == '\n') return true;
            line += c;
            continue;
        }
        fnd::RunLoop::current().runUntil([] { return false; }, 0.01);
    }
    return false;
}

void writeLine(int fd, const std::string& line) {
    const std::string out = line + "\n";
    (void)!::write(fd, out.data(), out.size());
}

// The partner (user 1002): waits for the message in its conversation list, opens the chat
// and finds it there. Reports "online", then "ok" or what went wrong, and ends when told.
[[noreturn]] void partner(int in, int out) {
    std::string line;
    if (!readLine(in, line, 60)) _exit(2);
    Server server;
    {
        std::istringstream fields(line);
        fields >> server.domain >> server.port >> server.caFile;
    }
    int status = 1;
    {
        Student me(server, 1002, "韩梅梅");
        auto fail = [&](const std::string& why) {
            writeLine(out, "partner: " + why);
            _exit(1);
        };
        if (!me.goOnline()) fail("did not come online");
        auto list = std::make_shared<IMMainTableViewController>();
        list->awakeFromNib();
        auto nav = me.show(list);
        writeLine(out, "online");
        if (!waitFor([&] { return !list->contents().empty(); })) fail("no conversation arrived");
        const RecentCommon row = list->contents().front();
        list->tableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<RecentListCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
        if (row.name != "李雷" || row.type != 113 || row.toID != 1001) fail("the conversation is not 李雷's");
        if (!cell || cell->messageConent()->text() != "你好[微笑]") fail("the preview is not 你好[微笑]");
        if (!ui::test::tapRow(list->tableView(), {0, 0})) fail("the row cannot be tapped");
        ui::test::runUntilIdle();
        auto chat = std::dynamic_pointer_cast<MessageTableViewController>(nav->topViewController());
        if (!chat) fail("no chat screen opened");
        if (chat->contents().size() != 1)
            fail("the chat shows " + std::to_string(chat->contents().size()) + " messages");
        const MsgContent& m = chat->contents().front();
        if (m.content != "你好f000" || m.type != 0 || m.state != 1 || m.sender != "1001")
            fail("the message shows as " + m.content.value_or("") + " type " + std::to_string(m.type));
        writeLine(out, "ok");
        // Up until the sender is done: the receipt must leave this process first.
        readLine(in, line, 60);
        status = 0;
    }
    _exit(status);
}

TEST(ChatScreensProsodyTest, TwoStudentsExchangeAMessageThroughTheChatScreen) {
    // The partner is forked before anything here starts a thread.
    int toPartner[2], fromPartner[2];
    ASSERT_EQ(::pipe(toPartner), 0);
    ASSERT_EQ(::pipe(fromPartner), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toPartner[1]);
        ::close(fromPartner[0]);
        partner(toPartner[0], fromPartner[1]);
    }
    ::close(toPartner[0]);
    ::close(fromPartner[1]);
    struct Reap {
        pid_t pid;
        int status = -1;
        ~Reap() {
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
    } reap{child};

    std::string error;
    chatserver::ProsodyServer::Options options;
    options.accounts = {{"1001", "pluto"}, {"1002", "pluto"}, {"school", "harness-secret"}};
    auto server = chatserver::ProsodyServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const std::string previous = fnd::Paths::documents();

    // The school's side: receives the students' to-less messages (the partner's receipt).
    xmpp::testing::RecordingDelegate school;
    auto harness = xmpp::makeGlooxStream();
    harness->setDelegate(&school);
    ASSERT_TRUE(harness->connect(xmpp::testing::prosodyOptions(*server, "school", "harness")));
    ASSERT_TRUE(waitFor([&] { return school.has("connect"); })) << server->log();
    ASSERT_TRUE(harness->authenticate("harness-secret"));
    ASSERT_TRUE(waitFor([&] { return school.has("authenticate"); }));
    harness->send(xmpp::Element("presence"));

    writeLine(toPartner[1], server->domain() + " " + std::to_string(server->c2sPort()) + " " + server->caFile());
    {
        Student me({server->domain(), server->caFile(), server->c2sPort()}, 1001, "李雷");
        auto chat = std::make_shared<MessageTableViewController>();
        chat->setGroupType(ChatOpening::kOneToOne);
        GroupMemberXMPP partnerRecord;
        partnerRecord.umcid = 1002;
        partnerRecord.cname = "韩梅梅";
        chat->setM_groupMember(partnerRecord);
        ASSERT_TRUE(me.goOnline()) << server->log();
        auto nav = me.show(chat);
        std::string line;
        ASSERT_TRUE(readLine(fromPartner[0], line, 60)) << "the partner said nothing";
        ASSERT_EQ(line, "online");
        // The partner's first requests reach the school after its presence: it can be written to.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& m : school.stanzas())
                if (m.attributeValue("from").rfind("1002@", 0) == 0) return true;
            return false;
        }));

        chat->textField()->setText("你好[微笑]");
        ASSERT_TRUE(ui::test::tap(chat->sendButton()));
        ASSERT_EQ(chat->contents().size(), 1u);
        EXPECT_EQ(chat->contents().front().state, 0);
        const std::string msgid = chat->contents().front().deleteId.value_or("");

        ASSERT_TRUE(readLine(fromPartner[0], line, 60)) << "the partner said nothing";
        EXPECT_EQ(line, "ok");

        // The partner's receipt reaches the school, which hands it to the sender.
        ASSERT_TRUE(waitFor([&] { return school.has("message:expansion3"); })) << server->log();
        std::string receipt;
        for (const auto& m : school.stanzas())
            if (m.attributeValue("type") == "expansion3") receipt = m.childText("body").value_or("");
        EXPECT_EQ(receipt, msgid);
        writeLine(toPartner[1], "bye");
        xmpp::Element forward("message");
        forward.setAttribute("type", "expansion3");
        forward.setAttribute("to", "1001@" + server->domain());
        forward.addChild(xmpp::Element("body", receipt));
        harness->send(forward);
        ASSERT_TRUE(waitFor([&] { return !chat->contents().empty() && chat->contents().front().state == 1; }));
        EXPECT_EQ(chat->contents().front().content, "你好f000");
        chat->tableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<MessageCell>(chat->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->messageSendingIndicatorView()->isHidden());
        EXPECT_TRUE(cell->messageSendFaildButton()->isHidden());
    }
    harness->teardown();
    ::waitpid(child, &reap.status, 0);
    reap.pid = 0;
    EXPECT_TRUE(WIFEXITED(reap.status) && WEXITSTATUS(reap.status) == 0);
    DBManager::resetSharedInstanceForTesting();
    fnd::Paths::setDocuments(previous);
    fnd::UserDefaults::standard().reload();
    fnd::Settings::instance().reset();
    if (HasFailure()) std::cerr << server->log();
}

// After a new login: a group's first message from the school's group service counts
// unread on the conversation list and stays so when the group list it asked for names the
// group; the student's own message that the room's history brings back shows in the chat
// as the student's own.
TEST(ChatScreensProsodyTest, ANewGroupsBadgeAndTheStudentsOwnMessagesAfterANewLogin) {
    std::string error;
    chatserver::ProsodyServer::Options options;
    options.accounts = {{"1001", "pluto"}, {"school", "harness-secret"}};
    auto server = chatserver::ProsodyServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const std::string previous = fnd::Paths::documents();
    xmpp::testing::GroupComponent rooms(server->groupDomain(), server->componentPort(), server->componentSecret());
    ASSERT_TRUE(rooms.waitConnected(10));
    {
        Student me({server->domain(), server->caFile(), server->c2sPort()}, 1001, "李雷");
        ASSERT_TRUE(me.goOnline()) << server->log();
        auto list = std::make_shared<IMMainTableViewController>();
        list->awakeFromNib();
        auto nav = me.show(list);
        const std::string student = "1001@" + server->domain() + "/iphone_student_1.0.8";
        const std::string room = "77@" + server->groupDomain();
        auto roomMessage = [&](const std::string& sender, const std::string& id, const std::string& body) {
            xmpp::Element m("message");
            m.setAttribute("type", "groupchat");
            m.setAttribute("id", id);
            m.setAttribute("from", room + "/" + sender);
            m.setAttribute("to", student);
            m.addChild(xmpp::Element("subject", sender.substr(0, sender.find('/')) + "/" + id));
            m.addChild(xmpp::Element("body", body));
            return m;
        };
        auto fromService = [&](const std::string& type, const std::string& body) {
            xmpp::Element m("message");
            m.setAttribute("type", type);
            m.setAttribute("from", server->groupDomain());
            m.setAttribute("to", student);
            m.addChild(xmpp::Element("body", body));
            return m;
        };
        auto badge = [&] {
            list->tableView()->layoutIfNeeded();
            auto cell = std::dynamic_pointer_cast<RecentListCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
            return !cell || cell->bageView()->isHidden() ? std::string() : cell->bageNumber()->text();
        };

        rooms.send(roomMessage("赵六/348/3", "n3", "新群"));
        ASSERT_TRUE(waitFor([&] { return !list->contents().empty(); })) << server->log();
        EXPECT_EQ(list->contents().front().name, "新群组,请刷新群组");
        EXPECT_EQ(badge(), "1");
        rooms.send(
            fromService("expansion6", "[{\"roomId\":77,\"roomName\":\"软件工程\",\"username\":\"李雷\",\"btype\":1}]"));
        ASSERT_TRUE(waitFor([&] { return !list->contents().empty() && list->contents().front().name == "软件工程"; }))
            << server->log();
        EXPECT_EQ(badge(), "1");

        ASSERT_TRUE(ui::test::tapRow(list->tableView(), {0, 0}));
        ui::test::runUntilIdle();
        auto chat = std::dynamic_pointer_cast<MessageTableViewController>(nav->topViewController());
        ASSERT_TRUE(chat);
        // The room's history: the student's own message of before this login, and a classmate's.
        fnd::ValueList items;
        for (const auto& m : {roomMessage("李雷/1001/1", "own1", "我先到了"), roomMessage("赵六/348/2", "n2", "好")})
            items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(m.xml())}}));
        rooms.send(fromService("expansion7", fnd::toJson(fnd::Value(items))));
        ASSERT_TRUE(waitFor([&] { return chat->contents().size() == 3; })) << server->log();
        for (int row = 0; row < 3; ++row) {
            const MsgContent& m = chat->contents().at(static_cast<std::size_t>(row));
            const bool mine = m.deleteId == "1";  // the room's number of the student's message
            EXPECT_EQ(m.type, mine ? 1 : 0) << m.content.value_or("");
            if (mine) {
                EXPECT_EQ(m.content, "我先到了");
            }
            chat->tableView()->layoutIfNeeded();
            auto cell = std::dynamic_pointer_cast<MessageCell>(chat->tableView()->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->isSender(), mine) << m.content.value_or("");
        }
    }
    DBManager::resetSharedInstanceForTesting();
    fnd::Paths::setDocuments(previous);
    fnd::UserDefaults::standard().reload();
    fnd::Settings::instance().reset();
}

}  // namespace
