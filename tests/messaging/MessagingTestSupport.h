/*
 * Gives each test its own chat session on a fake stream, with no server and no real waiting. The
 * test plays the server through stream(): it accepts the connection, delivers XML or drops the
 * line, then calls drain() so that the posted work runs, and advances the clock where the session
 * waits. What the session does comes out as stanzas on the stream and as events in the recorder.
 * Store, settings, current session and sound player are process-wide, so they are replaced for the
 * test and put back or cleared after it, in an order that matters.
 */
#pragma once
// The ground of the chat tests: a fresh documents folder (store, user defaults, settings
// file), a logged-in facade whose student the chat session is handed, a manual clock, a
// clean UI, a recorder of the session's and the handlers' notifications and of the sounds
// played.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/device/SystemSound.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/xmpp/FakeStream.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"
#include "support/store/TempDir.h"
#include "support/ui/UiDriver.h"

namespace chattest {

// Only these names are recorded. Tests compare the whole event list, so a name added here can
// change what they must expect.
inline const std::vector<std::string> kObserved = {"kXMPPConnecttingNotification",
                                                   "kXMPPConnectedNotification",
                                                   "kXMPPDisConnectingNotification",
                                                   "XMPPStateChange",
                                                   "kXMPPMessageReceivingNotification",
                                                   "kXMPPMessageReceivedNotification",
                                                   "XMPPIsOnline",
                                                   "ReceiveSchoolNotify",
                                                   "ReceiveHeadlineMsg",
                                                   "ReceiveGroupMsg",
                                                   "ReceiveGroupNormal",
                                                   "RecentChanged",
                                                   "GetGroupListOver",
                                                   "GetGroupMemberOver",
                                                   "expansion7Message",
                                                   "checkMessageSendState"};

class Recorder {
public:
    Recorder() {
        for (const auto& name : kObserved)
            tokens_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, [this](const fnd::Notification& n) { add(n.name); }));
        // Sounds join the same list as the notifications, which lets a test check their order:
        // "newmail" of type "wav" is recorded as "sound:newmail.wav".
        previous_ = device::SystemSound::setPlayer(
            [this](const std::string& name, const std::string& type) { add("sound:" + name + "." + type); });
    }
    // The player set above captures this recorder, so it must be replaced before the recorder is
    // gone.
    ~Recorder() { device::SystemSound::setPlayer(previous_); }
    void add(const std::string& e) {
        std::lock_guard lock(mutex_);
        if (!fnd::RunLoop::isMainThread()) offMain_ = true;
        events_.push_back(e);
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Searches a copy. Taking the mutex here as well would deadlock, since events() locks it and
    // it is not recursive.
    bool has(const std::string& e) const {
        auto all = events();
        return std::find(all.begin(), all.end(), e) != all.end();
    }
    bool sawOffMain() const { return offMain_; }
    // Leaves offMain_ as it is, so sawOffMain() covers the whole test, the login included.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    bool offMain_ = false;
    std::vector<fnd::ObserverToken> tokens_;
    device::SystemSound::Player previous_;
};

class ChatTest : public ::testing::Test {
protected:
    static constexpr const char* kDomain = "campus.test";

    void SetUp() override {
        previousDocuments_ = fnd::Paths::documents();
        fnd::Paths::setDocuments(dir.path());
        fnd::UserDefaults::standard().reload();
        DBManager::resetSharedInstanceForTesting();
        fnd::Settings::instance().set("chat.domain", kDomain);
        facade = PELXWebServiceHelper::alloc();
        facade->setUmcid(1001);
        facade->setXmppip(std::string("127.0.0.1"));
        facade->setLoginusername(std::string("李雷"));
        session = std::make_shared<XMPPSession>(xmpp::FakeStream::factory(created));
        XMPPSession::setCurrent(session);
        PELXWebServiceHelper::setChatSessionLink(session);
        session->setUser(facade->chatUser());
    }
    void TearDown() override {
        // Queued work runs while the session and its store still exist; the second drain runs what
        // letting go of the session may have posted.
        drain();
        PELXWebServiceHelper::setChatSessionLink({});
        XMPPSession::setCurrent({});
        session.reset();
        drain();
        DBManager::resetSharedInstanceForTesting();
        fnd::Paths::setDocuments(previousDocuments_);
        fnd::UserDefaults::standard().reload();
        fnd::Settings::instance().reset();
    }

    static void drain() { fnd::drainQueuesForTesting(); }
    // The newest stream, so after a reconnect it is no longer the one that was lost. Needs a
    // connect() first, as the list starts empty.
    xmpp::FakeStream& stream() { return *created->back(); }
    DBManager& store() { return *DBManager::sharedInstance(); }

    // Connects and authenticates the session on a fake stream, then forgets what went out.
    void online() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(session->connect());
        stream().acceptConnection();
        drain();
        stream().acceptAuthentication();
        drain();
        // The session sends a second round of stanzas 0.1 s after the login. Waiting for it here
        // keeps it out of what the test checks.
        clock->advance(0.1);
        drain();
        stream().clearSent();
        rec.clear();
    }

    // The message stanzas sent, as XML texts.
    std::vector<std::string> sentXml() {
        std::vector<std::string> out;
        for (const auto& e : stream().sentMessages()) out.push_back(e.xml());
        return out;
    }
    std::vector<std::string> sentTypes() {
        std::vector<std::string> out;
        for (const auto& e : stream().sent()) {
            if (e.name() == "message") out.push_back(e.attributeValue("type"));
            else if (e.name() == "presence") out.push_back("presence");
        }
        return out;
    }

    // Delivers a message the way the stream does and runs what it posted.
    void deliver(const std::string& xml) {
        ASSERT_TRUE(stream().receiveXml(xml)) << xml;
        drain();
    }

    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    ui::test::UiEnvironment ui;
    Recorder rec;
    std::shared_ptr<PELXWebServiceHelper> facade;
    // Plain pointers in the order the streams were made, owning nothing. Its size tells how many
    // connections were tried.
    std::shared_ptr<std::vector<xmpp::FakeStream*>> created = std::make_shared<std::vector<xmpp::FakeStream*>>();
    std::shared_ptr<XMPPSession> session;

private:
    std::string previousDocuments_;
};

}  // namespace chattest
