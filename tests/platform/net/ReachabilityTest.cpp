// The reachability monitor with the scripted source, and the system source's promise.
#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"

namespace {

using net::NetworkReachability;
using net::NetworkStatus;

// Three setStatus calls while the notifier runs give two posts, since the repeated
// ReachableViaWWAN adds none. A fourth, after stopNotifier, adds none either.
TEST(NetworkReachability, ScriptedChangesArePostedOnTheMainQueueWithTheMonitor) {
    net::ScopedScriptedReachability scripted(NetworkStatus::ReachableViaWiFi);
    auto monitor = NetworkReachability::reachabilityForInternetConnection();
    std::vector<NetworkStatus> seen;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [&](const fnd::Notification& n) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            // any_cast needs the exact stored type: a post carrying anything but a shared_ptr to
            // NetworkReachability would throw here.
            auto sender = std::any_cast<std::shared_ptr<NetworkReachability>>(n.object);
            EXPECT_EQ(sender, monitor);
            // Records the status read when the handler runs, not one carried by the post, so the
            // test drains the queues before moving from WWAN to NotReachable.
            seen.push_back(sender->currentReachabilityStatus());
        });
    ASSERT_TRUE(monitor->startNotifier());
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    EXPECT_FALSE(NetworkReachability::IsEnable3G());

    scripted->setStatus(NetworkStatus::ReachableViaWWAN);
    fnd::drainQueuesForTesting();
    EXPECT_TRUE(NetworkReachability::IsEnable3G());
    scripted->setStatus(NetworkStatus::ReachableViaWWAN);  // no change, no post
    scripted->setStatus(NetworkStatus::NotReachable);
    fnd::drainQueuesForTesting();
    EXPECT_FALSE(NetworkReachability::IsEnable3G());
    EXPECT_EQ(seen, (std::vector<NetworkStatus>{NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable}));

    monitor->stopNotifier();
    // Draining after this change gives a wrongly queued post its chance to run; without it the
    // size check would prove nothing.
    scripted->setStatus(NetworkStatus::ReachableViaWiFi);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(NetworkReachability, NamedHostHasItsOwnStateAndUnstartedMonitorsPostNothing) {
    net::ScopedScriptedReachability scripted(NetworkStatus::ReachableViaWiFi);
    // Overrides one host only: the general monitor below still reads ReachableViaWiFi.
    scripted->setHostStatus("www.example.cn", NetworkStatus::NotReachable);
    int posts = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(net::kReachabilityChangedNotification,
                                                                      [&](const fnd::Notification&) { ++posts; });
    auto host = NetworkReachability::reachabilityWithHostName("www.example.cn");
    EXPECT_EQ(host->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_EQ(NetworkReachability::reachabilityForInternetConnection()->currentReachabilityStatus(),
              NetworkStatus::ReachableViaWiFi);
    // A real change, but startNotifier was called on neither monitor, so the count stays 0 even
    // after draining.
    scripted->setStatus(NetworkStatus::NotReachable);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(posts, 0);
}

TEST(NetworkReachability, SystemSourceNeverReportsCellular) {
    net::SystemReachabilitySource system;
    // Reads the machine's real network, so only the value that must not appear is checked; the
    // others depend on where the test runs.
    EXPECT_NE(system.status(""), NetworkStatus::ReachableViaWWAN);
}

}  // namespace
