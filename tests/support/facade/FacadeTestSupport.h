#pragma once
// The ground every facade test stands on: a fresh facade, the school's host pointed at
// the scripted HTTP server, a scripted network route, a fixed device, a manual clock and
// a clean UI, with no session file or stored password left from an earlier case.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Global.h"
#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"
#include "support/http/FakeHttpServer.h"
#include "support/ui/UiDriver.h"

namespace facadetest {

inline const std::string kLoginPath = "/PELXWebService/PELXMainServiceV2.asmx";
inline const std::string kSoap12Type = "application/soap+xml; charset=utf-8";
inline const std::string kMainPath = "/PelxWebService/PELXMainService.asmx";

// A login answer whose result record holds the given elements.
inline std::string loginAnswer(const std::string& fields) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\">"
           "<loginverifystudent_V2Result>" +
           fields + "</loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>";
}

// The operation element of a request and its fields as "name=value", in wire order.
struct SentOperation {
    std::string name;
    std::vector<std::string> fields;
};

// (Scanned by hand: a regular expression overflows the stack on a picture's Base64.)
inline SentOperation sentOperation(const std::string& body, const std::string& prefix) {
    SentOperation sent;
    const std::string open = "<" + prefix + ":";
    auto at = body.find("<soap:Body>");
    if (at == std::string::npos || (at = body.find(open, at)) == std::string::npos) return sent;
    auto nameEnd = body.find_first_of(">/", at);
    sent.name = body.substr(at + open.size(), nameEnd - at - open.size());
    const std::string close = "</" + prefix + ":" + sent.name + ">";
    const auto end = body.find(close, nameEnd);
    for (at = body.find(open, nameEnd); at != std::string::npos && at < end; at = body.find(open, at + 1)) {
        const auto tagEnd = body.find('>', at);
        std::string name = body.substr(at + open.size(), tagEnd - at - open.size());
        if (!name.empty() && name.back() == '/') {  // an empty element
            name.pop_back();
            sent.fields.push_back(name + "=");
            continue;
        }
        const auto valueEnd = body.find("</" + prefix + ":" + name + ">", tagEnd);
        sent.fields.push_back(name + "=" + body.substr(tagEnd + 1, valueEnd - tagEnd - 1));
        at = valueEnd;
    }
    return sent;
}

// The chat session as the facade sees it; records what it was asked, in order, and apart
// from that the students it was handed.
class RecordingChatLink : public ChatSessionLink {
public:
    void setUser(std::optional<ChatUser> user) override { users.push_back(std::move(user)); }
    void setSessionHolder(std::shared_ptr<ChatSessionHolder> h) override { holder = std::move(h); }
    bool connect() override {
        calls.push_back("connect");
        if (onCall) onCall("connect");
        return true;
    }
    void teardownStream() override {
        calls.push_back("teardownStream");
        if (onCall) onCall("teardownStream");
    }
    void reconnect() override {
        calls.push_back("reconnect");
        if (onCall) onCall("reconnect");
    }
    void teardownStreamQuickly() override {
        calls.push_back("teardownStreamQuickly");
        if (onCall) onCall("teardownStreamQuickly");
    }
    void sendLogout() override {
        calls.push_back("sendLogout");
        if (onCall) onCall("sendLogout");
    }
    void getGroupList() override {
        calls.push_back("getGroupList");
        if (onCall) onCall("getGroupList");
    }
    void networkBecameReachable() override { ++networkBack; }
    bool isXmppConnected() const override { return connected; }
    std::vector<std::string> calls;
    int networkBack = 0;  // apart from calls: the launch's first look tells it too
    std::vector<std::optional<ChatUser>> users;
    std::shared_ptr<ChatSessionHolder> holder;
    std::function<void(const std::string&)> onCall;
    bool connected = true;
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        std::filesystem::remove(fnd::Paths::inDocuments(PELXWebServiceHelper::kSessionFileName), ec);
        device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
        fnd::Settings::instance().set("school.host", server.hostAndPort());
        Global::setMachineIdentifierSource([] { return std::string("iPhone4,1"); });
        Global::setSystemVersionSource([] { return std::string("7.1"); });
        facade = PELXWebServiceHelper::alloc();
        PELXWebServiceHelper::setChatSessionLink(chat);
    }
    void TearDown() override {
        PELXWebServiceHelper::setChatSessionLink({});
        Global::setMachineIdentifierSource(nullptr);
        Global::setSystemVersionSource(nullptr);
        fnd::Settings::instance().reset();
    }

    // The session file's path once the writes on their way to it are done.
    std::string sessionFileOnDisk() const {
        fnd::FilesWrittenLater::shared().synchronize();
        return facade->dataFilePath();
    }

    // Queues one login answer and logs in with the given account.
    LoginOutcome loginOutcome(const std::string& fields, const std::string& password = "pw123456") {
        server.enqueueFor(kLoginPath, testsupport::Answer::ok(loginAnswer(fields), kSoap12Type));
        return facade->login({"20260001", password});
    }
    bool loginWith(const std::string& fields, const std::string& password = "pw123456") {
        return loginOutcome(fields, password).accepted();
    }

    std::vector<std::shared_ptr<ui::AlertView>> alerts() const { return ui::AlertView::shownAlerts(); }

    fnd::ScopedManualClock clock;
    net::ScopedScriptedReachability route{net::NetworkStatus::ReachableViaWiFi};
    ui::test::UiEnvironment ui;
    testsupport::FakeHttpServer server;
    std::shared_ptr<RecordingChatLink> chat = std::make_shared<RecordingChatLink>();
    std::shared_ptr<PELXWebServiceHelper> facade;
};

}  // namespace facadetest
