/*
 * Answers HTTP requests on a loopback port with scripted replies and records what was asked. One
 * thread accepts connections and gives each its own worker, which reads a single request, picks
 * and records under the mutex, then holds, delays, cuts or sends the answer. Tests queue answers
 * and read the records from their own threads, so the queue, records, released gates and stop flag
 * share that mutex, and one condition variable announces changes to them. Stopping also uses a
 * pipe, which wakes threads blocked in poll. The SOAP helpers find operation and field names in a
 * body by scanning tags, without an XML parser.
 */
#include "support/http/FakeHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace testsupport {

namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char past ASCII can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Used when an answer brings no reason of its own; a status not listed still gets a word, so the
// status line keeps its three parts.
const char* standardReason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// One tag of an XML text: its name without a prefix, and what kind it is.
struct Tag {
    std::string name;
    // Offsets into the scanned text, so the text between two tags runs from the first one's end to
    // the second one's begin.
    std::size_t begin = 0, end = 0;  // '<' and one past '>'
    bool closing = false, empty = false;
};

// The next start, end or empty-element tag from `from` on (declarations and comments passed over).
std::optional<Tag> nextTag(std::string_view xml, std::size_t from) {
    for (auto at = xml.find('<', from); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const auto close = xml.find('>', at);
        if (close == std::string_view::npos) return std::nullopt;
        if (at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!')) continue;
        Tag tag;
        tag.begin = at;
        tag.end = close + 1;
        // Reading one past '<' stays in bounds because a '>' was found after it. For "</m:login>"
        // the name begins two characters in and, once the prefix is dropped, is "login"; for
        // "<m:pw/>" it ends at the slash and is "pw".
        tag.closing = xml[at + 1] == '/';
        tag.empty = xml[close - 1] == '/';
        const auto nameBegin = at + (tag.closing ? 2 : 1);
        const auto nameEnd = xml.find_first_of(" \t\r\n/>", nameBegin);
        std::string_view name = xml.substr(nameBegin, nameEnd - nameBegin);
        if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        tag.name = std::string(name);
        return tag;
    }
    return std::nullopt;
}

// The start tag of a SOAP request's operation element: the first element inside Body.
std::optional<Tag> operationTag(std::string_view xml) {
    for (auto tag = nextTag(xml, 0); tag; tag = nextTag(xml, tag->end))
        if (!tag->closing && !tag->empty && tag->name == "Body") {
            // A Body closed at once has no operation: the next tag is then its own end tag, which
            // gives nullopt.
            auto inner = nextTag(xml, tag->end);
            return inner && !inner->closing ? inner : std::nullopt;
        }
    return std::nullopt;
}

}  // namespace

std::string RecordedRequest::operation() const {
    if (auto action = header("SOAPAction")) {
        std::string text = *action;
        text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
        text = text.substr(text.find_last_of('/') + 1);
        if (!text.empty()) return text;
    }
    const auto tag = operationTag(body);
    return tag ? tag->name : std::string();
}

// Lists the innermost elements as "name=value" in wire order, the form Answer::forOperation is
// matched against. After the operation's start tag, "<a><b>1</b><c/></a>" gives "b=1" and "c=";
// "a" is left out because the next tag is not its own end. Values stay as sent, with entities such
// as &amp; not decoded. A body without an operation is scanned from its start.
std::vector<std::string> RecordedRequest::fields() const {
    std::vector<std::string> out;
    const auto op = operationTag(body);
    for (auto tag = nextTag(body, op ? op->end : 0); tag; tag = nextTag(body, tag->end)) {
        if (tag->closing) continue;
        if (tag->empty) {
            out.push_back(tag->name + "=");
            continue;
        }
        const auto next = nextTag(body, tag->end);
        if (next && next->closing && next->name == tag->name)
            out.push_back(tag->name + "=" + body.substr(tag->end, next->begin - tag->end));
    }
    return out;
}

// Names compare without regard to case, as HTTP has it, and the first matching line wins if a
// header is repeated. Lines without a colon are passed over.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    const std::string want = lower(name);
    for (const auto& line : headerLines) {
        auto colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == want) return trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

std::vector<std::string> RecordedRequest::headerNames() const {
    std::vector<std::string> names;
    for (const auto& line : headerLines) names.push_back(line.substr(0, line.find(':')));
    return names;
}

Answer Answer::ok(std::string body, std::string contentType) {
    return withStatus(200, std::move(body), std::move(contentType));
}

Answer Answer::withStatus(int status, std::string body, std::string contentType) {
    Answer a;
    a.status = status;
    a.body = std::move(body);
    // An empty content type leaves the header out altogether instead of sending it blank.
    if (!contentType.empty()) a.headers.emplace_back("Content-Type", std::move(contentType));
    return a;
}

Answer Answer::cut(std::string fullBody, std::size_t afterBytes, std::string contentType) {
    // The full body is kept, since serve() works out the length it announces from it; the client
    // is promised more than arrives.
    Answer a = ok(std::move(fullBody), std::move(contentType));
    a.kind = Kind::CutAfter;
    a.cutAfterBytes = afterBytes;
    return a;
}

Answer Answer::closeWithoutAnswer() {
    Answer a;
    a.kind = Kind::CloseWithoutAnswer;
    return a;
}

Answer Answer::silent() {
    Answer a;
    a.kind = Kind::Silent;
    return a;
}

// This and the setters below return the answer itself, so calls can be chained while it is built.
// A Content-Length or Connection header given here replaces the one serve() would add.
Answer& Answer::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Answer& Answer::delay(double seconds) {
    delaySeconds = seconds;
    return *this;
}

// Both conditions narrow which request may take this answer, see Impl::fits(). An empty name or an
// empty list sets no condition.
Answer& Answer::forOperation(std::string name, std::vector<std::string> withFields) {
    operation = std::move(name);
    fields = std::move(withFields);
    return *this;
}

Answer& Answer::heldUntil(std::string name) {
    gate = std::move(name);
    return *this;
}

struct FakeHttpServer::Impl {
    int listenFd = -1;
    // The destructor writes one byte to it and no thread reads that byte, so the read end stays
    // readable and a single write wakes every thread that polls it, now or later.
    int stopPipe[2] = {-1, -1};
    std::uint16_t port = 0;
    std::thread acceptThread;

    // Guards the queue, the fallback, the released gates, the records, the workers and the stop
    // flag.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    struct Worker {
        std::thread thread;
        // Shared between the worker and its entry in the vector, because the entry moves when the
        // vector grows or an earlier one is erased.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers;
    struct Queued {
        std::string path;  // empty: any path
        Answer answer;
    };
    std::deque<Queued> queued;
    Answer fallback = Answer::withStatus(404, "not found");
    // Names stay here once released, so a gate opened before its request arrives does not hold it,
    // and later answers with the same gate pass too.
    std::set<std::string> released;
    std::vector<RecordedRequest> recorded;
    // Atomic, so workers add to it and tests read it without the mutex.
    std::atomic<std::size_t> bodyBytesSent{0};
    bool stopping = false;

    // Waits up to seconds (real time) unless the server stops; false when stopping.
    bool pause(double seconds) {
        // Without a delay the stop flag is asked directly. Otherwise poll serves as a sleep the
        // stop pipe can cut short: 0 means the time ran out, while a readable pipe gives 1 and so
        // false.
        if (seconds <= 0) return !isStopping();
        pollfd p{stopPipe[0], POLLIN, 0};
        int ms = static_cast<int>(seconds * 1000);
        return ::poll(&p, 1, ms) == 0;
    }

    bool isStopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Reads at least one byte into buf; false on close, error or stop.
    bool readSome(int fd, std::string& buf) {
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            int r = ::poll(p, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            // Stopping goes before any data that is ready as well, so a worker does not go on
            // reading from a busy client during shutdown. A hang-up is not handled here: recv
            // reports it as 0 below.
            if (r < 0 || (p[1].revents & POLLIN)) return false;
            char tmp[16384];
            ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buf.append(tmp, static_cast<std::size_t>(n));
            return true;
        }
    }

    bool sendAll(int fd, std::string_view data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
            // SIGPIPE would by default end the whole test process. send may take only part of the
            // data, hence the loop.
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads one request; nullopt when the peer went away first.
    std::optional<RecordedRequest> readRequest(int fd) {
        std::string buf;
        std::size_t headEnd;
        while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
            if (!readSome(fd, buf)) return std::nullopt;
        }
        RecordedRequest req;
        std::string head = buf.substr(0, headEnd);
        std::size_t pos = 0;
        bool first = true;
        // The last line has no CRLF left, so its end is the end of the head. For "GET /
        // HTTP/1.1\r\nA: b", 20 bytes long, the lines start at 0 and 16, and pos then becomes 22,
        // which ends the loop.
        while (pos <= head.size()) {
            auto eol = head.find("\r\n", pos);
            if (eol == std::string::npos) eol = head.size();
            std::string line = head.substr(pos, eol - pos);
            if (first) {
                req.requestLine = line;
                first = false;
            } else if (!line.empty()) {
                req.headerLines.push_back(line);
            }
            pos = eol + 2;
        }
        auto sp1 = req.requestLine.find(' ');
        auto sp2 = req.requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        if (sp1 != std::string::npos) {
            req.method = req.requestLine.substr(0, sp1);
            // For "POST /a?x=1 HTTP/1.1" the spaces are at 4 and 11, so the target is the 6
            // characters from 5 on. The query stays in it; pick() takes it off for matching.
            req.target = req.requestLine.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
        }
        // Whatever came in the same reads as the head is already the start of the body, so it is
        // carried over, not awaited again.
        std::string rest = buf.substr(headEnd + 4);
        // A client that asks this may hold its body back until the interim reply comes, so it must
        // go out before the body is awaited.
        if (auto expect = req.header("Expect"); expect && lower(*expect) == "100-continue")
            sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        if (auto te = req.header("Transfer-Encoding"); te && lower(*te).find("chunked") != std::string::npos) {
            // Decode a chunked body.
            std::string body;
            std::size_t at = 0;
            for (;;) {
                std::size_t eol;
                while ((eol = rest.find("\r\n", at)) == std::string::npos)
                    if (!readSome(fd, rest)) return std::nullopt;
                // Sizes are hexadecimal. In "5\r\nhello\r\n0\r\n\r\n" the first chunk starts at 3
                // and needs 10 bytes in all, counting its CRLF; the next size line, at 10, says 0,
                // and once its closing CRLF is in at byte 15 the loop ends.
                std::size_t size = std::stoul(rest.substr(at, eol - at), nullptr, 16);
                at = eol + 2;
                while (rest.size() < at + size + 2)
                    if (!readSome(fd, rest)) return std::nullopt;
                body.append(rest, at, size);
                at += size + 2;
                if (size == 0) break;
            }
            req.body = body;
            // The raw form keeps the chunk framing as it came, while the body holds only the
            // decoded content.
            req.raw = buf.substr(0, headEnd + 4) + rest;
        } else {
            std::size_t length = 0;
            if (auto cl = req.header("Content-Length")) length = std::stoul(*cl);
            // Without a Content-Length the length is 0 and the body is empty. Bytes beyond the
            // length are left out of both body and raw.
            while (rest.size() < length)
                if (!readSome(fd, rest)) return std::nullopt;
            req.body = rest.substr(0, length);
            req.raw = buf.substr(0, headEnd + 4) + req.body;
        }
        return req;
    }

    // Whether a queued answer is meant for the request (path without its query, operation, fields).
    static bool fits(const Queued& q, const std::string& path, const std::string& operation,
                     const std::vector<std::string>& fields) {
        if (!q.path.empty() && q.path != path) return false;
        if (!q.answer.operation.empty() && q.answer.operation != operation) return false;
        // Each wanted field must occur as exactly the same "name=value"; their order and any
        // further fields of the request do not matter.
        return std::all_of(q.answer.fields.begin(), q.answer.fields.end(), [&](const std::string& f) {
            return std::find(fields.begin(), fields.end(), f) != fields.end();
        });
    }

    // Called with the mutex held.
    Answer pick(const RecordedRequest& req) {
        const std::string path = req.target.substr(0, req.target.find('?'));
        const std::string operation = req.operation();
        const std::vector<std::string> fields = req.fields();
        const auto first = [&](bool forPath) {
            return std::find_if(queued.begin(), queued.end(), [&](const Queued& q) {
                return q.path.empty() != forPath && fits(q, path, operation, fields);
            });
        };
        // Answers queued for a path go before those for any path, whatever their order in the
        // queue; within each group the oldest that fits wins. With A queued for any path and then
        // B for "/x", two requests to "/x" get B and then A, and a third gets the fallback, which
        // is copied and not used up.
        auto found = first(true);
        if (found == queued.end()) found = first(false);
        if (found == queued.end()) return fallback;
        Answer a = std::move(found->answer);
        queued.erase(found);
        return a;
    }

    void serve(int fd) {
        auto req = readRequest(fd);
        if (!req) return;
        Answer a;
        {
            // Picking and recording share one lock, so the records stand in the order the answers
            // were given out. Recording comes before the gate and the delay, which lets a test
            // wait for a request to arrive while its answer is still held back.
            std::lock_guard lock(mutex);
            a = pick(*req);
            recorded.push_back(*req);
        }
        changed.notify_all();
        if (!a.gate.empty()) {
            std::unique_lock lock(mutex);
            // The stop flag is part of the condition, or a gate nobody releases would keep the
            // destructor waiting for this worker. The delay below starts counting only once the
            // gate is open.
            changed.wait(lock, [&] { return stopping || released.count(a.gate) > 0; });
            if (stopping) return;
        }
        if (!pause(a.delaySeconds)) return;
        switch (a.kind) {
        case Answer::Kind::CloseWithoutAnswer: return;
        case Answer::Kind::Silent: {
            // The connection stays open without a reply until the client gives up or the server
            // stops; what arrives meanwhile is thrown away.
            std::string ignored;
            while (readSome(fd, ignored)) ignored.clear();
            return;
        }
        default: break;
        }
        std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " +
                           (a.reason.empty() ? standardReason(a.status) : a.reason) + "\r\n";
        bool hasLength = false, hasConnection = false;
        for (const auto& [name, value] : a.headers) {
            head += name + ": " + value + "\r\n";
            if (lower(name) == "content-length") hasLength = true;
            if (lower(name) == "connection") hasConnection = true;
        }
        std::string body = a.body;
        // Pieces take the place of the body. They are joined here only to announce their total
        // length; below they go out one by one, each after its own pause.
        if (!a.pieces.empty()) {
            body.clear();
            for (const auto& piece : a.pieces) body += piece.second;
        }
        if (!hasLength && a.addContentLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        // A worker handles one request per connection, so the client is told not to reuse it.
        if (!hasConnection) head += "Connection: close\r\n";
        head += "\r\n";
        if (!sendAll(fd, head)) return;
        if (a.kind == Answer::Kind::CutAfter) {
            // The cut is capped at the body's size. Nothing is added to bodyBytesSent on this
            // path.
            sendAll(fd, std::string_view(body).substr(0, std::min(a.cutAfterBytes, body.size())));
            return;
        }
        if (a.pieces.empty()) {
            if (sendAll(fd, body)) bodyBytesSent += body.size();
        } else {
            for (const auto& [pauseSeconds, bytes] : a.pieces) {
                if (!pause(pauseSeconds) || !sendAll(fd, bytes)) return;
                // Counted piece by piece, so a test can see how far a slow answer has got. The
                // bytes were handed to the kernel, which does not mean the client has read them.
                bodyBytesSent += bytes.size();
            }
        }
        ::shutdown(fd, SHUT_WR);
        // Let the client read to the end before the socket goes.
        std::string ignored;
        while (readSome(fd, ignored)) ignored.clear();
    }

    void acceptLoop() {
        for (;;) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            int r = ::poll(p, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (p[1].revents & POLLIN)) return;
            int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            // Held until the new worker is in the list. Joining under the lock cannot deadlock,
            // since a worker sets done as its last step, when it no longer needs the mutex.
            std::lock_guard lock(mutex);
            if (stopping) {
                ::close(fd);
                return;
            }
            // Threads whose exchange is over are joined as new ones come.
            for (auto it = workers.begin(); it != workers.end();) {
                if (it->done->load()) {
                    it->thread.join();
                    it = workers.erase(it);
                } else {
                    ++it;
                }
            }
            auto done = std::make_shared<std::atomic<bool>>(false);
            workers.push_back(Worker{std::thread([this, fd, done] {
                                         serve(fd);
                                         ::close(fd);
                                         done->store(true);
                                     }),
                                     done});
        }
    }
};

FakeHttpServer::FakeHttpServer() : impl_(std::make_unique<Impl>()) {
    if (::pipe(impl_->stopPipe) != 0) throw std::runtime_error("fake http server: pipe");
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl_->listenFd < 0) throw std::runtime_error("fake http server: socket");
    int one = 1;
    ::setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Loopback only, and port 0 lets the kernel choose a free one, so servers running side by side
    // do not collide. getsockname then tells which port it was.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(impl_->listenFd, 64) != 0)
        throw std::runtime_error(std::string("fake http server: ") + std::strerror(errno));
    socklen_t len = sizeof addr;
    ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    impl_->port = ntohs(addr.sin_port);
    // Started last, because the loop uses the listening socket and the pipe at once.
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

// The order matters. The flag and the notification free workers waiting at a gate, and the pipe
// frees those in poll. The accept thread is joined before the list is taken, so no worker can be
// added after it. The descriptors are closed only when no thread uses them any more.
FakeHttpServer::~FakeHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    char c = 1;
    (void)!::write(impl_->stopPipe[1], &c, 1);
    impl_->acceptThread.join();
    std::vector<Impl::Worker> workers;
    {
        std::lock_guard lock(impl_->mutex);
        // Taken out under the lock but joined without it: a worker still finishing may need the
        // mutex, and joining while holding it would block both.
        workers.swap(impl_->workers);
    }
    for (auto& w : workers) w.thread.join();
    ::close(impl_->listenFd);
    ::close(impl_->stopPipe[0]);
    ::close(impl_->stopPipe[1]);
}

std::uint16_t FakeHttpServer::port() const { return impl_->port; }

std::string FakeHttpServer::hostAndPort() const { return "127.0.0.1:" + std::to_string(impl_->port); }

std::string FakeHttpServer::url(const std::string& path) const { return "http://" + hostAndPort() + path; }

void FakeHttpServer::enqueue(Answer answer) { enqueueFor({}, std::move(answer)); }

void FakeHttpServer::enqueueFor(const std::string& path, Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->queued.push_back({path, std::move(answer)});
}

void FakeHttpServer::setDefault(Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(answer);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // A copy, so the caller can look through it while workers go on recording.
    return impl_->recorded;
}

std::size_t FakeHttpServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

std::size_t FakeHttpServer::bodyBytesSent() const { return impl_->bodyBytesSent.load(); }

// Counts the requests recorded since the last clearRequests(), including those whose answers are
// still held; false when the time runs out first.
bool FakeHttpServer::waitForRequests(std::size_t n, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return impl_->recorded.size() >= n; });
}

void FakeHttpServer::release(const std::string& gate) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->released.insert(gate);
    }
    impl_->changed.notify_all();
}

void FakeHttpServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    // Only the records go; queued answers, released gates and the count of bytes sent stay as they
    // are.
    impl_->recorded.clear();
}

}  // namespace testsupport
