#include "support/xmpp/TcpForwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace xmpp::testing {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

}  // namespace

TcpForwarder::TcpForwarder(int targetPort) : targetPort_(targetPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = loopback(0);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpForwarder::~TcpForwarder() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void TcpForwarder::cut() { cut_ = true; }
void TcpForwarder::stall() { stalled_ = true; }
void TcpForwarder::stallFromClient() { stalledFromClient_ = true; }

void TcpForwarder::run() {
    struct Pair {
        int client, server;
    };
    std::vector<Pair> pairs;
    auto closeAll = [&] {
        for (auto& p : pairs) {
            ::shutdown(p.client, SHUT_RDWR);
            ::close(p.client);
            ::close(p.server);
        }
        pairs.clear();
    };
    while (!stop_) {
        if (cut_) {
            closeAll();
            cut_ = false;
        }
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        if (!stalled_)
            for (auto& p : pairs) {
                fds.push_back({p.client, static_cast<short>(stalledFromClient_ ? 0 : POLLIN), 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in addr = loopback(targetPort_);
                if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    pairs.push_back({c, s});
                } else {
                    ::close(c);
                    ::close(s);
                }
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Pair& p = pairs[(i - 1) / 2];
            if (p.client < 0) continue;
            const bool fromClient = (i - 1) % 2 == 0;
            char buf[16384];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                // One side closed: close both, as a dropped connection does.
                ::close(p.client);
                ::close(p.server);
                p.client = p.server = -1;
                continue;
            }
            const int to = fromClient ? p.server : p.client;
            for (ssize_t off = 0; off < n;) {
                const ssize_t w = ::send(to, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                if (w <= 0) break;
                off += w;
            }
        }
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    closeAll();
}

}  // namespace xmpp::testing
