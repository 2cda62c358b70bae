/*
 * Pins how the engine turns values into node text and back, and which documents its parser takes.
 * The text, number and Base64 functions are called directly with tables of cases; the element
 * readers get the root of a snippet parsed through Parsed, so their input has already had the
 * parser's own decoding. Where a reader can answer nullopt, the cases keep that apart from an
 * empty value.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "platform/foundation/Base64.h"
#include "platform/net/Http.h"
#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

using namespace soap;

namespace {

// The element <v> of a parsed snippet, read by one of the value readers.
struct Parsed {
    // The nodes belong to doc, so root() is good only while this object lives; a temporary in an
    // EXPECT_EQ lasts until the reader has returned.
    explicit Parsed(const std::string& xml) : doc(parseDocument(xml)) {}
    const xmlNode* root() const { return xmlDocGetRootElement(doc.get()); }
    XmlDocPtr doc;
};

}  // namespace

// wireText escapes angle brackets and quotes but leaves & to the serialiser. A < is thus &lt; in
// the node and &amp;lt; on the wire, and a value that already reads &lt; gives the same node as a
// plain <.
TEST(SoapValueRules, SentTextIsEscapedOnceBeforeTheSerialiser) {
    struct Case {
        const char* value;
        const char* node;
    };
    const Case cases[] = {
        {"a & b", "a & b"},       {"\"q\"", "&quot;q&quot;"}, {"it's", "it&apos;s"},
        {"a<b>c", "a&lt;b&gt;c"}, {"&lt;", "&lt;"},           {"plain 中", "plain 中"},
    };
    for (const auto& c : cases) EXPECT_EQ(wireText(c.value), c.node) << c.value;
}

// Undoes wireText's escaping on text the parser has already decoded once: a&amp;lt;b turns into
// a&lt;b and then into a<b. An & that begins none of the five entities stays as it is.
TEST(SoapValueRules, ReadTextIsDecodedASecondTimeInOrder) {
    struct Case {
        const char* delivered;
        const char* read;
    };
    const Case cases[] = {
        {"a&lt;b", "a<b"},
        {"a&amp;lt;b", "a<b"},  // &amp; first, so a literal &amp;lt; also ends as <
        {"&quot;&apos;&gt;", "\"'>"},
        {"&amp;amp;", "&amp;"},  // one pass per entity: no third decoding
        {"& alone", "& alone"},
        {"&unknown;", "&unknown;"},
    };
    for (const auto& c : cases) EXPECT_EQ(unwireText(c.delivered), c.read) << c.delivered;
}

// strtod alone would not pass: it reads 0x1A as 26 and accepts inf and nan. Here 0x1A stops after
// its leading 0.
TEST(SoapValueRules, NumbersParseTheirLeadingDecimalOrGiveZero) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"42", 42}, {"-3", -3}, {"  7.5xyz", 7.5}, {"+2", 2},  {".5", 0.5}, {"1e3", 1000},
        {"", 0},    {"abc", 0}, {"0x1A", 0},       {"inf", 0}, {"nan", 0},  {"-", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseNumber(c.text), c.value) << c.text;
    EXPECT_EQ(numberText(8), "8");
    EXPECT_EQ(numberText(-12), "-12");
    EXPECT_EQ(numberText(2.5), "2.5");
    EXPECT_EQ(numberText(0.1), "0.1");
}

TEST(SoapValueRules, Base64IsLenientOnlyAboutPaddingAndWhiteSpace) {
    struct Case {
        const char* text;
        // nullopt is refused input; an empty list is accepted input that holds no bytes, as with
        // ==.
        std::optional<fnd::Bytes> bytes;
    };
    // Padding and white space are skipped wherever they stand, so Q=Q= reads as QQ. Two letters
    // carry 12 bits, one byte with four bits over; a lone Q has 6 bits, too few for a byte.
    const Case cases[] = {
        {"QQ==", fnd::Bytes{0x41}},
        {"QQ", fnd::Bytes{0x41}},
        {"Q", std::nullopt},
        {"QUJD", fnd::Bytes{0x41, 0x42, 0x43}},
        {"QU\nJ D", fnd::Bytes{0x41, 0x42, 0x43}},
        {"Q=Q=", fnd::Bytes{0x41}},
        {"QUI", fnd::Bytes{0x41, 0x42}},
        {"==", fnd::Bytes{}},
        {"QQ-=", std::nullopt},
        {"QQ\xC3\xA9", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    EXPECT_EQ(fnd::base64Encode(fnd::Bytes{}), "");
    EXPECT_EQ(fnd::base64Encode(fnd::Bytes{0x41}), "QQ==");
    EXPECT_EQ(fnd::base64Encode(fnd::Bytes{0xFF, 0xFE, 0xFD, 0x00}), "//79AA==");
}

TEST(SoapValueRules, ElementReadersFollowTheirKinds) {
    EXPECT_EQ(readText(Parsed("<v/>").root()), std::nullopt);
    // Text and CDATA directly under the element are joined; the text of a child element is left
    // out.
    EXPECT_EQ(readText(Parsed("<v>a<![CDATA[<b>]]><x>ignored</x>c</v>").root()), "a<b>c");
    EXPECT_EQ(readText(Parsed("<v>a&amp;lt;b</v>").root()), "a<b");
    EXPECT_EQ(readNumber(Parsed("<v/>").root()), 0);
    EXPECT_EQ(readNumber(Parsed("<v> 12 </v>").root()), 12);
    EXPECT_EQ(readBoolean(Parsed("<v>true</v>").root()), XsdBoolean(true));
    EXPECT_EQ(readBoolean(Parsed("<v>false</v>").root()), XsdBoolean(false));
    // XSD also allows 1 and 0 as booleans; this reader gives no value for them.
    for (const char* other : {"<v>1</v>", "<v>0</v>", "<v>True</v>", "<v/>"})
        EXPECT_EQ(readBoolean(Parsed(other).root()), std::nullopt) << other;
    EXPECT_EQ(readBytes(Parsed("<v/>").root()), std::nullopt);
    EXPECT_EQ(readBytes(Parsed("<v> </v>").root()), fnd::Bytes{});
}

TEST(SoapValueRules, ParserRefusesDoctypeAndNonDocuments) {
    for (const char* bad : {"", "<a>", "<a></b>", "not xml", "<?xml version=\"1.0\"?>", "<!DOCTYPE a><a/>",
                            "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
                            "<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a/>", "<a>&undeclared;</a>"})
        EXPECT_EQ(parseDocument(bad), nullptr) << bad;
    // The doctype characters are plain text here, so a search through the raw input would refuse a
    // good document.
    EXPECT_NE(parseDocument("<a><!-- c --><?pi x?><![CDATA[<!DOCTYPE>]]></a>"), nullptr);
    auto latin = parseDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(readText(xmlDocGetRootElement(latin.get())), "\xC3\xA9");
}

TEST(SoapValueRules, ATextPastTenMegabytesIsReadWholeAndMixedContentKeepsItsOrder) {
    // A JSON service answers a long list as one text, plain or as one CDATA section; the
    // parser alone stops at 10 MB.
    const std::string big(11'000'000, 'j');
    for (const std::string& xml : {"<a>" + big + "&amp;jjjjj</a>", "<a><![CDATA[" + big + "&]]>jjjjj</a>"}) {
        auto doc = parseDocument(xml);
        ASSERT_NE(doc, nullptr) << xml.substr(0, 20);
        EXPECT_EQ(readText(xmlDocGetRootElement(doc.get())), big + "&jjjjj");
    }
    // What the transport would not take is no answer.
    EXPECT_EQ(parseDocument("<a>" + std::string(net::kMaxAnswerBytes, 'j') + "</a>"), nullptr);

    auto mixed = parseDocument("<a>x&lt;<b>y</b>z<!-- c -->w<![CDATA[<v>]]>u</a>");
    ASSERT_NE(mixed, nullptr);
    std::string order;
    // The walk takes direct children only, so the y inside b does not appear, and the result is
    // the same whether neighbouring texts come as one node or several.
    for (const xmlNode* n = xmlDocGetRootElement(mixed.get())->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) order += "[" + std::string(reinterpret_cast<const char*>(n->name)) + "]";
        else if (n->type == XML_COMMENT_NODE) order += "(c)";
        else if (n->content) order += reinterpret_cast<const char*>(n->content);
    }
    EXPECT_EQ(order, "x<[b]z(c)w<v>u");
}
