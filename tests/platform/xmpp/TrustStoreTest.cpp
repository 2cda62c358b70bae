// The chat's trust store as the console sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/xmpp/GlooxTls.h"

namespace {

// The CA file's name is a setting, from a file: the line saying it could not be read shows
// it short, on its one line, with no control or direction character.
TEST(TrustStore, ACaFileNotReadIsNamedShortOnItsOwnLine) {
    std::string name = "/nonexistent/CA-";
    while (name.size() < 100000) name += "\n\x1b[2J\u2028\u202Egnp.pem\u0085假的一行-";
    fnd::LogCapture log;
    EXPECT_TRUE(xmpp::detail::sharedTrustStore(name));
    const auto lines = log.lines();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("no CA certificate") != std::string::npos;
    });
    ASSERT_NE(line, lines.end()) << log.joined().substr(0, 300);
    EXPECT_EQ(line->rfind("xmpp: no CA certificate read from /nonexistent/CA-??[2J??gnp.pem?假的一行-", 0), 0u)
        << line->substr(0, 300);
    EXPECT_LE(line->size(), 300u);
    EXPECT_TRUE(std::none_of(line->begin(), line->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
    for (const char* mark : {"\u2028", "\u202E", "\u0085"}) EXPECT_EQ(line->find(mark), std::string::npos);
}

}  // namespace
