/*
 * Relays TCP connections between a loopback port and a target port, and breaks them on demand. One
 * thread runs the whole relay in run(): it accepts, connects onward, copies bytes both ways and
 * closes. The test's calls only set flags, which that thread looks at on each round of its loop.
 * After construction only that thread opens the listener or touches the connection pairs, so these
 * need no lock.
 */
#include "support/xmpp/TcpForwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace xmpp::testing {
namespace {

// Address and port go into the structure in network byte order, hence htonl and htons.
sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

}  // namespace

TcpForwarder::TcpForwarder(int targetPort) : targetPort_(targetPort) {
    port_ = 0;
    // Listening starts before the thread does, so the port is chosen by the time the constructor
    // returns.
    listen();
    thread_ = std::thread([this] { run(); });
}

TcpForwarder::~TcpForwarder() {
    // The thread notices the flag within one poll timeout. The listener is closed after the join
    // because run() uses it until it ends.
    stop_ = true;
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

// Listens on port_ (a free one the first time).
bool TcpForwarder::listen() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets the same port be bound again while old connections on it are still in TIME_WAIT, as
    // happens when refusing ends.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = loopback(port_);
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 8) != 0) {
        ::close(s);
        return false;
    }
    // Binding to port 0 makes the system choose one. The choice is kept in port_, so a later call
    // listens on the same port.
    if (port_ == 0) {
        socklen_t len = sizeof addr;
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    listener_ = s;
    return true;
}

void TcpForwarder::cut() { cut_ = true; }
void TcpForwarder::stall() { stalled_ = true; }
void TcpForwarder::stallFromClient() { stalledFromClient_ = true; }

bool TcpForwarder::refuseNew(bool refuse) {
    refusing_ = refuse;
    // The port is closed or open again once the forwarding thread has seen it (within a
    // poll); a port another program took meanwhile stays closed, and the test finds out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // refused_ is written by the forwarding thread, so this waits for the listener's real state
    // and not just for the request.
    while (refused_ != refuse && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return refused_ == refuse;
}

void TcpForwarder::run() {
    struct Pair {
        // Both descriptors are set to -1 once the pair is closed, which marks it for removal at
        // the end of the round.
        int client, server;
        bool watched = false;    // reset after TLS
        bool proceeded = false;  // the server's <proceed/> passed
        std::string records;     // the client's bytes since, not yet a whole TLS record
        int applicationData = 0;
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
        // Closing the listening socket refuses what comes next and resets what waits in its
        // backlog; it listens on the same port again when asked.
        if (refusing_ && listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
        if (!refusing_ && listener_ < 0 && !listen()) {
            // The port could not be bound again yet; refused_ stays true and the next round
            // retries.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        refused_ = listener_ < 0;
        // Pairs are closed before new connections are accepted in this round, so a cut does not
        // touch a client that is still waiting in the backlog.
        if (cut_) {
            closeAll();
            cut_ = false;
        }
        // A closed listener is left out of the poll by its negative descriptor.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        // While stalled, the pairs stay open but are not polled, so their bytes wait in the
        // kernel's buffers and neither side sees a close. New connections are still accepted.
        if (!stalled_)
            for (auto& p : pairs) {
                // With no events requested, poll still reports a hang-up or an error on the
                // client's side.
                fds.push_back({p.client, static_cast<short>(stalledFromClient_ ? 0 : POLLIN), 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        // The 20 ms limit lets the loop look at the flags again even when no bytes move.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in addr = loopback(targetPort_);
                if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    Pair added;
                    added.client = c;
                    added.server = s;
                    // Taken once, at accept, so a later change of the setting affects new
                    // connections only.
                    added.watched = resetAfterTls_.load();
                    pairs.push_back(std::move(added));
                } else {
                    ::close(c);
                    ::close(s);
                }
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Entry 0 is the listener and each pair has two entries: 1 and 2 belong to pair 0, 3
            // and 4 to pair 1. A pair accepted in this round has no entries yet and was added at
            // the end, so the indexes still fit.
            Pair& p = pairs[(i - 1) / 2];
            // The client's entry may have closed the pair earlier in this same round; the server's
            // entry then names a closed descriptor.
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
            // The client's bytes are parsed as TLS records only after the server's go-ahead for
            // STARTTLS; before that they are plain XML.
            if (p.watched && !fromClient && !p.proceeded)
                p.proceeded = std::string_view(buf, static_cast<std::size_t>(n)).find("<proceed") !=
                              std::string_view::npos;
            if (p.watched && fromClient && p.proceeded) {
                p.records.append(buf, static_cast<std::size_t>(n));
                bool reset = false;
                // A TLS record starts with five bytes: type, two of version, two of length with
                // the high byte first. Length bytes 1 and 2 mean 258, so the record takes 263
                // bytes. An incomplete record stays in the string for the next read.
                while (p.records.size() >= 5) {
                    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(p.records[3]) << 8 |
                                                                 static_cast<unsigned char>(p.records[4]));
                    if (p.records.size() < 5 + length) break;
                    // Type 23 is application data. For records of types 22, 20, 23, 23, 23 the
                    // count reaches 3 at the fifth, and the connection is reset there. The read
                    // that completes it is not forwarded.
                    reset = reset || (p.records[0] == 23 && ++p.applicationData == 3);
                    p.records.erase(0, 5 + length);
                }
                if (reset) {
                    // Lingering for zero seconds makes close() send a reset instead of an orderly
                    // end, so the client sees an abrupt failure.
                    const linger hard{1, 0};
                    setsockopt(p.client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    ::close(p.client);
                    ::close(p.server);
                    p.client = p.server = -1;
                    continue;
                }
            }
            const int to = fromClient ? p.server : p.client;
            for (ssize_t off = 0; off < n;) {
                // send() may take only part of the bytes, so the loop continues from off.
                // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE
                // that would end the process.
                const ssize_t w = ::send(to, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                if (w <= 0) break;
                off += w;
            }
        }
        // Pairs are removed only after the loop, because the entries in fds refer to them by
        // index.
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    closeAll();
}

}  // namespace xmpp::testing
