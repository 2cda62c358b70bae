/*
 * Answers questions about the device's network route, model and system version, using hooks that
 * can receive or replace the answers. A setter stores a hook under one mutex; a query copies the
 * hook under that mutex and calls the copy after the lock is released, so a hook may itself call a
 * setter without deadlock. The two text queries fall back to uname when no source is set.
 */
#include "common/Global.h"

#include <sys/utsname.h>

#include <mutex>
#include <utility>

#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"

namespace {

const fnd::SettingKey kCheckHost{"network.checkHost", "www.example.com",
                                 "public web host whose route decides the login's network flag"};

struct Hooks {
    std::mutex mutex;
    Global::WifiSink wifi;
    Global::TextSource machine;
    Global::TextSource version;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// The member pointer picks the hook, so one template serves both hook types. The result is copied
// out before the guard unlocks.
template <typename T>
T copyOf(T Hooks::*member) {
    std::lock_guard lock(hooks().mutex);
    return hooks().*member;
}

template <typename T>
void store(T Hooks::*member, T value) {
    std::lock_guard lock(hooks().mutex);
    hooks().*member = std::move(value);
}

// A failed uname gives a zeroed struct, whose fields read as empty texts; getDeviceVersion then
// matches no model and returns "".
struct utsname systemName() {
    struct utsname name {};
    if (uname(&name) != 0) return {};
    return name;
}

struct ModelName {
    const char* identifier;
    const char* model;
};

constexpr ModelName kModels[] = {
    {"iPhone2,1", "iPhone 3GS"}, {"iPhone3,1", "iPhone 4"}, {"iPhone3,3", "iPhone4 CDMA版(iPhone4(vz))"},
    {"iPhone4,1", "iPhone 4S"},  {"iPhone5,1", "iPhone 5"}, {"iPhone5,2", "iPhone 5"},
    {"iPad1,1", "iPad"},         {"iPad2,1", "iPad2"},      {"iPad2,2", "iPad2"},
    {"iPad2,3", "iPad2"},
};

}  // namespace

std::string Global::checkHost() { return kCheckHost.text(); }

bool Global::checkNetWork() {
    const net::NetworkStatus status =
        net::NetworkReachability::reachabilityWithHostName(checkHost())->currentReachabilityStatus();
    if (const WifiSink sink = copyOf(&Hooks::wifi)) sink(status == net::NetworkStatus::ReachableViaWiFi);
    return status != net::NetworkStatus::NotReachable;
}

std::string Global::getDeviceVersion() {
    const TextSource source = copyOf(&Hooks::machine);
    const std::string identifier = source ? source() : std::string(systemName().machine);
    // Identifiers must match in full: "iPhone5,2" gives "iPhone 5", while one that is not in the
    // table comes back unchanged.
    for (const ModelName& m : kModels)
        if (identifier == m.identifier) return m.model;
    return identifier;
}

std::string Global::getOSVersion() {
    const TextSource source = copyOf(&Hooks::version);
    return source ? source() : std::string(systemName().release);
}

void Global::setWifiSink(WifiSink sink) { store(&Hooks::wifi, std::move(sink)); }
void Global::setMachineIdentifierSource(TextSource source) { store(&Hooks::machine, std::move(source)); }
void Global::setSystemVersionSource(TextSource source) { store(&Hooks::version, std::move(source)); }

Global& Global::sharedInstance() {
    static Global instance;
    return instance;
}
