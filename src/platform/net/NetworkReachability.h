#pragma once
// The network reachability monitor: not reachable, Wi-Fi or cellular, with a change
// notification on the main run loop. In a normal run the state comes from the routing
// table (a default route means Wi-Fi), with no look-up and no packet sent; tests install a
// ScriptedReachability and move it by hand.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace net {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

// Posted on the main queue after a started monitor's state changed; the object is the
// monitor as std::shared_ptr<NetworkReachability>.
inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Where the states come from.
class ReachabilitySource {
public:
    virtual ~ReachabilitySource() = default;
    // host empty: the general internet route.
    virtual NetworkStatus status(const std::string& host) = 0;
    // Seconds between two looks by a started monitor; 0: the source announces changes itself
    // through changed().
    virtual double pollInterval() const { return 0; }
};

// The machine's routing table: Wi-Fi when /proc/net/route (or route6) has a default route.
class SystemReachabilitySource final : public ReachabilitySource {
public:
    NetworkStatus status(const std::string& host) override;
    double pollInterval() const override { return 2.0; }
};

class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    // The general internet route (the all-zero address).
    static std::shared_ptr<NetworkReachability> reachabilityForInternetConnection();
    static std::shared_ptr<NetworkReachability> reachabilityWithHostName(const std::string& host);

    // True only when the internet route is cellular.
    static bool IsEnable3G();

    NetworkStatus currentReachabilityStatus() const;
    // Starts change notifications (scheduled on the main run loop). True when started.
    bool startNotifier();
    void stopNotifier();
    const std::string& hostName() const { return host_; }

    ~NetworkReachability();

    // The process's source (the system one until replaced). nullptr restores it.
    static void setSource(std::shared_ptr<ReachabilitySource> source);
    static std::shared_ptr<ReachabilitySource> source();
    // Makes every started monitor look again now and post when its state moved (called
    // by a source that announces its own changes; thread-safe).
    static void sourceChanged();

    struct Impl;

private:
    explicit NetworkReachability(std::string host);
    std::string host_;
    std::shared_ptr<Impl> impl_;
};

// A stand-in whose state a test sets; setStatus announces the change.
class ScriptedReachability final : public ReachabilitySource {
public:
    explicit ScriptedReachability(NetworkStatus initial = NetworkStatus::ReachableViaWiFi);
    NetworkStatus status(const std::string& host) override;
    void setStatus(NetworkStatus status);
    // A state for one named host only (others follow the general state).
    void setHostStatus(const std::string& host, NetworkStatus status);

private:
    mutable std::mutex mutex_;
    NetworkStatus status_;
    std::vector<std::pair<std::string, NetworkStatus>> hosts_;
};

// Installs a ScriptedReachability for a scope (tests).
class ScopedScriptedReachability {
public:
    explicit ScopedScriptedReachability(NetworkStatus initial = NetworkStatus::ReachableViaWiFi);
    ~ScopedScriptedReachability();
    ScriptedReachability& operator*() { return *source_; }
    ScriptedReachability* operator->() { return source_.get(); }

private:
    std::shared_ptr<ScriptedReachability> source_;
};

}  // namespace net
