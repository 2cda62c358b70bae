/*
 * Turns Set-Cookie field values into cookies, stores them for the whole process and picks those
 * that fit a request URL. Parsing a field needs the URL it came from, which supplies the default
 * domain and path and decides whether a Domain attribute is acceptable. The store replaces cookies
 * by name, domain and path, and on lookup filters them by expiry, host, path and scheme. Its list
 * is read and written under one mutex, so several threads may use it.
 */
#include "platform/net/Cookie.h"
#include "platform/net/TextUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace net {

namespace {

using detail::lower;
using detail::trim;

// The test looks at characters only: any colon counts, as in "::1", and so does any mix of digits
// and dots, such as "1.2".
bool isIPAddress(const std::string& host) {
    if (host.find(':') != std::string::npos) return true;
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    if (isIPAddress(host)) return false;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// A prefix counts only at a segment boundary: "/doc" covers "/doc/a" but not "/docs". The cookie
// path must not be empty, because its last character is read; the field parser below gives at
// least "/".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// "/a/b" and "/a/" both give "/a", while "/a" gives "/".
std::string defaultPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return "/";
    auto slash = path.rfind('/');
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A cookie without an expiry time never expires here; one whose time equals now already has.
bool expired(const Cookie& c, fnd::WallTime now) { return c.expires && *c.expires <= now; }

// The time `seconds` after `from`, held at the ends of what a time value holds: a server's
// date centuries away would overflow it.
fnd::WallTime secondsAfter(fnd::WallTime from, long long seconds) {
    using Secs = std::chrono::seconds;
    const auto inSeconds = [](fnd::WallTime t) {
        return std::chrono::duration_cast<Secs>(t.time_since_epoch()).count();
    };
    const long long start = inSeconds(from);
    // The seconds are compared with the room left before anything is added, since the addition
    // itself would overflow. With a start of 1000 and a maximum of 5000, 4000 or more gives the
    // maximum.
    if (seconds >= inSeconds(fnd::WallTime::max()) - start) return fnd::WallTime::max();
    if (seconds <= inSeconds(fnd::WallTime::min()) - start) return fnd::WallTime::min();
    return from + Secs(seconds);
}

}  // namespace

int URLParts::effectivePort() const {
    // Port 0 stands for none given; parseURL refuses a written 0, so the two cannot be confused.
    if (port) return port;
    return scheme == "https" ? 443 : 80;
}

std::optional<URLParts> parseURL(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    URLParts parts;
    parts.scheme = lower(url.substr(0, colon));
    for (char c : parts.scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    std::size_t start = colon + 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information goes before the port is looked for, because it may hold a colon itself:
    // "u:p@host:81" leaves "host:81".
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string hostPart = authority, portPart;
    // A bracketed address has colons of its own, so its port is sought only after the bracket:
    // "[::1]:8080" gives host "::1" and port 8080.
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        hostPart = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            portPart = authority.substr(close + 2);
        }
    } else if (auto c = authority.rfind(':'); c != std::string::npos) {
        hostPart = authority.substr(0, c);
        portPart = authority.substr(c + 1);
    }
    parts.host = lower(hostPart);
    if (!portPart.empty()) {
        // At most five digits reach stoi, so it cannot overflow; the range check then refuses 0
        // and values such as 70000. An empty port, as in "host:", is taken as none.
        if (portPart.size() > 5 || !std::all_of(portPart.begin(), portPart.end(), ::isdigit)) return std::nullopt;
        parts.port = std::stoi(portPart);
        if (parts.port <= 0 || parts.port > 65535) return std::nullopt;
    }
    if (end != std::string::npos && url[end] == '/') {
        auto stop = url.find_first_of("?#", end);
        parts.path = url.substr(end, stop == std::string::npos ? std::string::npos : stop - end);
    }
    return parts;
}

std::vector<Cookie> cookiesFromSetCookieFields(const std::vector<std::string>& values, const std::string& url) {
    std::vector<Cookie> out;
    auto parts = parseURL(url);
    if (!parts || parts->host.empty()) return out;
    const auto now = fnd::Clock::current().now();
    for (const auto& field : values) {
        std::vector<std::string> items;
        std::size_t pos = 0;
        // The bound includes the field's end, so even an empty field yields one item and items[0]
        // exists. "a=1;" yields "a=1" and an empty item, which matches no attribute.
        while (pos <= field.size()) {
            auto semi = field.find(';', pos);
            if (semi == std::string::npos) semi = field.size();
            items.push_back(field.substr(pos, semi - pos));
            pos = semi + 1;
        }
        // The split is at the first equals sign, so "k=a=b" has the value "a=b".
        auto eq = items[0].find('=');
        if (eq == std::string::npos) continue;
        Cookie c;
        c.name = trim(std::string_view(items[0]).substr(0, eq));
        c.value = trim(std::string_view(items[0]).substr(eq + 1));
        if (c.name.empty()) continue;
        c.domain = parts->host;
        c.path = defaultPath(parts->path);
        bool valid = true;
        // Kept apart until all attributes are read, so that an Expires after Max-Age cannot
        // overwrite it.
        std::optional<fnd::WallTime> maxAge;
        for (std::size_t i = 1; i < items.size(); ++i) {
            auto aeq = items[i].find('=');
            // For an attribute without an equals sign, such as Secure, substr with npos takes the
            // whole item as the name.
            std::string name = lower(trim(std::string_view(items[i]).substr(0, aeq)));
            std::string value = aeq == std::string::npos ? std::string()
                                                         : trim(std::string_view(items[i]).substr(aeq + 1));
            if (name == "domain" && !value.empty()) {
                std::string d = lower(value[0] == '.' ? value.substr(1) : value);
                if (!domainMatches(parts->host, d)) valid = false;
                c.domain = d;
                c.hostOnly = isIPAddress(d);  // an address only ever matches itself
            } else if (name == "path" && !value.empty() && value[0] == '/') {
                c.path = value;
            } else if (name == "expires") {
                time_t t = curl_getdate(value.c_str(), nullptr);
                // curl_getdate answers -1 for a date it cannot read; the attribute is then
                // ignored.
                if (t != -1) c.expires = secondsAfter(fnd::WallTime{}, t);
            } else if (name == "max-age") {
                try {
                    long long secs = std::stoll(value);
                    // Zero or less becomes the clock's epoch, a time already past, so storing the
                    // cookie removes its predecessor. A text stoll cannot convert throws, and any
                    // Expires stays in force.
                    maxAge = secs <= 0 ? fnd::WallTime{} : secondsAfter(now, secs);
                } catch (...) {
                }
            } else if (name == "secure") {
                c.secure = true;
            } else if (name == "httponly") {
                c.httpOnly = true;
            }
        }
        if (maxAge) c.expires = maxAge;  // Max-Age wins over Expires
        if (valid) out.push_back(std::move(c));
    }
    return out;
}

std::string cookieHeaderValue(const std::vector<Cookie>& cookies) {
    std::string out;
    for (const auto& c : cookies) {
        if (!out.empty()) out += "; ";
        out += c.name + "=" + c.value;
    }
    return out;
}

std::shared_ptr<CookieStorage> CookieStorage::sharedPtr() {
    // Never destroyed: transfers may still store cookies while the process exits.
    static auto* storage = new std::shared_ptr<CookieStorage>(std::make_shared<CookieStorage>());
    return *storage;
}

CookieStorage& CookieStorage::shared() { return *sharedPtr(); }

void CookieStorage::setCookies(const std::vector<Cookie>& cookies) {
    const auto now = fnd::Clock::current().now();
    std::lock_guard lock(mutex_);
    for (const auto& c : cookies) {
        // The old cookie goes even when the new one has expired, which is how a server deletes a
        // cookie. A replacement joins the end of the list.
        std::erase_if(cookies_, [&](const Cookie& old) {
            return old.name == c.name && old.domain == c.domain && old.path == c.path;
        });
        if (!expired(c, now)) cookies_.push_back(c);
    }
}

std::vector<Cookie> CookieStorage::cookiesForURL(const std::string& url) const {
    std::vector<Cookie> out;
    auto parts = parseURL(url);
    if (!parts) return out;
    const auto now = fnd::Clock::current().now();
    std::lock_guard lock(mutex_);
    for (const auto& c : cookies_) {
        if (expired(c, now)) continue;
        // A host-only cookie needs the very same host; others also go to subdomains.
        if (c.hostOnly ? parts->host != c.domain : !domainMatches(parts->host, c.domain)) continue;
        if (!pathMatches(parts->path, c.path)) continue;
        if (c.secure && parts->scheme != "https") continue;
        out.push_back(c);
    }
    // Longer paths come first, "/a/b" before "/"; the stable sort keeps stored order among equal
    // lengths.
    std::stable_sort(out.begin(), out.end(),
                     [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    return out;
}

std::vector<Cookie> CookieStorage::allCookies() const {
    // The copy may include expired cookies, since time alone removes nothing from the list.
    std::lock_guard lock(mutex_);
    return cookies_;
}

void CookieStorage::clear() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

}  // namespace net
