#pragma once
// A loopback TCP forwarder between a client and a server, which a test can cut (both
// sides closed) or stall (the sockets stay open but nothing passes any more, or nothing from
// the client: what it says never reaches the server, as when it dies before it is sent).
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
    void stallFromClient();

private:
    void run();
    int listener_ = -1;
    int port_ = -1;
    int targetPort_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> stalledFromClient_{false};
    std::thread thread_;
};

}  // namespace xmpp::testing
