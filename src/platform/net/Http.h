#pragma once
// HTTP over libcurl. A connection's events (answer head, data, failure, finish) arrive on
// the run loop of the thread that started it, so a caller may block by spinning its own
// run loop (also on the main thread, also nested) while timers and queued work go on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/Cookie.h"

namespace net {

// Ordered header fields: sent exactly in this order.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The transport's own errors (no connection, time-out, connection lost, ...). The codes are
// the classic URL-loading codes, so callers that map errors to texts have fixed numbers.
inline constexpr const char* kURLErrorDomain = "net.URLError";
enum URLErrorCode : long {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorTooManyRedirects = -1007,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorBadServerResponse = -1011,
    kURLErrorUserAuthenticationRequired = -1013,
    kURLErrorZeroByteResource = -1014,
    kURLErrorDataLengthExceedsMaximum = -1103,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

// A 401 that the request's credential could not satisfy (a second 401, or none set).
inline constexpr const char* kAuthenticationErrorDomain = "Connection Authentication";
inline constexpr long kAuthenticationErrorCode = 0;
inline constexpr const char* kAuthenticationErrorDescription = "Authentication Error";

// Answers larger than this fail with kURLErrorDataLengthExceedsMaximum.
inline constexpr std::size_t kMaxAnswerBytes = 16u * 1024u * 1024u;

// Without its own deadline a request ends, as timed out, this many idle time-outs after it
// started: a server that keeps sending a byte now and then cannot hold a caller forever.
inline constexpr double kDeadlineIdleTimeOuts = 4.0;

// How many redirects a plain download (HttpClient::download, images) follows.
inline constexpr int kDownloadMaxRedirects = 3;

struct HttpError {
    std::string domain;
    long code = 0;
    std::string description;
    // "Error Domain=<domain> Code=<code> \"<description>\"" (what the log lines show).
    std::string toString() const;
    bool operator==(const HttpError&) const = default;
};

// The standard reason phrase of a status ("Not Found" for 404); "Unknown" for others.
std::string reasonPhrase(int status);

enum class CachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalAndRemoteCacheData,  // always fetched afresh
};

struct Credential {
    std::string user;
    std::string password;
};

class CookieStorage;

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    // Sent in this order. A "Host" field of the caller's takes the place of the transport's
    // own (which otherwise comes first); "Content-Length" is made exact.
    HeaderFields headers;
    std::string body;              // bytes
    double timeoutSeconds = 60.0;  // idle time-out: fails when no byte moved for this long
    // The whole exchange fails as timed out after this long; 0: kDeadlineIdleTimeOuts idle
    // time-outs.
    double deadlineSeconds = 0;
    // Redirects followed, only to http and https; none by default, so a 3xx answer is the
    // answer. A redirected request that carries a body lets the transport write each leg's
    // length (a POST turned into a GET sends none).
    int maxRedirects = 0;
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;
    // Offered once when the server answers 401.
    std::optional<Credential> credential;
    // Cookies from a store are sent to matching hosts and answers' cookies are kept in it:
    // this one when set, else the shared store unless useSharedCookieStorage is off.
    std::shared_ptr<CookieStorage> cookieStorage;
    bool useSharedCookieStorage = true;

    HttpRequest() = default;
    explicit HttpRequest(std::string u) : url(std::move(u)) {}

    // Replaces the first field of that name (case-insensitive) in place, else appends.
    void setHeader(const std::string& name, const std::string& value);
    void addHeader(const std::string& name, const std::string& value);
    void removeHeader(const std::string& name);
    std::optional<std::string> header(const std::string& name) const;
};

// The answer head.
struct HttpResponse {
    std::string url;               // the final URL
    int statusCode = 0;            // 0 when the answer had no HTTP status
    HeaderFields headers;          // in the order received
    std::string mimeType;          // Content-Type without parameters, lower-case ("text/xml")
    std::string textEncodingName;  // the charset parameter, if any
    long long expectedContentLength = -1;
    std::vector<Cookie> cookies;  // the cookies this head sets for its URL

    std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

// Receives the events of one connection, on the starting thread's run loop. Exactly one
// of onFailure / onFinish ends a connection that is not cancelled; after it nothing more.
struct HttpHandlers {
    std::function<void(const HttpResponse&)> onResponse;
    std::function<void(std::string_view bytes)> onData;
    std::function<void(const HttpError&)> onFailure;
    std::function<void()> onFinish;
};

// One transfer. Starts at once; destroying the object or cancel() stops it and nothing
// more is delivered.
class HttpConnection {
public:
    static std::unique_ptr<HttpConnection> start(HttpRequest request, HttpHandlers handlers);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void cancel();
    bool isFinished() const;  // ended by failure, finish or cancel
    const HttpRequest& request() const;

    struct Impl;

private:
    explicit HttpConnection(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

// Connections started, on any thread, that have not ended yet: what a walk waits for
// before it takes a screen as loaded.
std::size_t transfersUnderWay();

// The outcome of a blocking exchange.
struct HttpResult {
    std::optional<HttpResponse> response;
    std::string body;
    std::optional<HttpError> error;  // set when the transfer failed
    bool ok() const { return !error.has_value(); }
};

class HttpClient {
public:
    // Spins the calling thread's run loop until the transfer ends.
    static HttpResult sendSynchronous(HttpRequest request);
    // GET of url into bytes with the given idle time-out; nullopt on any failure or on a
    // status of 400 and above.
    static std::optional<std::string> download(const std::string& url, double timeoutSeconds,
                                               HttpError* error = nullptr);
};

}  // namespace net
