#pragma once
// A loopback TCP forwarder between a client and a server, which a test can cut (both
// sides closed) or stall (the sockets stay open but nothing passes any more).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace xmpp::testing {

class TcpForwarder {
public:
    explicit TcpForwarder(int targetPort);
    ~TcpForwarder();
    int port() const { return port_; }
    void cut();
    void stall();

private:
    void run();
    int listener_ = -1;
    int port_ = -1;
    int targetPort_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> stalled_{false};
    std::thread thread_;
};

}  // namespace xmpp::testing
