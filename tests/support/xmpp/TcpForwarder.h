#pragma once
// A loopback TCP forwarder between a client and a server, which a test can cut (both
// sides closed) or stall (the sockets stay open but nothing passes any more, or nothing from
// the client: what it says never reaches the server, as when it dies before it is sent),
// and have refuse new connections for a while (its port closed, as a host that is gone), or
// reset every connection soon after TLS is up, as a server that drops every stream.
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
    // From its return on, new connections are refused (true) or forwarded again (false,
    // on the same port; false when the port could not be had again within 10 s).
    bool refuseNew(bool refuse);
    // From now on each new connection is reset (the client reads ECONNRESET) when the
    // client, after the server's <proceed/>, has sent its third TLS record of application
    // data: with TLS 1.3 its Finished, the stream's restart, then what it says once the
    // server's features came (the login), so the client saw TLS up and the stream begin.
    void resetAfterTls() { resetAfterTls_ = true; }

private:
    void run();
    bool listen();
    int listener_ = -1;
    int port_ = -1;
    int targetPort_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> stalledFromClient_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<bool> refused_{false};  // what the forwarding thread made of refusing_
    std::atomic<bool> resetAfterTls_{false};
    std::thread thread_;
};

}  // namespace xmpp::testing
