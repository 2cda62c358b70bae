/*
 * Checks three stanza helpers: reading when a delayed message was sent, making message ids, and
 * hiding login payloads in text. The tests share no state, so they can run in any order; only the
 * stamp test goes through the XML parser, while the masking test works on plain strings.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Regex.h"
#include "platform/xmpp/Stanza.h"

using namespace xmpp;

namespace {
// An absent time becomes -1, so no case can use the real instant one second before 1970.
double epoch(const std::optional<fnd::WallTime>& t) { return t ? fnd::secondsSince1970(*t) : -1; }
}  // namespace

TEST(Stanza, ReadsTheDelayedDeliveryStamp) {
    // An offset is taken off to reach UTC: 08:00:00.500 at +08:00 is 00:00:00.5, hence
    // 1772409600.5. The legacy form carries no zone and is expected to count as UTC.
    struct Case {
        const char* xml;
        double expected;  // seconds since 1970, -1 for none
    } cases[] = {
        {"<message><delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:00:00Z'/></message>", 1772409600},
        {"<message><delay xmlns='urn:xmpp:delay' stamp='2026-03-02T08:00:00.500+08:00'/></message>", 1772409600.5},
        {"<message><x xmlns='jabber:x:delay' stamp='20260302T00:00:00'/></message>", 1772409600},
        // the current form wins over the legacy one
        {"<message><x xmlns='jabber:x:delay' stamp='20200101T00:00:00'/>"
         "<delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:00:01Z'/></message>",
         1772409601},
        // an unreadable current stamp falls back to the legacy one
        {"<message><delay xmlns='urn:xmpp:delay' stamp='yesterday'/>"
         "<x xmlns='jabber:x:delay' stamp='20260302T00:00:02'/></message>",
         1772409602},
        {"<message><delay xmlns='urn:other' stamp='2026-03-02T00:00:00Z'/></message>", -1},
        {"<message><delay xmlns='urn:xmpp:delay' stamp='2026-02-30T00:00:00Z'/></message>", -1},
        {"<message><delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:00:00Zjunk'/></message>", -1},
        {"<message><body>now</body></message>", -1},
        // far stamps are held to the clock's ends
        {"<message><delay xmlns='urn:xmpp:delay' stamp='9999-12-31T23:59:59.999-14:00'/></message>",
         fnd::kWallTimeLimitSeconds + 0.999},
        {"<message><x xmlns='jabber:x:delay' stamp='00000101T00:00:00'/></message>", -fnd::kWallTimeLimitSeconds},
    };
    for (const auto& c : cases) {
        auto e = Element::parse(c.xml);
        // Stops the whole test on a parse failure, because the next line dereferences the element.
        ASSERT_TRUE(e) << c.xml;
        EXPECT_DOUBLE_EQ(epoch(delayedDeliveryTime(*e)), c.expected) << c.xml;
    }
}

TEST(Stanza, MessageIdsAreFreshUuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = newMessageId();
        // The fixed 4 is the UUID version, and [89AB] holds the variant bits; hex letters must be
        // upper case.
        EXPECT_TRUE(fnd::regexMatches("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}", id)) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so one repeated id would leave 199.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Stanza, MasksSaslPayloads) {
    const std::string line =
        "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>ADEwMDEAcGx1dG8=</auth>"
        "<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>Yz1iaXdzLHI9</response>"
        "<message><body>hello</body></message>";
    // Two payloads in one string show that masking carries on past the first element.
    const std::string masked = maskSecrets(line);
    EXPECT_EQ(masked.find("ADEwMDEAcGx1dG8="), std::string::npos);
    EXPECT_EQ(masked.find("Yz1iaXdzLHI9"), std::string::npos);
    // The mechanism attribute must survive, with only the element's text replaced.
    EXPECT_NE(masked.find("mechanism='PLAIN'>***</auth>"), std::string::npos);
    EXPECT_NE(masked.find("<body>hello</body>"), std::string::npos);
}
