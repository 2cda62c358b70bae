/*
 * Runs HTTP exchanges on one libcurl worker thread and delivers their events on the run loop of
 * the thread that started each. HttpConnection::start checks the URL, fills a Transfer with curl
 * options, arms two timers and queues it with the Engine. The worker's curl callbacks collect the
 * answer and post closures back, which call the handlers held by Impl. Failure, finish and cancel
 * meet in Impl::end, which detaches the Transfer so that late events are dropped. HttpClient
 * builds blocking calls on this by spinning the caller's run loop until one of the final handlers
 * has run.
 */
#include "platform/net/Http.h"
#include "platform/net/TextUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace net {

namespace {

using detail::lower;
using detail::trim;

bool sameName(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Gives the value of the first field with that name; later duplicates, such as a second
// Set-Cookie, have to be read from the field list itself.
std::optional<std::string> findHeader(const HeaderFields& fields, const std::string& name) {
    for (const auto& [n, v] : fields)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

// Activity stamps are kept as bare ticks so that they fit in an atomic. armIdleTimer turns them
// back into a steady_clock duration, so both places must agree on the unit.
std::int64_t nowTicks() { return fnd::Clock::current().monotonic().time_since_epoch().count(); }

HttpError urlError(long code, std::string description) {
    return HttpError{kURLErrorDomain, code, std::move(description)};
}

HttpError timedOut() { return urlError(kURLErrorTimedOut, "The request timed out."); }

// Folds curl's many result codes into the few transport codes callers map to texts. A code without
// a case gets kURLErrorUnknown with curl's own wording. Engine::run calls this only after its
// tooBig test, because an abort from onBody reaches curl as a mere write error.
HttpError errorFromCurl(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return urlError(kURLErrorCannotFindHost, "A server with the specified hostname could not be found.");
    case CURLE_COULDNT_CONNECT: return urlError(kURLErrorCannotConnectToHost, "Could not connect to the server.");
    case CURLE_OPERATION_TIMEDOUT: return timedOut();
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return urlError(kURLErrorNetworkConnectionLost, "The network connection was lost.");
    case CURLE_UNSUPPORTED_PROTOCOL: return urlError(kURLErrorUnsupportedURL, "unsupported URL");
    case CURLE_URL_MALFORMAT: return urlError(kURLErrorBadURL, "bad URL");
    case CURLE_TOO_MANY_REDIRECTS: return urlError(kURLErrorTooManyRedirects, "too many HTTP redirects");
    case CURLE_FILESIZE_EXCEEDED: return urlError(kURLErrorDataLengthExceedsMaximum, "resource exceeds maximum size");
    case CURLE_PEER_FAILED_VERIFICATION:
        return urlError(kURLErrorServerCertificateUntrusted, "The certificate for this server is invalid.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return urlError(kURLErrorSecureConnectionFailed,
                        "An SSL error has occurred and a secure connection to the server cannot be made.");
    case CURLE_WEIRD_SERVER_REPLY: return urlError(kURLErrorBadServerResponse, "bad server response");
    default: return urlError(kURLErrorUnknown, curl_easy_strerror(rc));
    }
}

// A refused login has its own domain, so a caller that tests for kURLErrorDomain alone will not
// see it.
HttpError authenticationError() {
    return HttpError{kAuthenticationErrorDomain, kAuthenticationErrorCode, kAuthenticationErrorDescription};
}

}  // namespace

// A time-out, for example, reads: Error Domain=net.URLError Code=-1001 "The request timed out."
std::string HttpError::toString() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + description + "\"";
}

std::string reasonPhrase(int status) {
    static const std::map<int, const char*> phrases = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {511, "Network Authentication Required"},
    };
    auto it = phrases.find(status);
    return it == phrases.end() ? "Unknown" : it->second;
}

// Changes only the first match and keeps its position, since the order of fields is the order on
// the wire. Further fields of the same name stay as they are.
void HttpRequest::setHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : headers) {
        if (sameName(n, name)) {
            v = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

void HttpRequest::addHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }

// Unlike setHeader, this touches every field of that name.
void HttpRequest::removeHeader(const std::string& name) {
    std::erase_if(headers, [&](const auto& f) { return sameName(f.first, name); });
}

std::optional<std::string> HttpRequest::header(const std::string& name) const { return findHeader(headers, name); }

std::optional<std::string> HttpResponse::header(const std::string& name) const { return findHeader(headers, name); }

// ---------------------------------------------------------------------------------------
// The transfer engine: one worker thread drives every transfer through a curl multi handle
// and posts the events to the run loop of the thread that started each transfer.

namespace {

// Runs on the starting thread with the live connection.
using Event = std::function<void(HttpConnection::Impl&)>;

// What one transfer needs on both threads. It is shared by the Impl that started it and the Engine
// that drives it, so the curl handle and the buffers curl points into outlive whichever lets go
// first.
struct Transfer {
    CURL* easy = nullptr;
    // curl keeps a pointer to this list instead of copying it, so it must stay alive as long as
    // the easy handle uses it.
    curl_slist* headerList = nullptr;
    std::string url;
    // The bytes curl uploads. CURLOPT_POSTFIELDS stores only the pointer, so this string must not
    // change once start has set it.
    std::string body;
    std::shared_ptr<CookieStorage> cookies;
    fnd::RunLoop* loop = nullptr;
    // Written by the worker whenever something moves and read by the idle timer on the starting
    // thread, hence atomic.
    std::atomic<std::int64_t> lastActivity{0};

    // Cleared when the owner lets go: from then on nothing is posted.
    std::mutex postMutex;
    // Guarded by postMutex; once false it never becomes true again.
    bool attached = true;
    std::weak_ptr<HttpConnection::Impl> owner;

    // Worker-thread state.
    HttpResponse head;
    // Set once the head has been handed over, so that onResponse is called at most once even
    // though both onBody and the end of the transfer ask for it.
    bool headPosted = false;
    std::size_t received = 0;
    bool tooBig = false;
    // The byte counts of the last progress call; onProgress compares with them to tell real
    // movement from a mere tick.
    curl_off_t lastUp = 0, lastDown = 0;

    // The easy handle goes first because it still refers to the header list. By then the handle
    // must be out of the multi handle, which the Engine sees to before it drops its reference.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    void touch() { lastActivity.store(nowTicks()); }
    void post(Event e);
    // Takes the same mutex that post holds while it uses the loop pointer, so once this returns
    // the worker neither is posting nor will post to that run loop for this transfer.
    void detach() {
        std::lock_guard lock(postMutex);
        attached = false;
    }
};

// libcurl's global set-up (and OpenSSL's under it) is not safe beside other threads nor
// while the process exits, and the first transfer may start on a worker just then (a tab
// root's avatar download as a test ends): it runs once while the program loads instead.
[[maybe_unused]] const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// Connections started and not yet ended (their last event handled, or cancelled).
std::atomic<std::size_t> gUnderWay{0};

// Owns the multi handle and the worker. Other threads only append to the two queues under the
// mutex and wake the worker; curl's multi handle is not made for concurrent use, so adding,
// removing and performing all happen in run.
class Engine {
public:
    static Engine& instance() {
        // Never destroyed: transfers may still run while the process exits.
        static Engine* engine = new Engine;
        return *engine;
    }

    // The lock is released before the wake-up, so the worker does not wake just to wait for the
    // mutex. A wake-up sent while the worker is not polling makes its next poll return at once, so
    // the request is not left waiting.
    void add(std::shared_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            adds_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }

    // Harmless for a transfer that has already completed: run finds it gone from active_ and does
    // nothing. The queued reference keeps the easy handle's address from being reused before the
    // entry is handled.
    void remove(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard lock(mutex_);
            removes_.push_back(t);
        }
        curl_multi_wakeup(multi_);
    }

private:
    Engine() {
        multi_ = curl_multi_init();
        // The multi handle must exist before the thread starts, as run uses it at once.
        std::thread([this] { run(); }).detach();
    }

    void run();

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> adds_, removes_;
    // Touched by the worker alone, so it needs no lock. Its references keep alive the Transfer
    // pointers that the curl callbacks receive as user data.
    std::map<CURL*, std::shared_ptr<Transfer>> active_;
};

}  // namespace

// The state of a connection on its starting thread. Nothing here is locked, so start, cancel and
// the handlers all belong to that one thread; the worker reaches it only through closures posted
// to the run loop.
struct HttpConnection::Impl : std::enable_shared_from_this<HttpConnection::Impl> {
    HttpRequest request;
    HttpHandlers handlers;
    std::shared_ptr<Transfer> transfer;
    fnd::TimerToken idleTimer;
    fnd::TimerToken deadlineTimer;
    bool finished = false;

    // Everything below runs on the starting thread.
    void end() {
        // Set before anything is torn down, so events already queued on the run loop see it and do
        // nothing. The callers test it first, which makes the teardown and the count below happen
        // once per connection.
        finished = true;
        idleTimer.cancel();
        deadlineTimer.cancel();
        // A connection refused for its URL has no transfer and was never counted, so there is
        // nothing to take back.
        if (transfer) {
            gUnderWay.fetch_sub(1);
            transfer->detach();
            Engine::instance().remove(transfer);
            transfer.reset();
        }
    }

    void fail(const HttpError& error) {
        if (finished) return;
        // The callback may destroy the HttpConnection, which would drop the last owner; this
        // reference keeps the object alive until the function returns.
        auto keep = shared_from_this();
        // The callback is moved out before the handlers are cleared and is called last. By then
        // the connection is already finished, so a handler that calls cancel or destroys the
        // connection starts no second teardown.
        auto onFailure = std::move(handlers.onFailure);
        handlers = {};
        end();
        if (onFailure) onFailure(error);
    }

    void finish() {
        if (finished) return;
        auto keep = shared_from_this();
        auto onFinish = std::move(handlers.onFinish);
        handlers = {};
        end();
        if (onFinish) onFinish();
    }

    // Instead of restarting a timer for every byte, it checks on expiry how long nothing has moved
    // and sleeps for the rest. With a 60 second time-out and the last byte at 45 seconds, the
    // check at 60 finds 15 idle seconds, waits another 45 and fails at 105 if nothing more came.
    void armIdleTimer(double delay) {
        // A weak reference, so that a pending timer does not keep an abandoned connection alive.
        std::weak_ptr<Impl> weak = weak_from_this();
        idleTimer = fnd::RunLoop::current().performAfterDelay(delay, [weak] {
            auto self = weak.lock();
            if (!self || self->finished || !self->transfer) return;
            const double timeout = self->request.timeoutSeconds;
            const auto last = std::chrono::steady_clock::duration(self->transfer->lastActivity.load());
            const double idle = fnd::Seconds(fnd::Clock::current().monotonic().time_since_epoch() - last).count();
            if (idle >= timeout) {
                self->fail(timedOut());
            } else {
                self->armIdleTimer(timeout - idle);
            }
        });
    }

    // Is not pushed back by activity, so it also ends an exchange whose idle timer keeps being
    // extended by a slow trickle of bytes.
    void armDeadline(double delay) {
        std::weak_ptr<Impl> weak = weak_from_this();
        deadlineTimer = fnd::RunLoop::current().performAfterDelay(delay, [weak] {
            if (auto self = weak.lock()) self->fail(timedOut());
        });
    }
};

namespace {

// Called on the worker. Two checks drop late events: attached stops new ones here, and finished
// stops those already waiting in the run loop when the connection ended.
void Transfer::post(Event e) {
    std::lock_guard lock(postMutex);
    if (!attached) return;
    loop->perform([weak = owner, e = std::move(e)] {
        auto c = weak.lock();
        if (c && !c->finished) e(*c);
    });
}

// curl hands over one header line per call, including the status line and the blank line that
// closes a head. The head is built up in t.head and completed at the blank line, but posted only
// by postHead, since a redirect or login round may still replace it.
std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.touch();
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new head (after 100 Continue, a redirect or an authentication round).
        t.head = HttpResponse{};
        auto sp = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at index 8, so atoi starts at "404" and
        // stops at the next space.
        if (sp != std::string::npos) t.head.statusCode = std::atoi(line.c_str() + sp + 1);
        return n;
    }
    std::string trimmed = trim(line);
    if (trimmed.empty()) {
        // An interim head such as 100 Continue is not the answer, so it sets no cookies and gets
        // no derived fields.
        if (t.head.statusCode >= 100 && t.head.statusCode < 200) return n;
        char* effective = nullptr;
        // After redirects this is the address of the current leg, which decides the hosts its
        // cookies may belong to.
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
        t.head.url = effective ? effective : t.url;
        std::vector<std::string> setCookies;
        for (const auto& [name, value] : t.head.headers) {
            if (sameName(name, "Set-Cookie")) setCookies.push_back(value);
        }
        t.head.cookies = cookiesFromSetCookieFields(setCookies, t.head.url);
        // Runs for each completed head, so cookies set by a followed redirect or by a 401 are kept
        // as well. This is on the worker thread; the store has its own mutex.
        if (t.cookies && !t.head.cookies.empty()) t.cookies->setCookies(t.head.cookies);
        // For example, Text/XML; charset="UTF-8" gives the MIME type text/xml and the encoding
        // name utf-8. The 8 below is the length of "charset=", and anything after a further
        // semicolon is cut off.
        if (auto type = t.head.header("Content-Type")) {
            auto semi = type->find(';');
            t.head.mimeType = lower(trim(type->substr(0, semi)));
            if (semi != std::string::npos) {
                auto params = lower(type->substr(semi + 1));
                auto cs = params.find("charset=");
                if (cs != std::string::npos) {
                    std::string v = params.substr(cs + 8);
                    v = v.substr(0, v.find(';'));
                    std::erase(v, '"');
                    t.head.textEncodingName = trim(v);
                }
            }
        }
        if (auto length = t.head.header("Content-Length")) {
            // A length that is no number or does not fit makes stoll throw; the expected length
            // then stays at -1, meaning unknown.
            try {
                t.head.expectedContentLength = std::stoll(*length);
            } catch (...) {
            }
        }
        return n;
    }
    // Splits at the first colon only, so a value such as a Location URL keeps its own colons. A
    // line without a colon is ignored.
    auto colon = trimmed.find(':');
    if (colon != std::string::npos)
        t.head.headers.emplace_back(trim(trimmed.substr(0, colon)), trim(trimmed.substr(colon + 1)));
    return n;
}

// Waits until a body byte or a good end shows that this head is the final one. The closure takes a
// copy, because t.head remains the worker's.
void postHead(Transfer& t) {
    if (t.headPosted) return;
    t.headPosted = true;
    t.post([head = t.head](HttpConnection::Impl& c) {
        if (c.handlers.onResponse) c.handlers.onResponse(head);
    });
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.touch();
    // A 401 body is dropped: the transfer ends in the authentication error.
    if (t.head.statusCode == 401) return n;
    // Counts the bytes actually delivered, which catches answers that announce no length. Exactly
    // 16 MiB still passes; one byte more aborts.
    t.received += n;
    if (t.received > kMaxAnswerBytes) {
        t.tooBig = true;
        return 0;  // aborts the transfer
    }
    // Must come before the data event, so that onResponse precedes the first onData.
    postHead(t);
    // curl's buffer is valid only during this call, so the bytes are copied into the closure.
    t.post([bytes = std::string(data, n)](HttpConnection::Impl& c) {
        if (c.handlers.onData) c.handlers.onData(bytes);
    });
    return n;
}

// curl calls this regularly even when nothing moves, so only a changed count is taken as activity.
// It is also what keeps a long upload from looking idle while no answer arrives. Returning
// non-zero would abort the transfer.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto& t = *static_cast<Transfer*>(user);
    if (dlnow != t.lastDown || ulnow != t.lastUp) {
        t.lastDown = dlnow;
        t.lastUp = ulnow;
        t.touch();
    }
    return 0;
}

void Engine::run() {
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> adds, removes;
        {
            std::lock_guard lock(mutex_);
            adds.swap(adds_);
            removes.swap(removes_);
        }
        // Adds go before removes: a transfer started and cancelled between two rounds is in both
        // lists, and in the other order the removal would find nothing and the transfer would run
        // on.
        for (auto& t : adds) {
            active_[t->easy] = t;
            curl_multi_add_handle(multi_, t->easy);
        }
        for (auto& t : removes) {
            if (active_.erase(t->easy)) curl_multi_remove_handle(multi_, t->easy);
        }
        removes.clear();
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active_.find(msg->easy_handle);
            if (it == active_.end()) continue;
            // Holds the transfer past the erase below, which may drop the Engine's last reference.
            // The result is also read before the handle is removed, because that call invalidates
            // msg.
            auto t = it->second;
            const CURLcode rc = msg->data.result;
            curl_multi_remove_handle(multi_, t->easy);
            active_.erase(it);
            // Tested before rc, because the abort from onBody would otherwise be reported as an
            // unknown error.
            if (t->tooBig) {
                t->post([](HttpConnection::Impl& c) {
                    c.fail(urlError(kURLErrorDataLengthExceedsMaximum, "resource exceeds maximum size"));
                });
            } else if (rc != CURLE_OK) {
                t->post([error = errorFromCurl(rc)](HttpConnection::Impl& c) { c.fail(error); });
            } else if (t->head.statusCode == 401) {
                // The credential (if any) was offered once and refused, or there was none.
                t->post([](HttpConnection::Impl& c) { c.fail(authenticationError()); });
            } else {
                // An answer without a body has not posted its head yet, so this makes sure
                // onResponse comes before onFinish.
                postHead(*t);
                t->post([](HttpConnection::Impl& c) { c.finish(); });
            }
        }
        // Sleeps until a socket is ready, curl has a time-out due or a wake-up arrives, and for
        // one second at most.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

// The header lines handed to curl: the caller's in order (a Host of the caller's in its
// place, curl's own then left out; an exact Content-Length), curl's Accept and Expect
// removed, stored cookies last. A request that may be redirected leaves the length to curl,
// which writes it for each leg that carries the body.
curl_slist* buildHeaderList(const HttpRequest& r, bool sendsBody, const std::shared_ptr<CookieStorage>& cookies) {
    curl_slist* list = nullptr;
    // curl moves the first Host field it finds to the top of the head; an empty one first
    // makes it drop its own, and the caller's then goes out where the caller put it.
    if (r.header("Host")) list = curl_slist_append(list, "Host:");
    // With redirects allowed, a fixed length would be repeated on legs that no longer carry the
    // body, so the caller's own field is then skipped too.
    const bool ownLength = r.maxRedirects <= 0;
    bool hasLength = false, hasType = false, hasCookie = false, hasHost = false;
    for (const auto& [name, value] : r.headers) {
        std::string v = value;
        if (sameName(name, "Host")) {
            if (hasHost) continue;
            hasHost = true;
        }
        if (sameName(name, "Content-Length")) {
            // The caller's field decides only the position; its value is replaced by the real size
            // and duplicates are dropped.
            if (hasLength || !ownLength) continue;
            hasLength = true;
            v = std::to_string(r.body.size());
        }
        if (sameName(name, "Content-Type")) hasType = true;
        if (sameName(name, "Cookie")) hasCookie = true;
        // A header line may not carry a line break.
        std::erase_if(v, [](char c) { return c == '\r' || c == '\n'; });
        std::string n = name;
        // A colon would end the name early and turn the rest of it into part of the value.
        std::erase_if(n, [](char c) { return c == '\r' || c == '\n' || c == ':'; });
        // "Name;" is how curl sends a field with an empty value.
        list = curl_slist_append(list, (v.empty() ? n + ";" : n + ": " + v).c_str());
    }
    // A name with nothing after the colon tells curl to leave out the field it would add itself.
    // Without the Expect entry, curl might hold back a large body while waiting for a 100
    // Continue.
    list = curl_slist_append(list, "Accept:");
    list = curl_slist_append(list, "Expect:");
    // curl would otherwise label the body as a URL-encoded form.
    if (sendsBody && !hasType) list = curl_slist_append(list, "Content-Type:");
    if (sendsBody && !hasLength && ownLength)
        list = curl_slist_append(list, ("Content-Length: " + std::to_string(r.body.size())).c_str());
    // A Cookie field set by the caller takes the place of the stored cookies; the two are not
    // merged.
    if (cookies && !hasCookie) {
        auto value = cookieHeaderValue(cookies->cookiesForURL(r.url));
        if (!value.empty()) list = curl_slist_append(list, ("Cookie: " + value).c_str());
    }
    return list;
}

}  // namespace

HttpConnection::HttpConnection(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpConnection::~HttpConnection() { cancel(); }

// The handlers are cleared first, so neither final callback runs. Calling it again, or after a
// normal end, does nothing, which lets the destructor call it unconditionally.
void HttpConnection::cancel() {
    if (!impl_->finished) {
        impl_->handlers = {};
        impl_->end();
    }
}

// Already true inside onFailure and onFinish, as end runs before them.
bool HttpConnection::isFinished() const { return impl_->finished; }

const HttpRequest& HttpConnection::request() const { return impl_->request; }

std::unique_ptr<HttpConnection> HttpConnection::start(HttpRequest request, HttpHandlers handlers) {
    auto impl = std::make_shared<Impl>();
    impl->request = std::move(request);
    impl->handlers = std::move(handlers);
    std::unique_ptr<HttpConnection> connection(new HttpConnection(impl));
    const HttpRequest& r = impl->request;

    // Even an immediate refusal goes through the run loop, so no handler runs before start has
    // returned the connection. If the caller drops the connection first, the failure is not
    // delivered.
    auto failLater = [&](HttpError error) {
        std::weak_ptr<Impl> weak = impl;
        fnd::RunLoop::current().perform([weak, error] {
            if (auto c = weak.lock()) c->fail(error);
        });
    };
    auto parts = parseURL(r.url);
    // A URL that parses but has another scheme is reported as unsupported; one that does not parse
    // or has no host is a bad URL.
    if (parts && parts->scheme != "http" && parts->scheme != "https") {
        failLater(urlError(kURLErrorUnsupportedURL, "unsupported URL"));
        return connection;
    }
    if (!parts || parts->host.empty()) {
        failLater(urlError(kURLErrorBadURL, "bad URL"));
        return connection;
    }

    auto t = std::make_shared<Transfer>();
    t->easy = curl_easy_init();
    t->url = r.url;
    t->body = r.body;
    t->cookies = r.cookieStorage ? r.cookieStorage : (r.useSharedCookieStorage ? CookieStorage::sharedPtr() : nullptr);
    t->loop = &fnd::RunLoop::current();
    t->owner = impl;
    // Starts the idle clock now; the initial stamp of 0 would look like a very long silence.
    t->touch();

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (r.maxRedirects > 0) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for time-outs, which does not work well in a process with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment never carries loopback traffic; the environment's own
    // exceptions still hold.
    static const std::string noProxy = [] {
        std::string list = "localhost,127.0.0.1,::1";
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            if (const char* v = std::getenv(name); v && *v) return list + "," + v;
        }
        return list;
    }();
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
    // Lets curl refuse an answer whose announced length is already too large; onBody covers the
    // rest.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // curl calls the progress function only when this is switched off.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());

    const std::string method = r.method.empty() ? "GET" : r.method;
    bool sendsBody = false;
    if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        sendsBody = true;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes, at which curl would otherwise stop.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        // Other methods are sent as a POST with only the method word replaced.
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (r.credential) {
        // With two schemes allowed, curl first asks without the credential and picks one from the
        // server's 401.
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        curl_easy_setopt(e, CURLOPT_USERNAME, r.credential->user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, r.credential->password.c_str());
    }
    t->headerList = buildHeaderList(r, sendsBody, t->cookies);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    // The transfer and the count are set together, because end lowers the count just when a
    // transfer is present.
    impl->transfer = t;
    gUnderWay.fetch_add(1);
    // Written so that zero, negative values and NaN all fall back to 60 seconds. This must precede
    // the deadline, which is derived from it: by default 4 times 60, or 240 seconds.
    if (!(impl->request.timeoutSeconds > 0)) impl->request.timeoutSeconds = 60.0;
    if (!(impl->request.deadlineSeconds > 0))
        impl->request.deadlineSeconds = kDeadlineIdleTimeOuts * impl->request.timeoutSeconds;
    impl->armIdleTimer(impl->request.timeoutSeconds);
    impl->armDeadline(impl->request.deadlineSeconds);
    // Comes last, since the worker may use the transfer from this moment on.
    Engine::instance().add(t);
    return connection;
}

// The count drops just before the final handler is called, and connections refused for their URL
// never enter it.
std::size_t transfersUnderWay() { return gUnderWay.load(); }

HttpResult HttpClient::sendSynchronous(HttpRequest request) {
    HttpResult result;
    bool done = false;
    HttpHandlers h;
    h.onResponse = [&](const HttpResponse& head) { result.response = head; };
    h.onData = [&](std::string_view bytes) { result.body.append(bytes); };
    h.onFailure = [&](const HttpError& error) {
        result.error = error;
        done = true;
    };
    h.onFinish = [&] { done = true; };
    // Declared after the locals that the handlers capture by reference, so it is destroyed before
    // them and no handler can run once they are gone.
    auto connection = HttpConnection::start(std::move(request), std::move(h));
    // The transport's own deadline guarantees an end; this one only bounds a stuck clock.
    fnd::RunLoop::current().runUntil([&] { return done; }, 1.0e7);
    return result;
}

// Follows up to three redirects; a fourth is a transfer error. A status of 400 or above is turned
// into an error here, so a 404 yields the bad-response code with the text "Not Found", and its
// body is discarded.
std::optional<std::string> HttpClient::download(const std::string& url, double timeoutSeconds, HttpError* error) {
    HttpRequest request(url);
    request.timeoutSeconds = timeoutSeconds;
    request.maxRedirects = kDownloadMaxRedirects;
    auto result = sendSynchronous(std::move(request));
    if (!result.ok()) {
        if (error) *error = *result.error;
        return std::nullopt;
    }
    if (result.response && result.response->statusCode >= 400) {
        if (error)
            *error = HttpError{kURLErrorDomain, kURLErrorBadServerResponse, reasonPhrase(result.response->statusCode)};
        return std::nullopt;
    }
    // A member is not moved implicitly on return, so without the move the whole body would be
    // copied.
    return std::move(result.body);
}

}  // namespace net
