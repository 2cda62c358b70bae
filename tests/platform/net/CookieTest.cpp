// Set-Cookie parsing and the cookie store's matching rules.
#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/net/Cookie.h"

namespace {

// Feeds Set-Cookie strings and a request URL to the parser, then either checks the parsed cookies
// or puts them in a store and asks which ones go out for a URL. A manual clock holds the time
// still, so ages and expiry come out exact and move only when a test advances them. URL parsing,
// which host and path matching rest on, is checked last.
TEST(Cookie, ParsesSetCookieFieldsForTheirURL) {
    fnd::ScopedManualClock clock;
    // Seven fields give four cookies: "bad" has no equals sign, "=novalue" has no name, and
    // other.cn does not cover the requesting host. The long expired "old" is still returned, since
    // dropping it is left to the store.
    auto cookies = net::cookiesFromSetCookieFields(
        {"sid=abc; Path=/; HttpOnly", "lang = zh ; Domain=.school.edu.cn; Secure", "bad", "=novalue",
         "evil=1; Domain=other.cn", "tmp=1; Max-Age=60", "old=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT"},
        "http://www.school.edu.cn/svc/Main.asmx");
    ASSERT_EQ(cookies.size(), 4u);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].domain, "www.school.edu.cn");
    EXPECT_TRUE(cookies[0].hostOnly);
    EXPECT_TRUE(cookies[0].httpOnly);
    EXPECT_EQ(cookies[1].name, "lang");
    EXPECT_EQ(cookies[1].value, "zh");
    EXPECT_EQ(cookies[1].domain, "school.edu.cn");
    EXPECT_FALSE(cookies[1].hostOnly);
    EXPECT_TRUE(cookies[1].secure);
    EXPECT_EQ(cookies[1].path, "/svc");  // default path: the request's folder
    ASSERT_TRUE(cookies[2].expires);
    EXPECT_EQ(*cookies[2].expires, clock->now() + std::chrono::seconds(60));
    EXPECT_EQ(cookies[3].name, "old");
    // Joining does not filter: the Secure and the expired cookie are both written, so callers must
    // pick the cookies first.
    EXPECT_EQ(net::cookieHeaderValue(cookies), "sid=abc; lang=zh; tmp=1; old=1");
}

TEST(Cookie, StoreMatchesHostPathSchemeAndExpiry) {
    fnd::ScopedManualClock clock;
    net::CookieStorage store;
    store.setCookies(
        net::cookiesFromSetCookieFields({"a=1; Path=/", "b=2; Path=/key; Domain=school.cn", "c=3; Path=/; Secure",
                                         "d=4; Path=/; Max-Age=10", "e=5; Expires=Wed, 21 Oct 2015 07:28:00 GMT"},
                                        "http://www.school.cn/key/x"));
    // Joins the names in the store's order, so one string checks both which cookies match and how
    // they are sorted.
    auto names = [&](const std::string& url) {
        std::string out;
        for (const auto& c : store.cookiesForURL(url)) out += c.name;
        return out;
    };
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://www.school.cn/key/PELXNewsService.asmx", "bad"},  // longest path first
        {"https://www.school.cn/", "acd"},
        {"http://img.school.cn/key", "b"},  // domain cookie only
        {"http://www.school.cn/keyring", "ad"},
        {"http://school.cn.evil.com/key", ""},
    };
    for (const auto& tc : cases) EXPECT_EQ(names(tc.url), tc.expected) << tc.url;
    // Eleven seconds outlast the ten of "d"; "a" has no expiry and stays.
    clock->advance(11);
    EXPECT_EQ(names("http://www.school.cn/"), "a");
    // The same name, domain and path replaces; an expired one removes.
    store.setCookies(net::cookiesFromSetCookieFields({"a=9; Path=/"}, "http://www.school.cn/"));
    EXPECT_EQ(store.cookiesForURL("http://www.school.cn/").at(0).value, "9");
    store.setCookies(net::cookiesFromSetCookieFields({"a=0; Path=/; Max-Age=0"}, "http://www.school.cn/"));
    // "b" needs the path /key and "c" needs https, so nothing is left for this URL once "a" is
    // gone.
    EXPECT_EQ(names("http://www.school.cn/"), "");
}

TEST(Cookie, DatesBeyondWhatATimeHoldsAreHeldAtItsEnds) {
    fnd::ScopedManualClock clock;
    const auto latest = fnd::WallTime::max();
    struct Case {
        const char* attributes;
        std::optional<fnd::WallTime> expires;
        bool sent;
    };
    // Too large a Max-Age ends at the latest time instead of wrapping round. A negative one gives
    // the clock's zero time, while an Expires before the range gives the earliest.
    const Case cases[] = {
        {"Max-Age=9223372036854775807", latest, true},
        {"Max-Age=9999999999", latest, true},
        {"Max-Age=-9223372036854775808", fnd::WallTime{}, false},
        {"Expires=Fri, 31 Dec 9999 23:59:59 GMT", latest, true},
        {"Expires=Mon, 01 Jan 1600 00:00:00 GMT", fnd::WallTime::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto cookies = net::cookiesFromSetCookieFields({std::string("k=v; ") + c.attributes}, "http://h.cn/");
        ASSERT_EQ(cookies.size(), 1u);
        EXPECT_EQ(cookies[0].expires, c.expires);
        net::CookieStorage store;
        store.setCookies(cookies);
        EXPECT_EQ(store.cookiesForURL("http://h.cn/").size(), c.sent ? 1u : 0u);
    }
}

TEST(Cookie, ParsesURLs) {
    // Scheme and host are lowered; user, query and fragment stay out of host and path.
    auto p = net::parseURL("HTTP://User@WWW.School.cn:8080/a/b.asmx?x=1#f");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "http");
    EXPECT_EQ(p->host, "www.school.cn");
    EXPECT_EQ(p->port, 8080);
    EXPECT_EQ(p->path, "/a/b.asmx");
    EXPECT_EQ(net::parseURL("https://[::1]/")->host, "::1");
    EXPECT_EQ(net::parseURL("https://h")->effectivePort(), 443);
    EXPECT_FALSE(net::parseURL("no scheme"));
    // A port above 65535 makes the whole URL invalid.
    EXPECT_FALSE(net::parseURL("http://h:99999/"));
}

}  // namespace
