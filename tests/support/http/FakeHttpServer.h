#pragma once
// A scripted HTTP server for tests: listens on 127.0.0.1 on a free port, serves each
// connection on its own thread, records every request's exact bytes and answers from a
// script. Each connection carries one exchange and is closed after the answer.
//
//   testsupport::FakeHttpServer server;
//   server.enqueueFor("/svc.asmx", testsupport::Answer::ok("<x/>", "text/xml"));
//   ... post to server.url("/svc.asmx") ...
//   auto r = server.requests().at(0);   // r.requestLine, r.headerLines, r.body
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string requestLine;               // "POST /svc.asmx HTTP/1.1"
    std::vector<std::string> headerLines;  // "Name: value", in the order received
    std::string body;                      // exactly Content-Length bytes
    std::string raw;                       // everything read, head and body
    std::string method, target;            // from the request line

    // The value of the first field of that name (case-insensitive).
    std::optional<std::string> header(const std::string& name) const;
    // Header names in order ("Host", "User-Agent", ...).
    std::vector<std::string> headerNames() const;
};

struct Answer {
    enum class Kind {
        Full,                // head and body
        CutAfter,            // head and the first cutAfterBytes bytes of the body, then close
        CloseWithoutAnswer,  // read the request, close without a byte
        Silent,              // read the request, keep the connection open and say nothing
    };

    Kind kind = Kind::Full;
    int status = 200;
    std::string reason;  // empty: the standard phrase
    std::vector<std::pair<std::string, std::string>> headers;  // sent in order
    std::string body;
    // A Content-Length field for the whole body is added unless headers carry one.
    bool addContentLength = true;
    double delaySeconds = 0;  // real-time pause before the first byte of the answer
    std::size_t cutAfterBytes = 0;
    // When set, the body goes out in these pieces, each after its pause (seconds).
    std::vector<std::pair<double, std::string>> pieces;

    static Answer ok(std::string body, std::string contentType = "text/plain");
    static Answer withStatus(int status, std::string body = {},
                             std::string contentType = "text/plain");
    static Answer cut(std::string fullBody, std::size_t afterBytes,
                      std::string contentType = "text/plain");
    static Answer closeWithoutAnswer();
    static Answer silent();
    Answer& header(std::string name, std::string value);
    Answer& delay(double seconds);
};

class FakeHttpServer {
public:
    FakeHttpServer();   // listening once constructed
    ~FakeHttpServer();  // closes every connection, joins every thread
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port><path>"; path should start with "/".
    std::string url(const std::string& path = "/") const;
    std::string hostAndPort() const;  // "127.0.0.1:<port>"

    // Answers in order for any path (used when the path has no queued answer of its own).
    void enqueue(Answer answer);
    // Answers in order for one path (the request target without its query).
    void enqueueFor(const std::string& path, Answer answer);
    // The answer once the queues are empty (at first a 404).
    void setDefault(Answer answer);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // Body bytes sent so far over all connections (to pace a test with a trickling answer).
    std::size_t bodyBytesSent() const;
    // Waits (real time) until at least n requests were read.
    bool waitForRequests(std::size_t n, double timeoutSeconds = 5) const;
    void clearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
