// The transport against the scripted server: exact request bytes, events, failures,
// the idle time-out, authentication and blocking calls on the main thread.
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Http.h"
#include "support/http/FakeHttpServer.h"

using testsupport::Answer;
using testsupport::FakeHttpServer;

namespace {

// Runs real transfers against a local server whose answers are scripted beforehand, and checks
// both sides: the events the caller gets and the requests the server saw. A test queues answers,
// starts a connection with a recorder's handlers, and turns the current run loop until a failure
// or finish event sets the end flag. Nothing is delivered unless that loop runs, so each wait has
// to drive it. The handlers point into the recorder, which therefore has to stay in place and
// outlive the connection; the tests declare it first. The time-out tests replace the clock, so
// that long waits pass in a moment.
struct Recorder {
    std::vector<std::string> events;  // "head", "data", "fail", "finish" in order
    std::optional<net::HttpResponse> head;
    std::string body;
    std::optional<net::HttpError> error;
    // Set by either closing event, failure or finish, so a wait ends whichever way the transfer
    // goes.
    bool ended = false;

    // The lambdas capture this, so a Recorder must not be copied or moved once its handlers are
    // handed out.
    net::HttpHandlers handlers() {
        net::HttpHandlers h;
        h.onResponse = [this](const net::HttpResponse& r) {
            events.push_back("head");
            head = r;
        };
        h.onData = [this](std::string_view bytes) {
            events.push_back("data");
            // A body may come in several pieces, and the view only points at the bytes, so each
            // piece is copied onto the end.
            body.append(bytes);
        };
        h.onFailure = [this](const net::HttpError& e) {
            events.push_back("fail");
            error = e;
            ended = true;
        };
        h.onFinish = [this] {
            events.push_back("finish");
            ended = true;
        };
        return h;
    }

    // Turns the loop on the calling thread; the result tells whether the end came within the given
    // seconds.
    bool waitEnd(double seconds = 10) {
        return fnd::RunLoop::current().runUntil([this] { return ended; }, seconds);
    }
};

// With the shared store off, a cookie left by one test cannot add a Cookie line to the exact
// requests another test compares.
net::HttpRequest plainRequest(const std::string& url) {
    net::HttpRequest r(url);
    r.useSharedCookieStorage = false;  // the tests that want cookies bring their own store
    r.timeoutSeconds = 10;
    return r;
}

TEST(HttpConnection, SendsExactlyTheCallersHeaderLinesInOrder) {
    FakeHttpServer server;
    server.enqueueFor("/svc.asmx", Answer::ok("<ok/>", "text/xml; charset=utf-8"));
    auto request = plainRequest(server.url("/svc.asmx"));
    request.method = "POST";
    // The body is 24 bytes but only 22 characters: 10 for the opening tag, 3 for the single
    // character between, 11 for the closing tag. The request must therefore say 24, not the 999
    // given below.
    request.body = "<Envelope>\xE4\xBD\xA0</Envelope>";  // multi-byte: length counts bytes
    request.addHeader("User-Agent", "Gen");
    request.addHeader("SOAPAction", "http://ns/pelxwebservice/op");
    request.addHeader("Content-Type", "text/xml; charset=utf-8");
    request.addHeader("Content-Length", "999");       // made exact by the transport
    request.addHeader("Host", server.hostAndPort());  // the caller's Host, in its place
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    ASSERT_TRUE(rec.waitEnd());
    ASSERT_EQ(server.requestCount(), 1u);
    // The bytes as they reached the server: no Host of the library's before the caller's
    // fields, no Accept, no Expect.
    EXPECT_EQ(server.requests()[0].raw,
              "POST /svc.asmx HTTP/1.1\r\n"
              "User-Agent: Gen\r\n"
              "SOAPAction: http://ns/pelxwebservice/op\r\n"
              "Content-Type: text/xml; charset=utf-8\r\n"
              "Content-Length: " +
                  std::to_string(request.body.size()) +
                  "\r\n"
                  "Host: " +
                  server.hostAndPort() +
                  "\r\n"
                  "\r\n" +
                  request.body);
}

TEST(HttpConnection, PostWithoutContentTypeGetsNoneFromTheLibrary) {
    FakeHttpServer server;
    server.setDefault(Answer::ok("x"));
    auto request = plainRequest(server.url("/p"));
    request.method = "POST";
    request.body = "abc";
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    ASSERT_TRUE(rec.waitEnd());
    auto got = server.requests().at(0);
    // These are the two lines the transport adds by itself when the caller gives no headers, in
    // this order.
    EXPECT_EQ(got.headerNames(), (std::vector<std::string>{"Host", "Content-Length"}));
    EXPECT_EQ(got.body, "abc");
}

TEST(HttpConnection, DeliversHeadDataAndFinishInOrder) {
    FakeHttpServer server;
    // A 500 is still an answer: it arrives as head, data and finish, not as a failure. The mixed
    // case and the quotes in the content type check that both the type and the charset are
    // normalised.
    Answer a = Answer::withStatus(500, "<fault/>", "Text/XML; charset=\"UTF-8\"");
    a.header("Set-Cookie", "sid=abc; Path=/");
    a.header("X-Trace", "1");
    server.enqueue(a);
    Recorder rec;
    auto c = net::HttpConnection::start(plainRequest(server.url("/a/b")), rec.handlers());
    ASSERT_TRUE(rec.waitEnd());
    ASSERT_TRUE(rec.head);
    // Only the ends of the list are compared, because the number of data events between them
    // depends on how the bytes arrive.
    EXPECT_EQ(rec.events.front(), "head");
    EXPECT_EQ(rec.events.back(), "finish");
    EXPECT_EQ(rec.head->statusCode, 500);
    EXPECT_EQ(rec.head->mimeType, "text/xml");
    EXPECT_EQ(rec.head->textEncodingName, "utf-8");
    // "<fault/>" is eight bytes, taken from the declared length before the body has been read.
    EXPECT_EQ(rec.head->expectedContentLength, 8);
    EXPECT_EQ(rec.head->header("x-trace"), "1");
    ASSERT_EQ(rec.head->cookies.size(), 1u);
    EXPECT_EQ(rec.head->cookies[0].name, "sid");
    EXPECT_EQ(rec.head->cookies[0].value, "abc");
    EXPECT_EQ(rec.body, "<fault/>");
    EXPECT_TRUE(c->isFinished());
}

TEST(HttpConnection, RedirectsAreAnswersUnlessTheRequestFollowsAFew) {
    struct Case {
        const char* name;
        std::string method;
        int status;
        int maxRedirects;
        std::string secondGets;  // the request line the second listener sees; empty: nothing
        int finalStatus;
    };
    // With no redirects allowed, the 3xx answer itself goes to the caller. When followed, a 302
    // turns a POST into a GET, while a 307 repeats the method together with its body.
    const Case cases[] = {
        {"not followed by default", "POST", 307, 0, "", 307},
        {"not followed by default, 302", "POST", 302, 0, "", 302},
        {"a GET that may follow", "GET", 302, 3, "GET /there HTTP/1.1", 200},
        // The POST turns into a GET: neither the body nor its length goes along.
        {"a POST turned into a GET", "POST", 302, 3, "GET /there HTTP/1.1", 200},
        {"a POST that stays one", "POST", 307, 3, "POST /there HTTP/1.1", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two listeners make following visible: a request at the second one can only come from the
        // Location header of the first.
        FakeHttpServer first, second;
        first.enqueue(Answer::withStatus(c.status, "moved", "text/html").header("Location", second.url("/there")));
        second.enqueue(Answer::ok("here"));
        auto request = plainRequest(first.url("/here"));
        request.method = c.method;
        if (c.method == "POST") {
            request.body = "loginpass=secret";
            request.addHeader("Content-Type", "application/x-www-form-urlencoded");
            // The length is set by hand and matches the 16 bytes of the body. It must go along
            // with a repeated POST but not with the GET that a 302 makes of it.
            request.addHeader("Content-Length", "16");
        }
        request.maxRedirects = c.maxRedirects;
        Recorder rec;
        auto connection = net::HttpConnection::start(request, rec.handlers());
        ASSERT_TRUE(rec.waitEnd());
        EXPECT_FALSE(rec.error) << rec.error->toString();
        ASSERT_TRUE(rec.head);
        EXPECT_EQ(rec.head->statusCode, c.finalStatus);
        // The head of the redirect itself must not reach the caller; a followed redirect shows
        // only the final answer.
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "head"), 1);
        if (c.secondGets.empty()) {
            EXPECT_EQ(second.requestCount(), 0u);
            EXPECT_EQ(rec.body, "moved");
            continue;
        }
        ASSERT_EQ(second.requestCount(), 1u);
        const auto sent = second.requests()[0];
        EXPECT_EQ(sent.requestLine, c.secondGets);
        // The response carries the address that finally answered, not the one first asked for.
        EXPECT_EQ(rec.head->url, second.url("/there"));
        EXPECT_EQ(rec.body, "here");
        if (sent.method == "GET") {
            EXPECT_FALSE(sent.header("Content-Length"));
            EXPECT_EQ(sent.body, "");
        } else {
            EXPECT_EQ(sent.header("Content-Length"), "16");
            EXPECT_EQ(sent.body, "loginpass=secret");
        }
    }
}

TEST(HttpConnection, FollowedRedirectsStayOnHttpAndAreCounted) {
    struct Case {
        const char* name;
        std::string location;  // "": back to the same path, for ever
        long code;
    };
    const Case cases[] = {
        {"to a file", "file:///etc/passwd", net::kURLErrorUnsupportedURL},
        {"to ftp", "ftp://127.0.0.1/x", net::kURLErrorUnsupportedURL},
        {"a loop", "", net::kURLErrorTooManyRedirects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        // A default answer is given to each request, which the loop case needs: every visit to
        // /loop is sent back to /loop until the limit ends it.
        server.setDefault(
            Answer::withStatus(302).header("Location", c.location.empty() ? server.url("/loop") : c.location));
        auto request = plainRequest(server.url("/loop"));
        request.maxRedirects = net::kDownloadMaxRedirects;
        Recorder rec;
        auto connection = net::HttpConnection::start(request, rec.handlers());
        ASSERT_TRUE(rec.waitEnd());
        ASSERT_TRUE(rec.error);
        EXPECT_EQ(rec.error->code, c.code);
        // The first request is not a redirect, hence the one added to the limit. The file and ftp
        // cases stay below it, as their target is refused instead of being fetched.
        EXPECT_LE(server.requestCount(), static_cast<std::size_t>(net::kDownloadMaxRedirects + 1));
    }
}

TEST(HttpConnection, CookieStoreSendsAnswersCookiesAgainToTheSameHost) {
    FakeHttpServer server;
    server.enqueue(Answer::ok("1").header("Set-Cookie", "sid=abc; Path=/"));
    server.enqueue(Answer::ok("2"));
    // Both requests hold the same store, and it is all that carries over from the first round to
    // the second, as each round has its own connection.
    auto store = std::make_shared<net::CookieStorage>();
    for (int i = 0; i < 2; ++i) {
        auto request = plainRequest(server.url("/x"));
        request.cookieStorage = store;
        request.addHeader("User-Agent", "Gen");
        Recorder rec;
        auto c = net::HttpConnection::start(request, rec.handlers());
        ASSERT_TRUE(rec.waitEnd());
    }
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_FALSE(reqs[0].header("Cookie"));
    // The first request had nothing to send. In the second the Cookie line comes last, after the
    // caller's own User-Agent.
    EXPECT_EQ(reqs[1].headerLines.back(), "Cookie: sid=abc");
}

TEST(HttpConnection, FailuresEndInOneFailureEvent) {
    struct Case {
        const char* name;
        Answer answer;
        std::string url;  // empty: the server's
        long code;
    };
    // An answer one byte over the cap, with and without a declared length.
    const std::string big(net::kMaxAnswerBytes + 1, 'x');
    // Without a declared length the excess cannot be known from the head, so the cap has to be
    // kept by counting the bytes as they come in.
    Answer undeclared = Answer::ok(big);
    undeclared.addContentLength = false;
    // Rows with a URL of their own never reach the server, so their answer only fills the struct.
    // A well-formed URL with another scheme is unsupported, while text that is no URL at all is a
    // bad URL; the two codes differ.
    std::vector<Case> cases = {
        {"over the cap", Answer::ok(big), "", net::kURLErrorDataLengthExceedsMaximum},
        {"over the cap, no length", undeclared, "", net::kURLErrorDataLengthExceedsMaximum},
        {"cut mid-answer", Answer::cut("0123456789", 4), "", net::kURLErrorNetworkConnectionLost},
        {"closed without answer", Answer::closeWithoutAnswer(), "", net::kURLErrorNetworkConnectionLost},
        {"file url", Answer::ok(""), "file:///etc/passwd", net::kURLErrorUnsupportedURL},
        {"ftp url", Answer::ok(""), "ftp://127.0.0.1/x", net::kURLErrorUnsupportedURL},
        {"no url", Answer::ok(""), "not a url", net::kURLErrorBadURL},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        FakeHttpServer server;
        server.enqueue(tc.answer);
        Recorder rec;
        auto c = net::HttpConnection::start(plainRequest(tc.url.empty() ? server.url("/f") : tc.url), rec.handlers());
        ASSERT_TRUE(rec.waitEnd(30));
        ASSERT_TRUE(rec.error);
        EXPECT_EQ(rec.error->domain, net::kURLErrorDomain);
        EXPECT_EQ(rec.error->code, tc.code);
        EXPECT_FALSE(rec.error->description.empty());
        // Head and data may come before the failure, as when an answer breaks off halfway. So the
        // test asks for one failure, in last place, and no finish, and does not compare the whole
        // list.
        EXPECT_EQ(rec.events.back(), "fail");
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "fail"), 1);
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "finish"), 0);
    }
}

TEST(HttpConnection, RefusedConnectionCannotConnect) {
    std::string url;
    {
        // The server lives only for this block. Its address is copied out, and afterwards nothing
        // listens on that port, so the connection is refused.
        FakeHttpServer gone;
        url = gone.url("/x");
    }
    Recorder rec;
    auto c = net::HttpConnection::start(plainRequest(url), rec.handlers());
    ASSERT_TRUE(rec.waitEnd());
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->code, net::kURLErrorCannotConnectToHost);
}

TEST(HttpConnection, SilentServerFailsAfterTheIdleTimeOut) {
    fnd::ScopedManualClock clock;
    FakeHttpServer server;
    server.enqueue(Answer::silent());
    auto request = plainRequest(server.url("/slow"));
    request.timeoutSeconds = 10;
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    // The clock must not move before the request has reached the server, or the time would be
    // counted against sending instead of waiting.
    ASSERT_TRUE(server.waitForRequests(1));
    // Half a second short of the limit of 10; the loop gets a turn so that a timer firing too
    // early would show.
    clock->advance(9.5);
    fnd::RunLoop::current().runOnce(0.05);
    EXPECT_FALSE(rec.ended);
    // Makes 10.1 seconds in all, just over the limit.
    clock->advance(0.6);
    // Late-noted bytes of the request restart the idle time; keep time moving until it ends.
    for (int i = 0; i < 30 && !rec.ended; ++i) {
        // Each turn that brings no end adds one manual second, and the count of 30 keeps the test
        // finite if the time-out never comes.
        fnd::RunLoop::current().runOnce(0.2);
        if (!rec.ended) clock->advance(1.0);
    }
    ASSERT_TRUE(rec.ended);
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(rec.error->code, net::kURLErrorTimedOut);
    // The failure is the only event, since no head ever arrived.
    EXPECT_EQ(rec.events, std::vector<std::string>{"fail"});
}

TEST(HttpConnection, SlowServerThatKeepsSendingIsNotTimedOut) {
    fnd::ScopedManualClock clock;
    FakeHttpServer server;
    Answer a = Answer::ok("", "text/plain");
    // Five pieces at 6 seconds each make at most 30 seconds: far more than the idle limit of 10,
    // but below the overall deadline of 40 that the next test runs into.
    for (int i = 0; i < 5; ++i) a.pieces.emplace_back(0.1, std::string(1, char('a' + i)));
    server.enqueue(a);
    auto request = plainRequest(server.url("/trickle"));
    request.timeoutSeconds = 10;
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    // Each time bytes arrive, 6 s pass: never 10 s without a byte, whatever the pieces'
    // grouping on the wire.
    std::size_t seen = 0;
    while (!rec.ended) {
        // Waits for either more bytes or the end. Without the second condition the last turn would
        // wait in vain, as the finish brings no new bytes.
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return rec.body.size() > seen || rec.ended; }, 10.0));
        ASSERT_FALSE(rec.error) << rec.error->description;
        if (rec.body.size() > seen) {
            // Several pieces may arrive together. Remembering the size and not a count of pieces
            // moves the clock once for each growth, however large.
            seen = rec.body.size();
            clock->advance(6);
        }
    }
    EXPECT_FALSE(rec.error);
    EXPECT_EQ(rec.body, "abcde");
}

TEST(HttpConnection, AServerThatTricklesBytesEndsAtTheDeadline) {
    fnd::ScopedManualClock clock;
    FakeHttpServer server;
    Answer a = Answer::ok("", "text/plain");
    // A hundred pieces at 3 seconds each would need up to 300 seconds, so the deadline of 40 falls
    // well before the body is complete.
    for (int i = 0; i < 100; ++i) a.pieces.emplace_back(0.05, "x");
    server.enqueue(a);
    auto request = plainRequest(server.url("/trickle"));
    request.timeoutSeconds = 10;  // so the deadline is 40 s
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    // Three seconds pass with every byte: the idle time-out never runs out.
    double elapsed = 0;
    std::size_t seen = 0;
    while (!rec.ended) {
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return rec.body.size() > seen || rec.ended; }, 10.0));
        // Time is counted only while the transfer is alive, so elapsed stays the age at which it
        // was stopped.
        if (rec.body.size() > seen && !rec.ended) {
            seen = rec.body.size();
            clock->advance(3);
            elapsed += 3;
        }
    }
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->code, net::kURLErrorTimedOut);
    // The clock moves in steps of 3, so 42 is the first value past the deadline. The upper bound
    // of 49 also admits 45 and 48, for bytes already on their way when the deadline passed.
    EXPECT_GE(elapsed, 40);
    EXPECT_LT(elapsed, 40 + 3 * 3);  // at most a few bytes late: the idle timer never fired
    EXPECT_LT(rec.body.size(), 100u);
}

TEST(HttpConnection, CredentialAnswersOneChallenge) {
    FakeHttpServer server;
    server.enqueue(Answer::withStatus(401, "no").header("WWW-Authenticate", "Basic realm=\"school\""));
    server.enqueue(Answer::ok("<in/>", "text/xml"));
    auto request = plainRequest(server.url("/auth"));
    // The credential is held back until the server asks: the first request goes out without it,
    // and the 401 brings a second one that carries it.
    request.credential = net::Credential{"stu", "pw"};
    Recorder rec;
    auto c = net::HttpConnection::start(request, rec.handlers());
    ASSERT_TRUE(rec.waitEnd());
    EXPECT_FALSE(rec.error);
    // The body "no" of the 401 must not be put in front of the real answer.
    EXPECT_EQ(rec.body, "<in/>");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_FALSE(reqs[0].header("Authorization"));
    // Basic authentication sends user and password joined by a colon, in Base64.
    EXPECT_EQ(reqs[1].header("Authorization"), "Basic c3R1OnB3");
}

TEST(HttpConnection, RefusedOrMissingCredentialIsTheAuthenticationError) {
    for (bool withCredential : {true, false}) {
        SCOPED_TRACE(withCredential);
        FakeHttpServer server;
        // As the default answer, the 401 comes back however often the client tries, so a client
        // that kept repeating the credential would show in the request count.
        server.setDefault(Answer::withStatus(401, "no", "text/html").header("WWW-Authenticate", "Basic realm=\"s\""));
        auto request = plainRequest(server.url("/auth"));
        if (withCredential) request.credential = net::Credential{"stu", "wrong"};
        Recorder rec;
        auto c = net::HttpConnection::start(request, rec.handlers());
        ASSERT_TRUE(rec.waitEnd());
        ASSERT_TRUE(rec.error);
        EXPECT_EQ(*rec.error, (net::HttpError{"Connection Authentication", 0, "Authentication Error"}));
        // Unlike a 500, a 401 that cannot be answered is not handed over as a response: neither
        // head nor body is delivered.
        EXPECT_EQ(rec.events, std::vector<std::string>{"fail"});
        // With a credential there is the bare request and one try with the credential. Without one
        // there is nothing to try, so the first refusal is final.
        EXPECT_EQ(server.requestCount(), withCredential ? 2u : 1u);
    }
}

TEST(HttpConnection, CancelledOrDroppedConnectionDeliversNothing) {
    FakeHttpServer server;
    // The delay leaves time to cancel or drop each connection before its answer could arrive.
    server.setDefault(Answer::ok("late").delay(0.1));
    Recorder cancelled, dropped;
    auto c = net::HttpConnection::start(plainRequest(server.url("/c")), cancelled.handlers());
    c->cancel();
    EXPECT_TRUE(c->isFinished());
    // Destroying the returned pointer at once must have the same effect as a cancel: the handlers
    // stay silent.
    net::HttpConnection::start(plainRequest(server.url("/d")), dropped.handlers()).reset();
    // A third transfer that ends shows the first two had their chance to deliver.
    Recorder witness;
    auto w = net::HttpConnection::start(plainRequest(server.url("/w")), witness.handlers());
    ASSERT_TRUE(witness.waitEnd());
    // One more turn, in case an event of the first two is still queued behind the witness.
    fnd::RunLoop::current().runOnce(0.2);
    EXPECT_TRUE(cancelled.events.empty());
    EXPECT_TRUE(dropped.events.empty());
}

TEST(HttpConnection, OwnerMayDropTheConnectionInsideAnEvent) {
    FakeHttpServer server;
    server.setDefault(Answer::ok("abc"));
    // Declared before the handlers because the first of them resets it. The connection is thus
    // destroyed while its own callback is still running.
    std::unique_ptr<net::HttpConnection> c;
    int calls = 0;
    net::HttpHandlers h;
    h.onResponse = [&](const net::HttpResponse&) {
        ++calls;
        c.reset();
    };
    h.onData = [&](std::string_view) { ++calls; };
    h.onFinish = [&] { ++calls; };
    c = net::HttpConnection::start(plainRequest(server.url("/o")), h);
    fnd::RunLoop::current().runUntil([&] { return c == nullptr; }, 10.0);
    fnd::RunLoop::current().runOnce(0.2);
    // Just the head was counted. A data or finish event after the reset would raise this, and
    // would mean that a destroyed connection went on delivering.
    EXPECT_EQ(calls, 1);
}

TEST(HttpClient, BlockingCallKeepsTheMainLoopRunning) {
    ASSERT_TRUE(fnd::RunLoop::isMainThread());
    FakeHttpServer server;
    // The outer answer is held back long enough for the timer, the queued block and the whole
    // inner call to run while the outer call waits.
    server.enqueueFor("/outer", Answer::ok("outer").delay(0.3));
    server.enqueueFor("/inner", Answer::ok("inner"));
    std::vector<std::string> order;
    bool delayedRan = false, queuedRan = false;
    auto token = fnd::RunLoop::current().performAfterDelay(0.01, [&] { delayedRan = true; });
    // The block cannot run here, as nothing turns the loop yet. It gets its turn inside the outer
    // blocking call, which is what the test is about.
    fnd::mainQueue().async([&] {
        queuedRan = true;
        // A blocking call started while the first one waits: it runs nested and returns first.
        auto inner = net::HttpClient::sendSynchronous(plainRequest(server.url("/inner")));
        order.push_back(inner.body);
    });
    auto outer = net::HttpClient::sendSynchronous(plainRequest(server.url("/outer")));
    order.push_back(outer.body);
    EXPECT_TRUE(delayedRan);
    EXPECT_TRUE(queuedRan);
    EXPECT_TRUE(outer.ok());
    // The outer call started first but returns last: the inner one runs on top of it on the same
    // stack and has to finish before the outer can go on.
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

TEST(HttpClient, DownloadReturnsBytesOrNothing) {
    FakeHttpServer server;
    // The explicit length of 4 keeps the zero byte; without it the string would end after three
    // bytes.
    server.enqueueFor("/pic.jpg", Answer::ok(std::string("\xFF\xD8\xFF\x00", 4), "image/jpeg"));
    auto bytes = net::HttpClient::download(server.url("/pic.jpg"), 5);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string("\xFF\xD8\xFF\x00", 4));
    net::HttpError error;
    // No answer is scripted for this path. A download treats an error status as a failure and
    // returns nothing, and the status's reason phrase becomes the error's description.
    EXPECT_FALSE(net::HttpClient::download(server.url("/missing"), 5, &error));
    EXPECT_EQ(error.description, "Not Found");
}

TEST(Http, ReasonPhrasesAndHeaderEditing) {
    EXPECT_EQ(net::reasonPhrase(404), "Not Found");
    EXPECT_EQ(net::reasonPhrase(500), "Internal Server Error");
    EXPECT_EQ(net::reasonPhrase(503), "Service Unavailable");
    // A status with no phrase of its own gets "Unknown" instead of an empty string.
    EXPECT_EQ(net::reasonPhrase(799), "Unknown");
    net::HttpRequest r;
    r.setHeader("Content-Type", "a");
    r.setHeader("X", "1");
    r.setHeader("content-type", "b");  // replaced in place
    // Names are compared without regard to case. The replaced field keeps its place and its first
    // spelling; only the value changes.
    EXPECT_EQ(r.headers, (net::HeaderFields{{"Content-Type", "b"}, {"X", "1"}}));
    r.removeHeader("CONTENT-TYPE");
    EXPECT_EQ(r.headers, (net::HeaderFields{{"X", "1"}}));
    EXPECT_EQ((net::HttpError{"d", 5, "t"}).toString(), "Error Domain=d Code=5 \"t\"");
}

}  // namespace
