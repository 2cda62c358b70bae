/*
 * Checks the network test and the device and system names, with scripted sources in place of the
 * real device. The sink and the sources are static state of Global, so the fixture clears them
 * after each test. With no source set, the names come from uname.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <optional>

#include "common/Global.h"
#include "platform/net/NetworkReachability.h"

namespace {

class GlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown() must remove it before the fixture is
        // destroyed.
        Global::setWifiSink([this](bool wifi) { isWifi = wifi; });
    }
    void TearDown() override {
        Global::setWifiSink(nullptr);
        Global::setMachineIdentifierSource(nullptr);
        Global::setSystemVersionSource(nullptr);
    }
    // Empty until the sink is first called, which keeps "not reported" apart from false.
    std::optional<bool> isWifi;
};

}  // namespace

TEST_F(GlobalTest, CheckNetWorkSetsTheWifiFlagFromTheRoute) {
    using S = net::NetworkStatus;
    struct Case {
        S status;
        bool reachable, wifi;
    } cases[] = {
        {S::ReachableViaWiFi, true, true}, {S::ReachableViaWWAN, true, false}, {S::NotReachable, false, false}};
    net::ScopedScriptedReachability reachability(S::NotReachable);
    for (const Case& c : cases) {
        // Only the check host's route counts.
        reachability->setStatus(c.status == S::NotReachable ? S::ReachableViaWiFi : S::NotReachable);
        reachability->setHostStatus(Global::checkHost(), c.status);
        // Starting from the opposite value makes the check below fail if the sink is not called at
        // all.
        isWifi = !c.wifi;
        EXPECT_EQ(Global::checkNetWork(), c.reachable);
        EXPECT_EQ(isWifi, c.wifi);
    }
}

// Identifiers outside the table come back unchanged. The match is case-sensitive, so "iphone4,1"
// is not translated.
TEST_F(GlobalTest, DeviceModelNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,3", "iPhone4 CDMA版(iPhone4(vz))"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5"},
        {"iPad1,1", "iPad"},
        {"iPad2,3", "iPad2"},
        {"iPhone7,2", "iPhone7,2"},
        {"iphone4,1", "iphone4,1"},
        {"", ""},
    };
    for (const auto& [identifier, model] : cases) {
        // The identifier is copied into the closure under a new name, as a structured binding
        // cannot be captured directly in C++17.
        Global::setMachineIdentifierSource([id = identifier] { return id; });
        EXPECT_EQ(Global::getDeviceVersion(), model) << identifier;
    }
}

TEST_F(GlobalTest, ThisMachineReportsUname) {
    struct utsname name {};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(Global::getDeviceVersion(), name.machine);
    EXPECT_EQ(Global::getOSVersion(), name.release);
    // Once a source is set, its answer takes the place of the uname release.
    Global::setSystemVersionSource([] { return std::string("8.1.2"); });
    EXPECT_EQ(Global::getOSVersion(), "8.1.2");
}
