#pragma once
// HTTP cookies: parsing Set-Cookie fields, the "Cookie" field of a request, and a store that
// sends answers' cookies again to the same host.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace net {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // without a leading dot; the request's host when not given
    std::string path = "/";
    bool hostOnly = true;  // no Domain attribute: only the exact host
    bool secure = false;
    bool httpOnly = false;
    std::optional<fnd::WallTime> expires;  // none: a session cookie

    bool operator==(const Cookie&) const = default;
};

// The cookies that the Set-Cookie fields of an answer from url set (invalid ones skipped,
// as are ones for a domain the url's host does not belong to).
std::vector<Cookie> cookiesFromSetCookieFields(const std::vector<std::string>& setCookieValues, const std::string& url);

// "a=1; b=2" for a "Cookie" field; empty for no cookies.
std::string cookieHeaderValue(const std::vector<Cookie>& cookies);

class CookieStorage {
public:
    static CookieStorage& shared();
    static std::shared_ptr<CookieStorage> sharedPtr();

    // Stores (or replaces by name, domain and path) each cookie; an expired one removes its
    // match.
    void setCookies(const std::vector<Cookie>& cookies);
    // The unexpired cookies to send to url, longest path first.
    std::vector<Cookie> cookiesForURL(const std::string& url) const;
    std::vector<Cookie> allCookies() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
};

// Parts of a URL as the transport sees them (scheme lower-case).
struct URLParts {
    std::string scheme;
    std::string host;  // lower-case, without brackets
    int port = 0;      // the explicit port, 0 when none
    std::string path = "/";
    int effectivePort() const;  // explicit, else 80/443
};
std::optional<URLParts> parseURL(const std::string& url);

}  // namespace net
