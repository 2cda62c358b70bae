#include "LocalSchool.h"

#include "chat-server/ProsodyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace localschool {

namespace {

constexpr const char* kServiceNamespace = "http://www.pelx.example/pelxwebservice/";
constexpr const char* kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";

std::string escapeOnce(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The school's servers escape their texts twice; the client decodes them twice.
std::string text(const std::string& s) { return escapeOnce(escapeOnce(s)); }

std::string element(const std::string& name, const std::string& inner) {
    return "<" + name + ">" + inner + "</" + name + ">";
}

std::string rowXML(const std::string& recordName, const Row& row) {
    std::string inner;
    for (const auto& [name, value] : row) inner += element(name, text(value));
    return element(recordName, inner);
}

// The local name of the Body's first element ("" when there is none).
std::string operationOf(const std::string& body) {
    auto at = body.find("Body");
    if (at == std::string::npos) return {};
    at = body.find('<', at);
    if (at == std::string::npos) return {};
    std::size_t end = at + 1;
    while (end < body.size() && !std::isspace(static_cast<unsigned char>(body[end])) && body[end] != '>' &&
           body[end] != '/')
        ++end;
    std::string name = body.substr(at + 1, end - at - 1);
    if (auto colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    return name;
}

// The text of the first element with that local name, as sent (escaped).
std::string fieldOf(const std::string& body, const std::string& local) {
    for (std::size_t at = body.find(local); at != std::string::npos; at = body.find(local, at + 1)) {
        if (at == 0 || (body[at - 1] != ':' && body[at - 1] != '<')) continue;
        const auto close = at + local.size();
        if (close >= body.size() || body[close] != '>') continue;
        const auto end = body.find('<', close);
        if (end == std::string::npos) return {};
        return body.substr(close + 1, end - close - 1);
    }
    return {};
}

std::string envelope(bool soap12, const std::string& op, const std::string& result) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
           (soap12 ? kSoap12Namespace : kSoap11Namespace) + "\"><soap:Body><" + op + "Response xmlns=\"" +
           kServiceNamespace + "\">" + result + "</" + op + "Response></soap:Body></soap:Envelope>";
}

}  // namespace

std::string answerFor(const std::string& requestBody, const std::string& baseURL, const SampleData& data,
                      bool* soap12) {
    *soap12 = requestBody.find(kSoap12Namespace) != std::string::npos;
    const std::string op = operationOf(requestBody);
    const std::string resultName = op + "Result";
    std::string result;

    if (op == "loginverifystudent_V2" || op == "loginverifystudent_B") {
        Row fields;
        if (fieldOf(requestBody, "loginname") == text(data.loginname) &&
            fieldOf(requestBody, "loginpass") == text(data.password)) {
            fields.emplace_back("bname", baseURL);
            fields.insert(fields.end(), data.login.begin(), data.login.end());
        } else {
            fields = {{"bid", "0"}};
        }
        result = rowXML(resultName, fields);
    } else if (op == "ververify_B" || op == "ververifynew_B") {
        std::string inner;
        for (const auto& item : data.version) inner += element("string", text(item));
        result = element(resultName, inner);
    } else if (op == "insertFunctionrecords_B" || op == "modifyApns_iphoneid_B") {
        result = element(resultName, "true");
    } else if (op == "GetDeptPhoneByPage_S" || op == "getDeptPhoneByPage_S") {
        std::string inner;
        const std::string page = fieldOf(requestBody, "page");
        if (page.empty() || page == "1" || page == "0")
            for (const auto& row : data.directory) inner += rowXML("GroupName", row);
        result = element(resultName, inner);
    } else if (auto rows = data.newsRows.find(op); rows != data.newsRows.end()) {
        std::string inner;
        for (const auto& row : rows->second) inner += rowXML("PublicStruct", row);
        result = element(resultName, inner);
    } else if (auto t = data.newsTexts.find(op); t != data.newsTexts.end()) {
        result = element(resultName, text(t->second));
    }
    // Any other operation is answered without a result.
    return envelope(*soap12, op, result);
}

LocalSchool::LocalSchool(SampleData data, std::uint16_t port) : data_(std::move(data)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::string("local school: socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never beyond this machine
    addr.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(listenFd_);
        throw std::runtime_error("local school: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LocalSchool::~LocalSchool() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listenFd_);
}

std::string LocalSchool::hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
std::string LocalSchool::baseURL() const { return "http://" + hostAndPort() + "/"; }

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

bool LocalSchool::waitForOperation(const std::string& operation, double seconds, std::size_t count) const {
    std::unique_lock lock(mutex_);
    return asked_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return static_cast<std::size_t>(std::count(operations_.begin(), operations_.end(), operation)) >= count;
    });
}

std::unique_ptr<chatserver::ProsodyServer> startChat(const SampleData& data, std::string* error) {
    chatserver::ProsodyServer::Options options;
    for (const auto& [name, value] : data.login)
        if (name == "umcid") options.accounts.push_back({value, data.chatPassword});
    options.harnessClient = false;
    options.schoolNotice = data.schoolNotice;
    return chatserver::ProsodyServer::start(options, error);
}

void LocalSchool::serve() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        handle(fd);
        ::close(fd);
    }
}

void LocalSchool::handle(int fd) {
    timeval idle{5, 0};  // a client that stops talking does not hold the school
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    std::string in;
    char buf[8192];
    std::size_t headEnd = std::string::npos, length = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = in.substr(0, headEnd);
                for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    bool soap12 = false;
    const std::string request = in.substr(headEnd + 4, length);
    const std::string body = answerFor(request, baseURL(), data_, &soap12);
    const std::string out = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") +
                            (soap12 ? "application/soap+xml" : "text/xml") + "; charset=utf-8\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < out.size();) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
    {
        // Recorded once answered, so a waiter sees the client's next step come after it.
        std::lock_guard lock(mutex_);
        operations_.push_back(operationOf(request));
    }
    asked_.notify_all();
}

}  // namespace localschool
