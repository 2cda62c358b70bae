#pragma once
// Device information for the login's device text: network route, device model, system
// version. The Wi-Fi answer goes to the session through a sink that the session connects.
#include <functional>
#include <string>

class Global {
public:
    using WifiSink = std::function<void(bool isWifi)>;
    using TextSource = std::function<std::string()>;

    // Host whose route checkNetWork tests (setting "network.checkHost").
    static std::string checkHost();

    // Asks a reachability monitor for checkHost() once (not started): not reachable ->
    // isWifi false, false; Wi-Fi -> isWifi true, true; cellular -> isWifi false, true.
    static bool checkNetWork();
    // The model name for a few known machine identifiers, else the identifier itself.
    static std::string getDeviceVersion();
    // The system's version text.
    static std::string getOSVersion();

    // Hooks; nullptr disconnects (the machine identifier and version fall back to uname).
    static void setWifiSink(WifiSink sink);
    static void setMachineIdentifierSource(TextSource source);
    static void setSystemVersionSource(TextSource source);

    static Global& sharedInstance();
    bool isClicked = false;

private:
    Global() = default;
};
