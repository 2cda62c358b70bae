// Set-Cookie fields and URLs come from servers: parsing and matching must hold on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/Cookie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto split = text.find('\n');
    std::string url = split == std::string::npos ? "http://www.school.cn/a/b" : text.substr(0, split);
    std::string field = split == std::string::npos ? text : text.substr(split + 1);
    (void)net::parseURL(url);
    net::CookieStorage store;
    store.setCookies(net::cookiesFromSetCookieFields({field}, url));
    (void)net::cookieHeaderValue(store.cookiesForURL(url));
    return 0;
}
