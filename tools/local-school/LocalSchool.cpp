/*
 * Answers SOAP operations and page requests over HTTP on the loopback address from one background
 * thread, and records what was asked. serve accepts a connection, handle reads the request,
 * replyTo picks a service and runs its operation, and handle sends the reply before recording it.
 * The records, delays and request log are shared with calling threads under mutex_, and asked_
 * wakes those waiting for an operation. replyTo touches no socket, so it also works without a
 * running server. The free functions at the end prepare a saved session and a chat server from the
 * same sample data.
 */
#include "LocalSchool.h"

#include <fstream>

#include "SchoolChat.h"
#include "chat-server/ProsodyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace localschool {

namespace {

constexpr const char* kServiceNamespace = "http://www.pelx.example/pelxwebservice/";
constexpr const char* kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string envelope(bool soap12, const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
           (soap12 ? kSoap12Namespace : kSoap11Namespace) + "\"><soap:Body>" + inner + "</soap:Body></soap:Envelope>";
}

// SOAP 1.2 nests the reason in Reason/Text, while 1.1 has a flat faultstring, so the flag must
// agree with the envelope around the fault.
std::string faultXML(bool soap12, const std::string& reason) {
    const std::string text = escapedTwice(reason);
    if (soap12)
        return "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason>"
               "<soap:Text xml:lang=\"zh\">" +
               text + "</soap:Text></soap:Reason></soap:Fault>";
    return "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + text + "</faultstring></soap:Fault>";
}

std::string contentType(bool soap12) {
    return std::string(soap12 ? "application/soap+xml" : "text/xml") + "; charset=utf-8";
}

// The service that answers `request`: the one that knows the operation; of several, those
// posted to at this path, then those speaking the request's SOAP version.
const Service* serviceFor(const std::vector<Service>& services, const Request& request) {
    // Pointers into services, valid while that vector is left unchanged.
    std::vector<const Service*> found;
    for (const auto& service : services)
        if (service.operations.count(request.operation())) found.push_back(&service);
    // A filter that would leave nothing is dropped, so it acts as a preference: if none of three
    // candidates has the path, all three go on to the next test.
    const auto narrow = [&found](auto keep) {
        std::vector<const Service*> kept;
        std::copy_if(found.begin(), found.end(), std::back_inserter(kept), keep);
        if (!kept.empty()) found = kept;
    };
    if (found.size() > 1) {
        const std::string path = lower(request.path());
        narrow([&](const Service* s) {
            return std::any_of(s->paths.begin(), s->paths.end(),
                               [&](const auto& p) { return endsWith(path, lower(p)); });
        });
    }
    if (found.size() > 1) narrow([&](const Service* s) { return (s->soap == Soap::V12) == request.soap12(); });
    // A remaining tie goes to the service that comes first in the vector.
    return found.empty() ? nullptr : found.front();
}

// Tries the page prefixes in service order. A maker that returns nothing lets the search go on, so
// several services can share a prefix.
Reply page(const std::vector<Service>& services, const std::string& path, const SampleData& student,
           const std::string& baseURL, Memory& memory) {
    const Request request(path, {});
    std::string wanted = request.path();
    // "//a/b" becomes "a/b". For "/" alone nothing is found, npos erases the whole string, and
    // just an empty prefix can match.
    wanted.erase(0, wanted.find_first_not_of('/'));
    const std::string key = lower(wanted);
    for (const auto& service : services)
        for (const auto& [prefix, make] : service.pages) {
            // The prefix is compared without regard to case, but the maker gets the rest as the
            // client spelled it: prefix "img/" with "/IMG/A.png" hands over "A.png".
            if (key.compare(0, prefix.size(), lower(prefix)) != 0) continue;
            if (auto found = make(wanted.substr(prefix.size()), Call{request, student, baseURL, Today(), memory}))
                return {200, found->contentType, found->body, {}, true};
        }
    return {404, "text/plain; charset=utf-8", "not found\n", {}, false};
}

}  // namespace

std::string SampleData::umcid() const {
    // The first entry of that name wins; without one the result is empty.
    for (const auto& [name, value] : login)
        if (name == "umcid") return value;
    return {};
}

// GET goes to the pages, and any other method is treated as a SOAP call.
Reply replyTo(const std::vector<Service>& services, const std::string& method, const std::string& path,
              const std::string& body, const SampleData& student, const std::string& baseURL, Memory& memory) {
    if (method == "GET") return page(services, path, student, baseURL, memory);
    const Request request(path, body);
    const std::string& op = request.operation();
    const Service* service = serviceFor(services, request);
    if (!service) {
        // With no service chosen, the request's own SOAP version shapes the fault. The final false
        // marks the operation as unknown, which handle later records.
        return {500, contentType(request.soap12()),
                envelope(request.soap12(), faultXML(request.soap12(), "本校没有此操作：" + op)), op, false};
    }
    // From here the service's version decides the reply, even where the request used the other
    // one.
    const bool soap12 = service->soap == Soap::V12;
    Result result = Result::none();
    try {
        // find succeeds because serviceFor returns a service that has this operation. An exception
        // becomes a fault; escaping from the serving thread it would end the process.
        result = service->operations.find(op)->second(Call{request, student, baseURL, Today(), memory});
    } catch (const std::exception& e) {
        result = Result::fault(std::string("服务器内部错误：") + e.what());
    }
    if (result.isFault()) return {500, contentType(soap12), envelope(soap12, faultXML(soap12, result.xml())), op, true};
    // An operation "GetX" answers with GetXResponse around GetXResult. Without a result the outer
    // element stays empty.
    const std::string response = op + "Response";
    std::string inner = "<" + response + " xmlns=\"" + kServiceNamespace + "\">";
    if (result.hasResult()) inner += "<" + op + "Result>" + result.xml() + "</" + op + "Result>";
    inner += "</" + response + ">";
    return {200, contentType(soap12), envelope(soap12, inner), op, true};
}

// Once constructed, the school is listening and its port is known. A failure throws before the
// thread exists, and since no destructor runs then, a socket already opened is closed by hand.
LocalSchool::LocalSchool(SampleData data, std::uint16_t port)
    : data_(std::move(data)), services_(registeredServices()) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::string("local school: socket: ") + std::strerror(errno));
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never beyond this machine
    addr.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        // Taken before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(listenFd_);
        throw std::runtime_error("local school: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    // With port 0 the system picks a free port; reading the address back tells which.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since the thread uses the listening socket and port_, the latter through
    // baseURL.
    thread_ = std::thread([this] { serve(); });
    // The thread serves until the school goes, so its clock stays valid while it is asked.
    if (clockid_t clock{}; pthread_getcpuclockid(thread_.native_handle(), &clock) == 0) serveClock_ = clock;
}

LocalSchool::~LocalSchool() {
    // The flag is set before the shutdown so that serve, woken by a failing accept, sees it and
    // returns. The socket is closed after the join, when the thread no longer uses it. A request
    // in progress is finished first, including its delay.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listenFd_);
}

// Processor time used by the serving thread, not elapsed time; 0 if its clock is unavailable.
double LocalSchool::cpuSeconds() const {
    timespec t{};
    if (!serveClock_ || ::clock_gettime(*serveClock_, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string LocalSchool::hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
std::string LocalSchool::baseURL() const { return "http://" + hostAndPort() + "/"; }

// A null chat leaves out the chat settings. The ordered JSON type writes the keys in the order
// they are set here.
std::string LocalSchool::settingsJSON(const chatserver::ProsodyServer* chat) const {
    nlohmann::ordered_json j;
    j["school.host"] = hostAndPort();
    j["network.checkHost"] = "127.0.0.1";
    if (chat) {
        j["chat.domain"] = chat->domain();
        j["chat.port"] = chat->c2sPort();
        j["chat.caFile"] = chat->caFile();
        j["chat.password"] = data_.chatPassword;
    }
    return j.dump(2) + "\n";
}

std::vector<std::string> LocalSchool::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

std::vector<std::string> LocalSchool::unknownOperations() const {
    std::lock_guard lock(mutex_);
    return unknown_;
}

std::vector<std::string> LocalSchool::requestBodies(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> bodies;
    // handle appends to operations_ and bodies_ under one lock, so the same index means the same
    // request.
    for (std::size_t i = 0; i < operations_.size(); ++i)
        if (operations_[i] == operation) bodies.push_back(bodies_[i]);
    return bodies;
}

// Counts from the start of the school, not from this call, so requests already recorded satisfy it
// at once. False means the time ran out first.
bool LocalSchool::waitForOperation(const std::string& operation, double seconds, std::size_t count) const {
    std::unique_lock lock(mutex_);
    return asked_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return static_cast<std::size_t>(std::count(operations_.begin(), operations_.end(), operation)) >= count;
    });
}

void writeSavedSession(const std::string& documents, const SampleData& data) {
    // Replaces an existing data.plist; the folder itself must already be there.
    std::ofstream(documents + "/data.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>loginname</key><string>"
        << data.loginname
        << "</string>"
           "<key>loginpass</key><string>"
        << data.password
        << "</string>"
           "<key>autologin</key><string>YES</string>"
           "<key>umcid</key><real>"
        << data.umcid() << "</real></dict></plist>\n";
}

// Gives each account the same chat password. On failure it returns null and, where error is not
// null, the reason is left there.
ChatServerPtr startChat(const SampleData& data, std::string* error) {
    chatserver::ProsodyServer::Options options;
    options.accounts.push_back({data.umcid(), data.chatPassword});
    // The data's own umcid may also be among these ids; skipping it avoids a second account for
    // it.
    for (const std::string& id : SchoolChat::userIds())
        if (id != data.umcid()) options.accounts.push_back({id, data.chatPassword});
    options.harnessComponent = true;
    options.keepOfflineMessages = true;
    options.streamManagement = true;
    options.schoolNotices = data.schoolNotices;
    auto server = chatserver::ProsodyServer::start(options, error);
    if (!server) return nullptr;
    auto school = std::make_shared<SchoolChat>(*server);
    // Leaving early destroys the locals in reverse order, so school goes before the server here
    // too.
    if (!school->waitConnected(10)) {
        if (error) *error = "the school's chat component was not accepted: " + server->log();
        return nullptr;
    }
    // The school's side stops before the server it talks to.
    return ChatServerPtr(server.release(), [school](chatserver::ProsodyServer* s) mutable {
        // The deleter holds the last reference, keeping the school's side alive as long as the
        // returned pointer's server. Without this reset it would go with the deleter, after the
        // delete.
        school.reset();
        delete s;
    });
}

// Connections are handled one at a time, so a slow or delayed answer holds back the clients behind
// it.
void LocalSchool::serve() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // accept fails both on shutdown and on passing errors; the flag tells them apart, and
            // after a passing error the loop tries again.
            if (stopping_) return;
            continue;
        }
        handle(fd);
        ::close(fd);
    }
}

// Appends, so the log of an earlier run is kept.
bool LocalSchool::logRequestsTo(const std::string& path) {
    std::lock_guard lock(mutex_);
    requestLog_.open(path, std::ios::app);
    return requestLog_.is_open();
}

// A later call for the same operation replaces the delay, and zero or less turns it off.
void LocalSchool::delayAnswers(const std::string& operation, double seconds) {
    std::lock_guard lock(mutex_);
    delays_[operation] = seconds;
}

void LocalSchool::handle(int fd) {
    timeval idle{5, 0};  // a client that stops talking does not hold the school
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    std::string in;
    char buf[8192];
    // npos means the blank line after the head has not arrived. length stays 0 without a
    // Content-Length header, so such a request ends with its head.
    std::size_t headEnd = std::string::npos, length = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // Header names are case-insensitive, so the head is searched in lower case. The 17
                // below is the length of "\r\ncontent-length:", and strtoul skips the space after
                // it.
                const std::string head = lower(in.substr(0, headEnd));
                if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
        // The 4 is the blank line's "\r\n\r\n": with headEnd 100 and length 20, 124 bytes are
        // needed.
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // A closed connection, a timeout or an error drops the unfinished request without reply or
        // record.
        if (n <= 0) return;
        in.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    // "METHOD /path HTTP/1.1"
    const auto lineEnd = in.find("\r\n");
    // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the path is the 2 characters from 5.
    const std::string line = in.substr(0, lineEnd);
    const auto space = line.find(' ');
    const std::string method = line.substr(0, space);
    const auto pathEnd = line.find(' ', space + 1);
    const std::string path = space == std::string::npos ? "/" : line.substr(space + 1, pathEnd - space - 1);
    const std::string body = in.substr(headEnd + 4, length);
    const Reply reply = replyTo(services_, method, path, body, data_, baseURL(), memory_);
    double delay = 0;
    {
        // The delay is copied under the lock and slept without it, so other threads can read the
        // records meanwhile.
        std::lock_guard lock(mutex_);
        if (const auto it = delays_.find(reply.operation); it != delays_.end()) delay = it->second;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    const std::string out = "HTTP/1.1 " + std::to_string(reply.status) + (reply.status == 200 ? " OK" : " Error") +
                            "\r\nContent-Type: " + reply.contentType +
                            "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + reply.body;
    // send may take just part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
    // turns a vanished client into an error instead of a SIGPIPE, which by default ends the
    // process.
    for (std::size_t sent = 0; sent < out.size();) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
    // Page requests go to the log alone; the operation records and waiters do not see them.
    if (method == "GET") {
        std::lock_guard lock(mutex_);
        if (requestLog_.is_open()) requestLog_ << method << ' ' << path << "\n\n" << std::flush;
        return;
    }
    {
        // Recorded once answered, so a waiter sees the client's next step come after it.
        std::lock_guard lock(mutex_);
        if (requestLog_.is_open()) requestLog_ << method << ' ' << path << '\n' << body << "\n\n" << std::flush;
        operations_.push_back(reply.operation);
        bodies_.push_back(body);
        // A request without an operation name still enters operations_, but is not listed as
        // unknown.
        if (!reply.known && !reply.operation.empty()) unknown_.push_back(reply.operation);
    }
    // Called after the lock is released, so a woken waiter can take it at once.
    asked_.notify_all();
}

}  // namespace localschool
