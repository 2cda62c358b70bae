#pragma once
// The school's services played on 127.0.0.1 from sample data. Every POST is one SOAP call,
// answered by the service that knows the Body's first element (services/, one file each);
// where two services know the same name, the address path and then the SOAP version decide.
// A GET is answered with the sample pictures and pages the answers point to.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "local-school/Service.h"

namespace chatserver {
class ProsodyServer;
}

namespace localschool {

// The one student of the sample school, shared by every service.
struct SampleData {
    std::string loginname, password;         // the one student who may log in
    Row login;                               // the login answer's fields ("bname" is set by the server)
    std::string chatPassword;                // every chat account's password
    std::vector<std::string> schoolNotices;  // "webchat" bodies sent after the chat login, until answered
    // The codes the teacher shows in class, which the student types to check in.
    std::string rollCallCode, lectureCode, quizCode;
    // The version check's answer: newest version, message, forced ("True"); as here, three
    // items the client shows no dialog for.
    std::vector<std::string> version = {"8", "已是最新版本", "False"};

    // Longer lists than the sample's, for measuring the screens with years of data: a count
    // that is set gives that many generated rows in place of the sample's list.
    struct Lists {
        std::size_t directory = 0;    // telephone directory entries (pages of ten)
        std::size_t classrooms = 0;   // rooms, free in every period
        std::size_t news = 0;         // news items, ids 1 to n, without pictures
        std::size_t grades = 0;       // grades, spread over eight terms
        std::size_t electives = 0;    // elective courses of the selection stage (pages of 20)
        std::size_t evaluations = 0;  // courses to evaluate
    } lists;

    std::string umcid() const;  // the student's user id, from the login fields
    // Counts the student's profile complete from the first login on (for runs that go
    // straight to the tabs); by default the first login asks for it.
    void completeProfile();
};

SampleData sampleData();
// The sample student's classmate 李四 (user id 346, who sent the student a message before
// the first chat login) as the one student of a school of his own, his chat account on the
// same chat server: a second login, to see what reached him.
SampleData sampleClassmate();

// The login answer's fields for the account in the request ("loginname", "loginpass"): the
// student's with the school's address as "bname", or the refusal (a "bid" of 0).
Row loginAnswer(const Call& call);
// Where the main service keeps the e-mail address of a completed profile.
inline constexpr const char* kProfileMailKey = "profile.mail";

// The answer to one HTTP request.
struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string operation;  // the Body's first element; "" for a GET
    bool known = true;      // false: no service knows the operation (or the page)
};

// The school's answer to a request for `path` with `body` (empty for a GET).
Reply replyTo(const std::vector<Service>& services, const std::string& method, const std::string& path,
              const std::string& body, const SampleData& student, const std::string& baseURL, Memory& memory);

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
    // The CPU time the school's own thread has taken so far (reading requests, making and
    // sending answers), in seconds: what a benchmark of the client leaves out of the
    // process's time.
    double cpuSeconds() const;
    // The SOAP operations asked so far, in order.
    std::vector<std::string> operations() const;
    // Those of them that no service knew, in order.
    std::vector<std::string> unknownOperations() const;
    // The bodies of the requests for `operation` so far, in order, as the client sent them.
    std::vector<std::string> requestBodies(const std::string& operation) const;
    // Waits until `operation` has been asked `count` times in all.
    bool waitForOperation(const std::string& operation, double seconds, std::size_t count = 1) const;
    // What the answers keep while the school runs (see the services), by key.
    std::optional<std::string> remembered(const std::string& key) const { return memory_.get(key); }
    // Appends every request from now on to `path` ("METHOD path", the body, a blank line), so
    // that two runs of a walk can be compared request by request. False when it cannot open it.
    bool logRequestsTo(const std::string& path);
    // From now on the answers to `operation` go out `seconds` late: a school slow to answer
    // one call, and every call behind it (the school answers one at a time).
    void delayAnswers(const std::string& operation, double seconds);

private:
    void serve();
    void handle(int fd);

    SampleData data_;
    std::vector<Service> services_;
    Memory memory_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable asked_;
    std::vector<std::string> operations_, unknown_;
    std::vector<std::string> bodies_;  // of operations_, one each
    std::map<std::string, double> delays_;
    std::ofstream requestLog_;
    std::thread thread_;
    std::optional<clockid_t> serveClock_;  // thread_'s CPU-time clock
};

// The school's chat server: a Prosody on loopback with the chat accounts of the sample
// student and of everyone the sample chat names, keeping one-to-one messages for an account
// that is offline until its next login (the sender gets the server's receipt), also those a
// client's stream ended without acknowledging (stream management), and stamping each
// one-to-one message with the time it was sent, the harness
// that sends the sample notices after the chat login, and the school's side of the chat
// (SchoolChat) on its group component, which goes with it. nullptr with *error set when it
// could not be started.
using ChatServerPtr = std::unique_ptr<chatserver::ProsodyServer, std::function<void(chatserver::ProsodyServer*)>>;
ChatServerPtr startChat(const SampleData& data, std::string* error);

// Writes into a documents folder the session an earlier login of the sample student saved
// (with the password still in it, as older versions kept it; the client moves it to its
// secret store), asking for the automatic login: the program started on that folder logs
// in by itself and goes on to the tabs.
void writeSavedSession(const std::string& documents, const SampleData& data);

}  // namespace localschool
