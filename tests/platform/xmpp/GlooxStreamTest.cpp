#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/Stanza.h"
#include "platform/xmpp/Stream.h"
#include "support/xmpp/GroupComponent.h"
#include "support/xmpp/ProsodyServer.h"
#include "support/xmpp/RecordingDelegate.h"
#include "support/xmpp/TcpForwarder.h"

using namespace xmpp;
using xmpp::testing::RecordingDelegate;

namespace {

constexpr const char* kResource = "iphone_student_1.0.8";

bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
    return fnd::RunLoop::current().runUntil(pred, seconds);
}

class GlooxStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server = xmpp::testing::ProsodyServer::start({{"1001", "pluto"}, {"school", "harness-secret"}}, &error);
        ASSERT_TRUE(server) << error;
    }
    void TearDown() override {
        if (HasFailure() && server) std::cerr << server->log();
    }

    ConnectOptions clientOptions(int port = 0) const {
        ConnectOptions o;
        o.host = "127.0.0.1";
        o.port = port ? port : server->c2sPort();
        o.user = "1001";
        o.domain = server->domain();
        o.resource = kResource;
        o.caFile = server->caFile();
        return o;
    }

    // Connects and authenticates a stream; true once online.
    bool bringOnline(Stream& s, RecordingDelegate& rec, ConnectOptions o, const std::string& password) {
        s.setDelegate(&rec);
        if (!s.connect(o)) return false;
        if (!waitFor([&] { return rec.has("connect") || rec.has("disconnect"); })) return false;
        if (!rec.has("connect")) return false;
        s.authenticate(password);
        return waitFor([&] { return rec.has("authenticate") || rec.has("not-authenticate"); }) &&
               rec.has("authenticate");
    }

    // The school side: a second client whose address the server module forwards to.
    void startHarness() {
        harness = makeGlooxStream();
        ConnectOptions o = clientOptions();
        o.user = "school";
        o.resource = "harness";
        ASSERT_TRUE(bringOnline(*harness, harnessRec, o, "harness-secret"));
    }

    std::string clientJid() const { return "1001@" + server->domain() + "/" + kResource; }

    std::unique_ptr<xmpp::testing::ProsodyServer> server;
    std::unique_ptr<Stream> harness;
    RecordingDelegate harnessRec;
};

}  // namespace

TEST_F(GlooxStreamTest, ConnectsOverTlsAuthenticatesAndGoesOnline) {
    fnd::LogCapture log;
    RecordingDelegate rec;
    auto s = makeGlooxStream();
    ConnectOptions o = clientOptions();
    o.logTraffic = true;
    ASSERT_TRUE(bringOnline(*s, rec, o, "pluto")) << rec.lastError().description << "\n" << log.joined();
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"connect", "authenticate"}));
    EXPECT_EQ(s->myJid(), clientJid());
    // No password and no SASL payload in the traffic log; no automatic presence went out.
    EXPECT_TRUE(log.contains("<auth"));
    EXPECT_FALSE(log.contains("pluto"));
    EXPECT_FALSE(log.contains("AHBsdXRv"));
    EXPECT_FALSE(log.contains("-> <presence")) << log.joined();
}
