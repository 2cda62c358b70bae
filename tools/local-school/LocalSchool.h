#pragma once
// The school's login, main and news services played on 127.0.0.1 from sample data. Every
// request is one SOAP call; the answer is chosen by the first element of the Body, so the
// address path does not matter (the client glues several spellings of it together).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace chatserver {
class ProsodyServer;
}

namespace localschool {

// One answer row: (element, text) pairs in wire order.
using Row = std::vector<std::pair<std::string, std::string>>;

struct SampleData {
    std::string loginname, password;  // the one student who may log in
    Row login;                        // the login answer's fields ("bname" is set by the server)
    std::map<std::string, std::vector<Row>> newsRows;  // news operation -> PublicStruct rows
    std::vector<Row> directory;                         // GroupName rows
    std::map<std::string, std::string> newsTexts;       // news operation -> text result
    std::vector<std::string> version;                   // the version check's items
    std::string chatPassword;                           // every chat account's password
    std::string schoolNotice;                           // "webchat" body sent after the chat login
};

SampleData sampleData();

// The text of an answer envelope for one request body; SOAP 1.2 when soap12.
std::string answerFor(const std::string& requestBody, const std::string& baseURL, const SampleData& data,
                      bool* soap12);

class LocalSchool {
public:
    explicit LocalSchool(SampleData data = sampleData(), std::uint16_t port = 0);  // listening once built
    ~LocalSchool();
    LocalSchool(const LocalSchool&) = delete;
    LocalSchool& operator=(const LocalSchool&) = delete;

    std::uint16_t port() const { return port_; }
    std::string hostAndPort() const;  // "127.0.0.1:<port>"
    std::string baseURL() const;      // "http://127.0.0.1:<port>/"
    // The settings that point the client at this school, as JSON: only keys every client
    // program registers (the login gives the other services' addresses). With a chat
    // server, also its domain, port, CA and password.
    std::string settingsJSON(const chatserver::ProsodyServer* chat = nullptr) const;
    std::size_t requestCount() const { return requests_; }
    // The operations asked so far, in order.
    std::vector<std::string> operations() const;
    // Waits until `operation` has been asked `count` times in all.
    bool waitForOperation(const std::string& operation, double seconds, std::size_t count = 1) const;

private:
    void serve();
    void handle(int fd);

    SampleData data_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable asked_;
    std::vector<std::string> operations_;
    std::thread thread_;
};

// The school's chat server: a Prosody on loopback with the sample student's account and
// the harness that sends the sample notice after the chat login. nullptr with *error set
// when it could not be started.
std::unique_ptr<chatserver::ProsodyServer> startChat(const SampleData& data, std::string* error);

}  // namespace localschool
