#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Regex.h"
#include "platform/xmpp/Stanza.h"

using namespace xmpp;

namespace {
double epoch(const std::optional<fnd::WallTime>& t) { return t ? fnd::secondsSince1970(*t) : -1; }
}  // namespace

TEST(Stanza, ReadsTheDelayedDeliveryStamp) {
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
        ASSERT_TRUE(e) << c.xml;
        EXPECT_DOUBLE_EQ(epoch(delayedDeliveryTime(*e)), c.expected) << c.xml;
    }
}

TEST(Stanza, MessageIdsAreFreshUuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = newMessageId();
        EXPECT_TRUE(fnd::regexMatches("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}", id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Stanza, MasksSaslPayloads) {
    const std::string line =
        "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>ADEwMDEAcGx1dG8=</auth>"
        "<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>Yz1iaXdzLHI9</response>"
        "<message><body>hello</body></message>";
    const std::string masked = maskSecrets(line);
    EXPECT_EQ(masked.find("ADEwMDEAcGx1dG8="), std::string::npos);
    EXPECT_EQ(masked.find("Yz1iaXdzLHI9"), std::string::npos);
    EXPECT_NE(masked.find("mechanism='PLAIN'>***</auth>"), std::string::npos);
    EXPECT_NE(masked.find("<body>hello</body>"), std::string::npos);
}

// What a CDATA section, a comment or a processing instruction holds is anyone's words,
// though it may look like markup: a name inside one never shows, also where the excerpt or
// the bytes begin inside one, or the excerpt ends inside one.
TEST(Stanza, AnExcerptOfBrokenBytesShowsTheirMarkupAndNoWords) {
    std::string ideographs;
    for (int i = 0; i < 200; ++i) ideographs += "汉";
    const std::string broken = "<message type='chat' id='a1'><body>秘密 words</body></mesage>";
    const std::string unlike = "<!-- 口令 --><?pi secret?><![CDATA[密]]>";
    const std::string longSection = "<body><![CDATA[" + std::string(120, 'x') + " <LEAK kk='v4'> ]]></body></mesage>";
    const std::string longComment = "<!--" + std::string(100, 'x') + "<LEAK kk='v7'>--><b/>";
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t at;
        std::string shown;
    } cases[] = {
        {"a stanza", broken, broken.size() - 1,
         "<message type='[4 characters]' id='[2 characters]'><body>[8 characters]</body></mesage>"},
        // 96 bytes back falls inside a character: its tail counts for nothing.
        {"cut in front", ideographs + "<b>", ideographs.size() + 2, "…[31 characters]<b>"},
        {"cut behind", "<a>" + ideographs, 1, "<a>[10 characters]…"},
        {"tags out of form", "<x a=b>t</x><x\xE6\xB1\x89 c='d'/>< y>", 0,
         "<x [3 characters]>[1 characters]</x><x[8 characters]><[2 characters]>"},
        {"comments, instructions and CDATA", unlike, unlike.size() - 1,
         "<[9 characters]><[11 characters]><[11 characters]>"},
        {"a value cut short", "<a b='x>y' c='secret", 0, "<a b='[3 characters]' c='[6 characters]"},
        {"a CDATA section holding markup", "<body><![CDATA[a > b <LEAK kk='v1'> c]]></body>", 40,
         "<body><[32 characters]></body>"},
        {"a comment holding markup", "<a/><!-- x > <LEAK kk='v2'> --><b/>", 30, "<a/><[25 characters]><b/>"},
        {"an instruction holding markup", "<?pi a > <LEAK kk='v3'> ?><b/>", 25, "<[24 characters]><b/>"},
        {"an excerpt that begins inside a section", longSection, longSection.size() - 1,
         "…[81 characters]</body></mesage>"},
        {"an excerpt that begins inside a comment", longComment, longComment.size() - 1, "…[93 characters]<b/>"},
        {"bytes that begin inside a section", "y <LEAK kk='v5'> z]]></body></message>", 30,
         "[21 characters]</body></message>"},
        {"an excerpt that ends inside a section", "<b><![CDATA[ <LEAK kk='v6'> " + std::string(40, 'x') + "]]></b>", 3,
         "<b><[31 characters]…"},
    };
    for (const Case& c : cases) EXPECT_EQ(maskedExcerpt(c.bytes, c.at), c.shown) << c.what;
}
