#pragma once
// A scripted HTTP server for tests: listens on 127.0.0.1 on a free port, serves each
// connection on its own thread, records every request's exact bytes and answers from a
// script. Each connection carries one exchange and is closed after the answer.
//
//   testsupport::FakeHttpServer server;
//   server.enqueueFor("/svc.asmx", testsupport::Answer::ok("<x/>", "text/xml"));
//   ... post to server.url("/svc.asmx") ...
//   auto r = server.requests().at(0);   // r.requestLine, r.headerLines, r.body
//
// Requests made at once reach the server in whatever order the scheduler gives them, so an
// answer meant for one of them says which: its SOAP operation and, where two such requests
// differ only in their fields, fields it must carry. Requests that are alike in all of that
// are put in order by the test (it waits for the first to be read before it starts the next).
// An answer that must not come before the test has done something waits at a gate.
//
//   server.enqueueFor("/svc.asmx", testsupport::Answer::ok(list, "text/xml").forOperation("GetList"));
//   server.enqueueFor("/svc.asmx", testsupport::Answer::ok(pic, "text/xml").forOperation("GetPic", {"id=7"}));
//   server.enqueueFor("/svc.asmx", testsupport::Answer::ok(saved, "text/xml").heldUntil("tapped"));
//   ... once the request is in and the tap made: server.release("tapped");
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
    // The SOAP operation asked for: the last segment of the SOAPAction field, else the name
    // of the first element in the body's Body (without its prefix); empty for neither.
    std::string operation() const;
    // The elements of the body (of the operation's element, for a SOAP request) that hold
    // text or nothing, as "name=value": the name without its prefix, the value as sent.
    std::vector<std::string> fields() const;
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
    std::string reason;                                        // empty: the standard phrase
    std::vector<std::pair<std::string, std::string>> headers;  // sent in order
    std::string body;
    // A Content-Length field for the whole body is added unless headers carry one.
    bool addContentLength = true;
    double delaySeconds = 0;  // real-time pause before the first byte of the answer
    std::size_t cutAfterBytes = 0;
    // When set, the body goes out in these pieces, each after its pause (seconds).
    std::vector<std::pair<double, std::string>> pieces;
    // When set, only a request of this SOAP operation (RecordedRequest::operation) takes the
    // answer, and of those only one carrying every one of the fields (RecordedRequest::fields).
    std::string operation;
    std::vector<std::string> fields;
    // When set, the answer waits (its request read and recorded) until the test releases
    // this gate.
    std::string gate;

    static Answer ok(std::string body, std::string contentType = "text/plain");
    static Answer withStatus(int status, std::string body = {}, std::string contentType = "text/plain");
    static Answer cut(std::string fullBody, std::size_t afterBytes, std::string contentType = "text/plain");
    static Answer closeWithoutAnswer();
    static Answer silent();
    Answer& header(std::string name, std::string value);
    Answer& delay(double seconds);
    Answer& forOperation(std::string name, std::vector<std::string> withFields = {});
    Answer& heldUntil(std::string gate);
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

    // A request takes the first answer queued for its path that fits it (its operation and
    // fields, where the answer names them), else the first that fits of those for any path.
    // Answers for any path.
    void enqueue(Answer answer);
    // Answers for one path (the request target without its query).
    void enqueueFor(const std::string& path, Answer answer);
    // The answer when no queued answer fits (at first a 404).
    void setDefault(Answer answer);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // Body bytes sent so far over all connections (to pace a test with a trickling answer).
    std::size_t bodyBytesSent() const;
    // Waits (real time) until at least n requests were read, each having taken its answer.
    bool waitForRequests(std::size_t n, double timeoutSeconds = 5) const;
    // Lets the answers held at the gate go, now and later.
    void release(const std::string& gate);
    void clearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
