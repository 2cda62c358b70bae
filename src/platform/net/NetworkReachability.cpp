/*
 * Answers whether the network is reachable from a replaceable source, and tells started monitors
 * when that answer moves. startNotifier records a first state and puts the monitor in gStarted; a
 * poll timer, a scripted change or setSource then leads to sourceChanged, which compares the state
 * of each live monitor with the recorded one and queues a notification on the main queue.
 * gMonitorsMutex guards the source and the list, while each monitor's own mutex guards its running
 * state. startNotifier takes gMonitorsMutex while it holds a monitor's mutex, so the reverse
 * nesting could deadlock.
 */
#include "platform/net/NetworkReachability.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace net {

namespace {

// A default route in the IPv4 table (destination 00000000) or the IPv6 one (::/0).
bool hasDefaultRoute() {
    // A table that cannot be opened makes its reads fail at once, so it counts as having no
    // default route.
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // column titles
    while (std::getline(v4, line)) {
        std::istringstream in(line);
        std::string iface, destination, gateway, flags;
        in >> iface >> destination >> gateway >> flags;
        if (iface != "lo" && destination == "00000000") return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream in(line);
        std::string destination, prefix, src, srcPrefix, nextHop, metric, ref, use, flags, iface;
        in >> destination >> prefix >> src >> srcPrefix >> nextHop >> metric >> ref >> use >> flags >> iface;
        // An all-zero next hop names no gateway, so such an entry does not count even when its
        // destination is ::/0.
        if (iface != "lo" && prefix == "00" && destination == std::string(32, '0') && nextHop != std::string(32, '0'))
            return true;
    }
    return false;
}

std::mutex gMonitorsMutex;
std::shared_ptr<ReachabilitySource> gSource;
// Started monitors (weak: a monitor that goes away stops by itself).
std::vector<std::weak_ptr<NetworkReachability>> gStarted;

}  // namespace

NetworkStatus SystemReachabilitySource::status(const std::string&) {
    return hasDefaultRoute() ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}

struct NetworkReachability::Impl {
    std::mutex mutex;
    bool started = false;
    // The state a new look is compared with; a difference is what makes a monitor post.
    NetworkStatus last = NetworkStatus::NotReachable;
    fnd::TimerToken poll;
};

NetworkReachability::NetworkReachability(std::string host) : host_(std::move(host)), impl_(std::make_shared<Impl>()) {}

NetworkReachability::~NetworkReachability() = default;

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityForInternetConnection() {
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(std::string()));
}

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityWithHostName(const std::string& host) {
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(host));
}

bool NetworkReachability::IsEnable3G() {
    // SystemReachabilitySource answers Wi-Fi or not reachable, so under it this is false.
    return reachabilityForInternetConnection()->currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
}

void NetworkReachability::setSource(std::shared_ptr<ReachabilitySource> source) {
    {
        std::lock_guard lock(gMonitorsMutex);
        gSource = std::move(source);
    }
    // The mutex is released first because sourceChanged locks it again, and a std::mutex cannot be
    // locked twice by one thread.
    sourceChanged();
}

std::shared_ptr<ReachabilitySource> NetworkReachability::source() {
    std::lock_guard lock(gMonitorsMutex);
    if (!gSource) gSource = std::make_shared<SystemReachabilitySource>();
    return gSource;
}

NetworkStatus NetworkReachability::currentReachabilityStatus() const { return source()->status(host_); }

bool NetworkReachability::startNotifier() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->started) return true;
        impl_->started = true;
        // Recorded before the monitor joins the list, so sourceChanged has a real starting state
        // to compare with.
        impl_->last = currentReachabilityStatus();
    }
    {
        std::lock_guard lock(gMonitorsMutex);
        std::erase_if(gStarted, [](const auto& w) { return w.expired(); });
        gStarted.push_back(weak_from_this());
    }
    const double interval = source()->pollInterval();
    if (interval > 0) {
        std::weak_ptr<NetworkReachability> weak = weak_from_this();
        fnd::mainQueue().async([weak, interval] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->impl_->mutex);
            // stopNotifier may have run while this block waited in the queue; a timer added now
            // would poll for a stopped monitor.
            if (!self->impl_->started) return;
            self->impl_->poll = fnd::RunLoop::main().addTimer(interval, true, [] { sourceChanged(); });
        });
    }
    return true;
}

void NetworkReachability::stopNotifier() {
    std::lock_guard lock(impl_->mutex);
    impl_->started = false;
    impl_->poll.cancel();
}

void NetworkReachability::sourceChanged() {
    std::vector<std::shared_ptr<NetworkReachability>> monitors;
    {
        std::lock_guard lock(gMonitorsMutex);
        // Strong references keep the monitors alive through the loop below, which runs after
        // gMonitorsMutex is released because the state look-up locks it again.
        for (auto& w : gStarted)
            if (auto m = w.lock()) monitors.push_back(m);
    }
    for (auto& m : monitors) {
        const NetworkStatus now = m->currentReachabilityStatus();
        {
            std::lock_guard lock(m->impl_->mutex);
            if (!m->impl_->started || now == m->impl_->last) continue;
            // Written under the same lock as the comparison, so two threads that see the same
            // change queue one notification.
            m->impl_->last = now;
        }
        std::weak_ptr<NetworkReachability> weak = m;
        fnd::mainQueue().async([weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(self->impl_->mutex);
                // A monitor stopped between the change and its delivery stays silent.
                if (!self->impl_->started) return;
            }
            fnd::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, self);
        });
    }
}

ScriptedReachability::ScriptedReachability(NetworkStatus initial) : status_(initial) {}

NetworkStatus ScriptedReachability::status(const std::string& host) {
    std::lock_guard lock(mutex_);
    for (const auto& [h, s] : hosts_)
        if (h == host) return s;
    return status_;
}

void ScriptedReachability::setStatus(NetworkStatus status) {
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    // mutex_ must be free here: sourceChanged can call status on this object, which locks it.
    NetworkReachability::sourceChanged();
}

void ScriptedReachability::setHostStatus(const std::string& host, NetworkStatus status) {
    {
        std::lock_guard lock(mutex_);
        // Removing the old entry first keeps one entry per host, so the first match in status is
        // the newest state.
        std::erase_if(hosts_, [&](const auto& p) { return p.first == host; });
        hosts_.emplace_back(host, status);
    }
    NetworkReachability::sourceChanged();
}

ScopedScriptedReachability::ScopedScriptedReachability(NetworkStatus initial)
    : source_(std::make_shared<ScriptedReachability>(initial)) {
    NetworkReachability::setSource(source_);
}

ScopedScriptedReachability::~ScopedScriptedReachability() { NetworkReachability::setSource(nullptr); }

}  // namespace net
