#pragma once
// Device information for the login's device text: network route, device model, system
// version. The network route comes from a reachability probe and the Wi-Fi answer goes to
// the session through a sink; both are connected by the layers that own them.
#include <functional>
#include <mutex>
#include <string>

class Global {
public:
    enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };
    // Current state of the route to a host, asked once, synchronously.
    using ReachabilityProbe = std::function<NetworkStatus(const std::string& host)>;
    using WifiSink = std::function<void(bool isWifi)>;
    using TextSource = std::function<std::string()>;

    // Host whose route checkNetWork tests (setting "network.checkHost").
    static std::string checkHost();

    // Asks the probe about checkHost(): not reachable -> isWifi false, false; Wi-Fi ->
    // isWifi true, true; cellular -> isWifi false, true. Without a probe the state cannot be
    // obtained, which counts as not reachable.
    static bool checkNetWork();
    // The model name for a few known machine identifiers, else the identifier itself.
    static std::string getDeviceVersion();
    // The system's version text.
    static std::string getOSVersion();

    // Hooks; nullptr disconnects (the machine identifier and version fall back to uname).
    static void setReachabilityProbe(ReachabilityProbe probe);
    static void setWifiSink(WifiSink sink);
    static void setMachineIdentifierSource(TextSource source);
    static void setSystemVersionSource(TextSource source);

    static Global& sharedInstance();
    bool isClicked = false;

private:
    Global() = default;
};
