/*
 * Feeds XML streams to a StanzaReader in pieces of many sizes and checks what comes out: headers,
 * stanzas, refusals, or the fault that ended the stream. The helpers at the top collect the
 * reader's events and its state after each read into one Read. They then compare the result for a
 * stream read whole with the results for the same bytes cut up. A refusal drops one stanza and
 * lets the stream go on, while a fault ends it, and the tests keep the two apart throughout. The
 * last test puts the same rules to readOne, which takes a single stanza's text without a stream
 * around it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmpp/Element.h"
#include "platform/xmpp/StanzaReader.h"

using xmpp::Element;
using xmpp::StanzaLimits;
using xmpp::StanzaReader;
using Verdict = StanzaReader::Verdict;
using Kind = StanzaReader::Event::Kind;

namespace {

// Its default namespace is jabber:client, so stanzas written after it without an xmlns of their
// own belong to that namespace. The tag is left open: what a test appends becomes the root's
// children.
const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='campus.test' id='s1' version='1.0'>";

// Wraps inside in the given number of <a> elements: nested(2, "x") gives "<a><a>x</a></a>". When
// the result stands alone in a stream, its outermost <a> is the stanza itself and counts as the
// first level.
std::string nested(int levels, const std::string& inside = "") {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + inside + close;
}

// What the reader makes of a stream: its header, the stanzas it built, the ones it refused,
// and whether (and why) the bytes broke the stream.
struct Read {
    // A stream that starts over gives a second header in the same Read, which is why this is a
    // list.
    std::vector<Element> headers;
    std::vector<Element> stanzas;
    std::vector<StanzaReader::Refusal> refused;
    // The kind of each event as it came, End included, which leaves no other trace in the event
    // lists. It is what shows a header arriving between two stanzas.
    std::vector<Kind> order;
    std::optional<std::string> fault;  // its reason
    // Copied from the fault. In the cases below it is true for well-formed XML that a stream may
    // not hold, such as a comment, and false for errors of XML itself. It keeps its default while
    // there is no fault.
    bool restricted = false;
    // The reader's own running count, not the size of stanzas: a refused stanza that reaches its
    // end tag counts too, so two stanzas built and one refused between them give 3.
    std::uint64_t ended = 0;
    bool streamEnded = false;

    std::vector<Verdict> verdicts() const {
        std::vector<Verdict> out;
        for (const auto& r : refused) out.push_back(r.why);
        return out;
    }
    // A stanza without an id gives an empty string, so positions here match those in stanzas.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& s : stanzas) out.push_back(s.attributeValue("id"));
        return out;
    }
};

// Events are added to what earlier calls left in the Read, so one Read can span many feeds. The
// fault, the count and the end flag are instead taken from the reader after each feed. A fault
// once noted stays in the Read, even if the reader is restarted later.
void readInto(Read& read, StanzaReader& reader, std::string_view bytes) {
    for (auto& e : reader.feed(bytes)) {
        read.order.push_back(e.kind);
        // The element is moved out of the event, which is why the loop takes events by non-const
        // reference. Each event has one kind, so at most one of these three lines acts.
        if (e.kind == Kind::Header) read.headers.push_back(std::move(e.element));
        if (e.kind == Kind::Stanza) read.stanzas.push_back(std::move(e.element));
        if (e.kind == Kind::Refused) read.refused.push_back(e.refusal);
    }
    if (reader.fault()) {
        read.fault = reader.fault()->what;
        read.restricted = reader.fault()->restricted;
    }
    read.ended = reader.stanzasEnded();
    read.streamEnded = reader.streamEnded();
}

// The caller keeps the reader and can ask it afterwards what it still holds. The step must be at
// least 1, or the loop would not advance. The last piece may be shorter, since substr stops at the
// end, and empty bytes feed nothing at all.
Read readAll(StanzaReader& reader, const std::string& bytes, std::size_t step) {
    Read read;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        readInto(read, reader, std::string_view(bytes).substr(at, step));
    return read;
}

// The default step is cut down to the stream's size, which makes one read of everything. The lower
// bound of 1 keeps the step valid when bytes is empty.
Read readAll(const std::string& bytes, StanzaLimits limits = {}, std::size_t step = std::string::npos) {
    StanzaReader reader(limits);
    return readAll(reader, bytes, std::max<std::size_t>(1, std::min(step, bytes.size())));
}

// Refusals are compared by verdict, the other lists by their whole contents. Messages show just
// the first 300 bytes, because some streams run to megabytes.
void expectSame(const Read& a, const Read& b, const std::string& bytes) {
    EXPECT_EQ(a.headers, b.headers) << bytes.substr(0, 300);
    EXPECT_EQ(a.stanzas, b.stanzas) << bytes.substr(0, 300);
    EXPECT_EQ(a.verdicts(), b.verdicts()) << bytes.substr(0, 300);
    EXPECT_EQ(a.order, b.order) << bytes.substr(0, 300);
    EXPECT_EQ(a.fault, b.fault) << bytes.substr(0, 300);
    EXPECT_EQ(a.ended, b.ended) << bytes.substr(0, 300);
}

// Whole, byte by byte (in reads of 7 for long streams), and cut in two and in three at every
// byte (for short streams): what is read must not depend on how the bytes were cut into reads.
Read readEveryWay(const std::string& bytes, StanzaLimits limits = {}) {
    // Reading in one piece sets the result that the other ways of cutting are held to. Whether
    // that result is right is left to the caller's own checks.
    const Read once = readAll(bytes, limits);
    expectSame(readAll(bytes, limits, bytes.size() < 100000 ? 1 : 7), once, bytes);
    if (bytes.size() < 700) {
        // HasFailure looks at the whole running test, so the loops stop at the first difference
        // instead of repeating it for each later cut. An earlier failure in the same test also
        // skips them.
        for (std::size_t cut = 1; cut < bytes.size() && !::testing::Test::HasFailure(); ++cut) {
            // The second cut starts on the first, so the middle piece is empty at first: that is
            // the cut in two, with an empty read between. It then moves on in strides to keep the
            // number of runs down: 20 bytes in a stream of 320, and 7 in one of less than 112.
            for (std::size_t second = cut; second < bytes.size();
                 second += std::max<std::size_t>(7, bytes.size() / 16)) {
                StanzaReader reader(limits);
                Read read;
                readInto(read, reader, std::string_view(bytes).substr(0, cut));
                readInto(read, reader, std::string_view(bytes).substr(cut, second - cut));
                readInto(read, reader, std::string_view(bytes).substr(second));
                expectSame(read, once, bytes);
                if (::testing::Test::HasFailure()) break;
            }
        }
    }
    return once;
}

// For streams that should survive: a fault fails the test but a verdict is still returned. Pass
// means that nothing was refused, and otherwise the first refusal counts. Each call reads the
// stream in all the ways of readEveryWay.
Verdict verdictOf(const std::string& bytes, StanzaLimits limits) {
    const Read read = readEveryWay(bytes, limits);
    EXPECT_FALSE(read.fault) << bytes.substr(0, 300) << ": " << read.fault.value_or("");
    return read.refused.empty() ? Verdict::Pass : read.refused.front().why;
}

// Each stanza is read as XML 1.0 with namespaces reads it: references and sections decoded,
// line ends and white space in values normalised, names with their prefixes, declarations
// first, texts joined.
TEST(StanzaReader, ReadsStanzasAsXmlWithNamespacesReadsThem) {
    struct Case {
        const char* what;
        std::string stanza;
        Element expected;
    };
    // Builds the expected message. An Element holds one joined text beside its children, so where
    // the text stood between them is not recorded, and setting it before adding children loses
    // nothing.
    const auto message = [](std::vector<Element::Attribute> attributes, std::vector<Element> children = {},
                            std::string text = "") {
        Element e("message");
        for (auto& [k, v] : attributes) e.addAttribute(k, v);
        e.setText(std::move(text));
        for (auto& c : children) e.addChild(std::move(c));
        return e;
    };
    // In the first case the section ends at the first "]]>". The "]]" before the space does not
    // close it, and of the three brackets before the last '>' the first is still text, which
    // leaves "<b></message>]] ]". The tag-like text inside must not close anything either. In the
    // white space case, a tab or a line end written in a value becomes a space, with "\r\n" making
    // just one, while the same characters written as references are kept.
    const Case cases[] = {
        {"CDATA holding markup and brackets", "<message><body><![CDATA[<b></message>]] ]]]></body></message>",
         message({}, {Element("body", "<b></message>]] ]")})},
        {"references to characters past U+FFFF and written with many digits",
         "<message id='&#x1F600;&#128512;&#00000065;&#x0000041;'><body>&#x1F600;&#x10FFFF;&#0000000020013;</body>"
         "</message>",
         message({{"id", "😀😀AA"}}, {Element("body", "😀\xF4\x8F\xBF\xBF中")})},
        {"the entities XML has", "<message id='&quot;&apos;&amp;&lt;&gt;'><body>&lt;/message&gt;</body></message>",
         message({{"id", "\"'&<>"}}, {Element("body", "</message>")})},
        {"'>' inside values", "<message to='a/b>' id=\"x/>\"/>", message({{"to", "a/b>"}, {"id", "x/>"}})},
        {"names of other scripts", "<消息 类型='聊天'><正文>你好</正文></消息>",
         [] {
             Element e("消息");
             e.addAttribute("类型", "聊天");
             e.addChild(Element("正文", "你好"));
             return e;
         }()},
        {"white space in values and line ends in text",
         "<message d='\ta\nb\r\nc\rd' r='&#9;&#10;&#13;'><body>1\r\n2\r3\n&#13;</body></message>",
         message({{"d", " a b c d"}, {"r", "\t\n\r"}}, {Element("body", "1\n2\n3\n\r")})},
        {"declarations first, prefixes kept",
         "<message xml:lang='zh' xmlns:p='urn:p' p:a='1' xmlns='jabber:client'><p:x p:b='2'/></message>",
         [] {
             Element e("message");
             // The tag is written as xml:lang, xmlns:p, p:a, xmlns. The two declarations move to
             // the front, and within each group the written order stays. xml:lang is no
             // declaration, although its prefix is reserved.
             e.addAttribute("xmlns:p", "urn:p");
             e.addAttribute("xmlns", "jabber:client");
             e.addAttribute("xml:lang", "zh");
             e.addAttribute("p:a", "1");
             e.addChild(Element("p:x")).addAttribute("p:b", "2");
             return e;
         }()},
        {"mixed content joined", "<message><body>one<b/>two<![CDATA[<three>]]> </body></message>",
         message({}, {[] {
                     Element b("body", "onetwo<three> ");
                     b.addChild(Element("b"));
                     return b;
                 }()})},
        {"white space inside tags", "<message\n type = 'chat'\t><body >x</body\n></message >",
         message({{"type", "chat"}}, {Element("body", "x")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second stanza shows that the reader found the right end of the first. Had it stopped
        // early or late, this one would be missing or changed.
        const std::string next = "<message id='n'/>";
        const Read read = readEveryWay(kHeader + " \n" + c.stanza + "\r\n\t " + next + " ");
        EXPECT_FALSE(read.fault) << read.fault.value_or("");
        EXPECT_TRUE(read.refused.empty());
        // An assertion and not an expectation, because the lines below index both stanzas.
        ASSERT_EQ(read.stanzas.size(), 2u);
        EXPECT_EQ(read.stanzas[0], c.expected) << read.stanzas[0].xml();
        EXPECT_EQ(read.stanzas[1].attributeValue("id"), "n");
        // The same text on its own reads the same.
        EXPECT_EQ(Element::parse(c.stanza), c.expected);
    }
    // Only white space between stanzas, written as references or in a section too.
    const Read read = readEveryWay(kHeader + "<a/>&#32;&#x9;&#10;<![CDATA[ \n]]><b/>");
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.stanzas.size(), 2u);
    // The stream's start tag as written, without its declaration.
    ASSERT_EQ(read.headers.size(), 1u);
    EXPECT_EQ(read.headers[0].name(), "stream:stream");
    EXPECT_EQ(read.headers[0].attributeValue("xmlns:stream"), "http://etherx.jabber.org/streams");
    EXPECT_EQ(read.headers[0].attributeValue("id"), "s1");
}

// A stanza is handed on in the read that brings its last byte, however the bytes before
// came: none waits for a later read.
TEST(StanzaReader, AStanzaComesWithItsLastByte) {
    // The shapes differ in how they end: with an end tag after long text, with an empty-element
    // tag after a value longer than the largest step, right after a decoded reference, and as a
    // bare tag.
    const std::string stanzas[] = {
        "<message id='1'><body>" + std::string(300, 'x') + "</body></message>",
        "<message id='2' a='" + std::string(5000, 'v') + "'/>",
        "<message id='3'><body>&#x1F600;</body></message>",
        "<iq id='4' type='result'/>",
    };
    std::string bytes = kHeader;
    std::vector<std::size_t> lastBytes;
    for (const std::string& s : stanzas) {
        bytes += s;
        // The index of the stanza's final byte, taken while bytes ends exactly there.
        lastBytes.push_back(bytes.size() - 1);
    }
    for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{256}, std::size_t{4096}}) {
        SCOPED_TRACE(step);
        StanzaReader reader;
        std::vector<std::size_t> cameAt;
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            // Records the index of the last byte fed when the stanza came, clamped because the
            // final read may be short.
            for (const auto& e : reader.feed(std::string_view(bytes).substr(at, step)))
                if (e.kind == Kind::Stanza) cameAt.push_back(std::min(at + step, bytes.size()) - 1);
        }
        ASSERT_EQ(cameAt.size(), lastBytes.size());
        // Dividing by the step turns a byte index into the number of its read. With steps of 256,
        // a stanza ending at byte 700 ends in read 2 (bytes 512 to 767), and 767 / 256 is 2 as
        // well. A parser that put off rereading unfinished markup until more bytes came would give
        // a larger number here.
        for (std::size_t i = 0; i < cameAt.size(); ++i) EXPECT_EQ(cameAt[i] / step, lastBytes[i] / step) << i;
    }
}

// What a stream may not hold, and bytes that are not well-formed XML with namespaces, end the
// stream: the stanzas before them come, nothing at or after them does, and the reader says
// why.
TEST(StanzaReader, WhatAStreamMayNotHoldEndsIt) {
    const std::string before = "<message id='1'><body>一</body></message>";
    const std::string after = "<message id='3'><body>三</body></message>";
    struct Case {
        const char* what;
        std::string bytes;  // between the two
        std::string reason;
        bool restricted;
    };
    // The reasons marked true name things that XML allows and a stream does not: comments,
    // processing instructions and text between stanzas. Those marked false break XML or its
    // namespace rules. References and sections are judged by what they decode to, so "&#65;"
    // between stanzas is text just as "x" is. Two prefixes bound to one namespace make p:x and q:x
    // the same attribute, hence a duplicate.
    const Case cases[] = {
        {"a comment between stanzas", "<!-- hi -->", "a comment", true},
        {"a comment inside one", "<message><!-- hi --></message>", "a comment", true},
        {"a processing instruction between stanzas", "<?pi x?>", "a processing instruction", true},
        {"one inside a stanza", "<message><?pi?></message>", "a processing instruction", true},
        {"a declaration inside one", "<message><?xml version='1.0'?></message>",
         "XML or text declaration not at start of entity", false},
        {"a document type inside one", "<message><!DOCTYPE x></message>", "not well-formed (invalid token)", false},
        {"text between stanzas", "x", "text between stanzas", true},
        {"a reference to a letter between stanzas", "&#65;", "text between stanzas", true},
        {"an entity between stanzas", "&amp;", "text between stanzas", true},
        {"a section of text between stanzas", "<![CDATA[x]]>", "text between stanzas", true},
        {"a bare '&'", "<message><body>a & b</body></message>", "not well-formed (invalid token)", false},
        {"an entity never declared", "<message><body>&nbsp;</body></message>", "undefined entity", false},
        {"an entity without its ';'", "<message><body>&lt</body></message>", "not well-formed (invalid token)", false},
        {"a reference to no character", "<message><body>&#0;</body></message>", "reference to invalid character number",
         false},
        {"a reference past U+10FFFF", "<message><body>&#x110000;</body></message>",
         "reference to invalid character number", false},
        {"a reference to a surrogate", "<message id='&#xD800;'/>", "reference to invalid character number", false},
        {"']]>' in text", "<message><body>a]]>b</body></message>", "not well-formed (invalid token)", false},
        {"an end tag of another element", "<message><body>x</bodi></message>", "mismatched tag", false},
        {"an end tag closing nothing", "</message>", "mismatched tag", false},
        {"an attribute twice", "<message id='a' id='b'/>", "duplicate attribute", false},
        {"an attribute twice through two prefixes of one namespace", "<message xmlns:p='u' xmlns:q='u' p:x='' q:x=''/>",
         "duplicate attribute", false},
        {"a prefix never declared", "<message><p:x/></message>", "unbound prefix", false},
        {"an attribute's prefix never declared", "<message><x q:a=''/></message>", "unbound prefix", false},
        {"the xml prefix bound elsewhere", "<message xmlns:xml='u'/>",
         "reserved prefix (xml) must not be undeclared or bound to another namespace name", false},
        {"the xmlns prefix declared", "<message xmlns:xmlns='u'/>",
         "reserved prefix (xmlns) must not be declared or undeclared", false},
        {"the default namespace bound to xml's", "<message xmlns='http://www.w3.org/XML/1998/namespace'/>",
         "prefix must not be bound to one of the reserved namespace names", false},
        {"a prefix declared empty", "<message xmlns:p=''/>", "must not undeclare prefix", false},
        {"a name with two colons", "<a:b:c xmlns:a='u'/>", "not well-formed (invalid token)", false},
        {"an attribute without a value", "<message id/>", "not well-formed (invalid token)", false},
        {"a value without quotes", "<message id=a/>", "not well-formed (invalid token)", false},
        {"'<' inside a value", "<message id='<'/>", "not well-formed (invalid token)", false},
        {"space after '<'", "< message/>", "not well-formed (invalid token)", false},
        {"a control character", "<message><body>\x01</body></message>", "not well-formed (invalid token)", false},
        {"bytes that are not UTF-8", "<message><body>\xE9\x99/x</body></message>", "not well-formed (invalid token)",
         false},
        {"a surrogate written in UTF-8", "<message><body>\xED\xA0\x80</body></message>",
         "not well-formed (invalid token)", false},
        {"U+FFFE", "<message id='\xEF\xBF\xBE'/>", "not well-formed (invalid token)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readEveryWay(kHeader + before + c.bytes + after);
        ASSERT_TRUE(read.fault);
        EXPECT_EQ(*read.fault, c.reason);
        EXPECT_EQ(read.restricted, c.restricted);
        // The stanza before the break still comes and the one after it does not, though in a
        // single read both arrive together with the break.
        EXPECT_EQ(read.ids(), std::vector<std::string>{"1"});
        // A stanza cut off by a fault is not also told as refused.
        EXPECT_TRUE(read.refused.empty());
    }

    // Before the root, and after it.
    const std::string header = "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>";
    // Each pair is a whole stream and the reason it should fail with. An empty reason marks a
    // stream that must be accepted. The root is judged by its namespace, so the default namespace
    // serves as well as a prefix, while a namespace one letter longer does not.
    const std::pair<std::string, std::string> around[] = {
        {"<!-- hi -->" + header, "a comment"},
        {"<?xml version='1.0'?><?pi?>" + header, "a processing instruction"},
        {"<!DOCTYPE stream:stream [<!ENTITY x 'y'>]>" + header, "a document type declaration"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>" + header, "an encoding other than UTF-8"},
        {"<?xml version='1.1'?>" + header, "XML of a version other than 1.0"},
        {" <?xml version='1.0'?>" + header, "XML or text declaration not at start of entity"},
        {"<?xml encoding='UTF-8'?>" + header, "XML declaration not well-formed"},
        {"\xFF\xFE<", "an encoding other than UTF-8"},  // UTF-16's byte order mark
        {"<stream xmlns='http://etherx.jabber.org/streams'>", ""},
        {"<stream:stream xmlns:stream='http://etherx.jabber.org/streamsx'>", "a root that is no stream"},
        {"<s:stream xmlns:s='urn:other'>", "a root that is no stream"},
        {"<stream:stream>", "unbound prefix"},
        {header + "</stream:stream><message/>", "junk after document element"},
        {header + "</stream:stream><!-- x -->", "a comment"},
    };
    for (const auto& [bytes, reason] : around) {
        SCOPED_TRACE(bytes);
        const Read read = readEveryWay(bytes);
        if (reason.empty()) {
            // A root of the streams namespace, with any prefix, is a stream.
            EXPECT_FALSE(read.fault);
            EXPECT_EQ(read.headers.size(), 1u);
            continue;
        }
        ASSERT_TRUE(read.fault);
        EXPECT_EQ(*read.fault, reason);
    }
    // Where it broke: the byte of the read, and the read's size.
    StanzaReader reader;
    const std::string bytes = kHeader + before + "<!--x-->";
    reader.feed(bytes);
    ASSERT_TRUE(reader.fault());
    // The comment "<!--x-->" is 8 bytes long and ends the read, so the fault points at its '<'.
    EXPECT_EQ(reader.fault()->at, bytes.size() - 8);
    EXPECT_EQ(reader.fault()->of, bytes.size());
    EXPECT_TRUE(reader.fault()->restricted);
    // After a fault the reader gives no more events, even for a stanza that is well-formed by
    // itself.
    EXPECT_TRUE(reader.feed(after).empty());
}

// A prolog as servers write it, a stream that ends, and a new stream after TLS or the login
// (in the same read as what ends the last): each is read from its start.
TEST(StanzaReader, ReadsEachStreamFromItsStart) {
    // The second prolog starts with the UTF-8 byte order mark and names its encoding in small
    // letters. The third has no XML declaration at all.
    const std::string prologs[] = {
        kHeader,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\n<stream:stream "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client\">",
        "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>",
    };
    for (const std::string& prolog : prologs) {
        SCOPED_TRACE(prolog);
        const Read read = readEveryWay(prolog + "<iq id='x'/> </stream:stream> \n");
        EXPECT_FALSE(read.fault);
        // The iq alone is counted: the end of the root is no stanza's end. White space after the
        // root is allowed.
        EXPECT_EQ(read.ended, 1u);
        EXPECT_TRUE(read.streamEnded);
        EXPECT_EQ(read.order, (std::vector<Kind>{Kind::Header, Kind::Stanza, Kind::End}));
    }
    // The namespace makes these two elements the end of a stream's use. Each is handed on as a
    // stanza first, and the header behind it then starts a new stream.
    for (const std::string& restart : {std::string("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"),
                                       std::string("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>=</success>")}) {
        SCOPED_TRACE(restart);
        const Read read = readEveryWay(kHeader + restart + kHeader + "<message id='m'/>");
        EXPECT_FALSE(read.fault) << read.fault.value_or("");
        // No End stands between the two headers, because the first root is never closed.
        EXPECT_EQ(read.order, (std::vector<Kind>{Kind::Header, Kind::Stanza, Kind::Header, Kind::Stanza}));
        EXPECT_EQ(read.ids(), (std::vector<std::string>{"", "m"}));
    }
    // Elsewhere a second stream's start is a declaration where none may be.
    const Read once = readEveryWay(kHeader + "<success/>" + kHeader);
    ASSERT_TRUE(once.fault);
    EXPECT_EQ(*once.fault, "XML or text declaration not at start of entity");
    // restart() starts over for a caller that knows better.
    StanzaReader reader;
    Read read;
    readInto(read, reader, kHeader + "<x/>");
    // The <x/> before it changes nothing by itself. Without this call the second header's
    // declaration would be a fault, as just above.
    reader.restart();
    readInto(read, reader, kHeader + "<message id='m'/>");
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.headers.size(), 2u);
}

TEST(StanzaReader, BoundsEachStanzasBytesAndLetsBatchesCarryMore) {
    // In order: levels, attributes and declarations per element, bytes of a stanza, bytes of a
    // batch, and how deep elements can be followed at all.
    const StanzaLimits limits{64, 64, 16, 100, 400, 100};
    const std::string header = "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>";
    // The markup comes to 65 bytes plus the type's length. A chat with 20 bytes of body is thus 89
    // bytes, under the bound of 100, and an expansion5 with 300 is 375, under the batch bound of
    // 400.
    auto message = [](const std::string& type, std::size_t bodyBytes) {
        return "<message type='" + type + "' from='group.campus.test'><body>" + std::string(bodyBytes, 'x') +
               "</body></message>";
    };
    struct Case {
        const char* what;
        std::string bytes;
        Verdict expected;
    };
    // Three chats of 89 bytes pass together, so the count starts again with each stanza, and the
    // 500 spaces after them count toward none. A reference is counted by its written length:
    // "&amp;" is five bytes, not one. The wider bound needs a batch type on the message itself;
    // neither a child nor an iq gets it.
    const Case cases[] = {
        {"stanzas just below the bound, one after another",
         header + message("chat", 20) + message("chat", 20) + message("chat", 20) + std::string(500, ' '),
         Verdict::Pass},
        {"one stanza above it", header + message("chat", 100), Verdict::TooLarge},
        {"references count as written",
         header + "<message><body>&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;"
                  "</body></message>",
         Verdict::TooLarge},
        {"an offline batch", header + message("expansion5", 300), Verdict::Pass},
        {"a history batch", header + message("expansion7", 300), Verdict::Pass},
        {"a batch above its own bound", header + message("expansion5", 400), Verdict::TooLarge},
        {"a batch of more tags than a stanza may have",
         header + "<message type='expansion5'><body>" +
             [] {
                 std::string tags;
                 // These tags add 120 bytes and bring the stanza to 170, well below the 400 a
                 // batch may have, and yet it is refused. The wider bound is there for a batch's
                 // text, not for more markup.
                 for (int i = 0; i < 30; ++i) tags += "<c/>";
                 return tags;
             }() +
             "</body></message>",
         Verdict::TooLarge},
        {"a batch type on a child is no batch",
         header + "<message type='chat'><x type='expansion5'>" + std::string(200, 'x') + "</x></message>",
         Verdict::TooLarge},
        {"an iq of the batch type is no batch", header + "<iq type='expansion5'>" + std::string(200, 'x') + "</iq>",
         Verdict::TooLarge},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictOf(c.bytes, limits), c.expected) << c.what;
    // What never ends is told once it passes the bound, and nothing of it is kept.
    StanzaReader endless(limits);
    // The stanza is never closed, so the refusal cannot wait for its end. It is told once,
    // although the bytes go on long after the bound.
    Read read = readAll(endless, header + "<message type='chat'><body>" + std::string(5000, 'x'), 7);
    EXPECT_EQ(read.verdicts(), std::vector<Verdict>{Verdict::TooLarge});
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(endless.held(), 0u);

    // The real bounds.
    EXPECT_EQ(verdictOf(kHeader + message("chat", (1 << 20) - 100), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + message("chat", 1 << 20), {}), Verdict::TooLarge);
}

// The type and from written first count toward attributes, which must therefore be at least 2. For
// 65, the loop adds a2 to a64, which is 63 more. Each declaration binds its own prefix to its own
// name, so none is a duplicate.
std::string withAttributes(int attributes, int declarations) {
    std::string stanza = "<message type='chat' from='2002@campus.test/r'";
    for (int i = 2; i < attributes; ++i) stanza += " a" + std::to_string(i) + "='v'";
    for (int i = 0; i < declarations; ++i)
        stanza += " xmlns:p" + std::to_string(i) + "='urn:x:" + std::to_string(i) + "'";
    return stanza + "><body>x</body></message>";
}

// Each element may carry 64 attributes and 16 namespace declarations, not one more, and so
// may an element deep inside a stanza; a stanza nests 64 levels, not 65.
TEST(StanzaReader, BoundsLevelsAttributesAndDeclarationsOfEachElement) {
    // The two counts are kept apart: this tag carries 80 in all and passes.
    EXPECT_EQ(verdictOf(kHeader + withAttributes(64, 16), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + withAttributes(65, 0), {}), Verdict::TooManyAttributes);
    EXPECT_EQ(verdictOf(kHeader + withAttributes(2, 17), {}), Verdict::TooManyNamespaces);
    const std::string wide = withAttributes(60000, 0);
    // No value in the tag holds a '>', so cutting at the first one leaves the start tag without
    // its end, and "/>" closes it as an empty element on the third level. At less than 1 MiB in
    // all, the attributes and not the size are the cause.
    EXPECT_EQ(verdictOf(kHeader + "<message><x>" + wide.substr(0, wide.find('>')) + "/></x></message>", {}),
              Verdict::TooManyAttributes);
    // xmlns is a declaration; xml:lang is an attribute.
    EXPECT_EQ(verdictOf("<stream:stream xmlns:stream='http://etherx.jabber.org/streams'><m xmlns='a' xml:lang='zh' "
                        "b='1'/>",
                        {3, 2, 1, 1000, 1000, 100}),
              Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + nested(64), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + nested(65), {}), Verdict::TooDeep);
    // An empty-element tag is a level like any other: 63 and the <b/> make 64, which is allowed,
    // and one more <a> makes 65.
    EXPECT_EQ(verdictOf(kHeader + nested(63, "<b/>"), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + nested(64, "<b/>"), {}), Verdict::TooDeep);
    // Followed to its end however deep, within what can be followed.
    const StanzaLimits three{3, 64, 16, 1 << 20, 1 << 20, 1000};
    EXPECT_EQ(verdictOf(kHeader + nested(1000), three), Verdict::TooDeep);
    const Read beyond = readAll(kHeader + nested(1001), three);
    ASSERT_TRUE(beyond.fault);
    EXPECT_EQ(*beyond.fault, "an element beyond what can be followed");
    // The refusal was already told at the fourth level, before the fault came at level 1001.
    EXPECT_EQ(beyond.verdicts(), std::vector<Verdict>{Verdict::TooDeep});
}

// A stanza past a bound between two that are not, in one read or cut into reads of any
// size: the two come, the third is told by its sender and why, nothing of it is held once
// it is refused, and the stream goes on.
TEST(StanzaReader, ARefusedStanzaIsNotBuiltAndTheStreamGoesOn) {
    // The body is the second level, so what goes inside starts at the third. nested(62, "<b/>")
    // fills levels 3 to 64 and puts the <b/> on the 65th.
    const auto chat = [](const std::string& id, const std::string& inside) {
        return "<message type='chat' from='2002@campus.test/r' id='" + id + "'><body>" + inside + "</body></message>";
    };
    const std::string before = chat("P1", "一"), after = chat("P3", "三");
    struct Case {
        const char* what;
        std::string refused;
        Verdict why;
        const char* reason;
    };
    // The deep and large case passes both bounds, but its depth comes first, and the verdict first
    // reached stays. In the last case neither the name nor the text is over 1 MiB by itself; their
    // sum of more than 1.1 million bytes is.
    const Case cases[] = {
        {"nested 70 deep", chat("P2", nested(70)), Verdict::TooDeep, "nested deeper than 64 elements"},
        {"the 65th level self-closed", chat("P2", nested(62, "<b/>")), Verdict::TooDeep,
         "nested deeper than 64 elements"},
        {"over the size cap", chat("P2", std::string((1 << 20) + 10, 'x')), Verdict::TooLarge, "larger than 1 MiB"},
        {"deep and large", chat("P2", nested(70, std::string(2 << 20, 'y'))), Verdict::TooDeep,
         "nested deeper than 64 elements"},
        {"65 attributes", withAttributes(65, 0), Verdict::TooManyAttributes, "an element with more than 64 attributes"},
        {"17 namespace declarations", withAttributes(2, 17), Verdict::TooManyNamespaces,
         "an element with more than 16 namespace declarations"},
        {"a name of half a megabyte in a stanza of more than one",
         "<message type='chat' from='2002@campus.test/r' " + std::string(524405, 'n') + "='v'><body>" +
             std::string(600000, 'x') + "</body></message>",
         Verdict::TooLarge, "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // The first step, 16 MiB, is larger than any stream here, so all of it comes in one read.
        // Steps of 7 cut through tags, names and multi-byte characters.
        for (const std::size_t step : {std::size_t{1} << 24, std::size_t{16384}, std::size_t{4096}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(step));
            StanzaReader reader;
            const Read read = readAll(reader, kHeader + before + c.refused + after, step);
            EXPECT_FALSE(read.fault) << read.fault.value_or("");
            EXPECT_EQ(read.ids(), (std::vector<std::string>{"P1", "P3"}));
            // One refusal for the stanza, however many reads it takes to pass over the rest of it.
            ASSERT_EQ(read.refused.size(), 1u);
            EXPECT_EQ(read.refused[0].why, c.why);
            EXPECT_EQ(read.refused[0].element, "message");
            EXPECT_EQ(read.refused[0].from, "2002@campus.test/r");
            EXPECT_EQ(read.refused[0].reason, c.reason);
            // The refused stanza is followed to its end tag and counted there, between the two
            // that were built.
            EXPECT_EQ(read.ended, 3u);
            EXPECT_EQ(reader.held(), 0u);
        }
    }
}

// Markup held across many reads (a name of half a megabyte, an attribute value as large)
// is read whole, in time linear in its size: expat reads it again only once it can have
// ended or doubled. One larger than a stanza may be ends the stream.
TEST(StanzaReader, MarkupHeldAcrossReadsIsReadOnce) {
    const std::string name(524405, 'n');
    // The name and the value come to some 824,000 bytes, under 1 MiB, so the stanza must be
    // accepted. A '>' is allowed inside a value and ends nothing there. A reader that tried the
    // whole tag again at each of the 300,000 would take time that grows with the square of the
    // size.
    const std::string stanza = "<message type='chat' id='wide' " + name + "='v' b='" + std::string(300000, '>') +
                               "'><body>x</body></message>";
    for (const std::size_t step : {std::size_t{1}, std::size_t{100}, std::size_t{16384}}) {
        SCOPED_TRACE(step);
        StanzaReader reader;
        const Read read = readAll(reader, kHeader + stanza + "<message id='after'/>", step);
        EXPECT_FALSE(read.fault) << read.fault.value_or("");
        ASSERT_EQ(read.ids(), (std::vector<std::string>{"wide", "after"}));
        EXPECT_EQ(read.stanzas[0].attributeValue(name), "v");
        EXPECT_EQ(reader.held(), 0u);
    }
    for (const std::size_t step : {std::size_t{4096}, std::size_t{4} << 20}) {
        // One name alone is longer than the bound, so the tag cannot be finished within it. That
        // is a fault and not a refusal, both when the bytes trickle in and when a single read
        // brings them all.
        const Read tooLong = readAll(kHeader + "<message " + std::string((1 << 20) + 1, 'n') + "='v'/>", {}, step);
        ASSERT_TRUE(tooLong.fault);
        EXPECT_EQ(*tooLong.fault, "markup larger than 1 MiB");
    }
    // The comment never ends, so its size is what is told, not "a comment" as for a finished one.
    const Read comment = readAll(kHeader + "<!--" + std::string(2 << 20, 'c'), {}, 4096);
    ASSERT_TRUE(comment.fault);
    EXPECT_EQ(*comment.fault, "markup larger than 1 MiB");
}

// A stanza's text on its own (a message of a batch) is read as the stream reads a stanza.
TEST(StanzaReader, AStanzasTextIsReadAsTheStreamReadsItsStanzas) {
    const StanzaLimits limits;
    // A text paired with nullopt must be read, the others must fail with the reason given. A
    // declaration and white space around the element are accepted. A second element is not, and
    // neither is a text that stops before its element is closed. The document type is refused as
    // such, so the entity it declares is not expanded.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"<message type='chat'><body>a &amp; b &#x1F600;</body></message>", std::nullopt},
        {"<?xml version='1.0' encoding='UTF-8'?> <message/>\n", std::nullopt},
        {withAttributes(65, 0), "an element with more than 64 attributes"},
        {"<message>" + nested(70) + "</message>", "nested deeper than 64 elements"},
        {"<message><body>\xFF</body></message>", "not well-formed (invalid token)"},
        {"<message><!-- x --></message>", "a comment"},
        {"<!DOCTYPE m [<!ENTITY a 'aaaaaaaaaa'>]><m>&a;</m>", "a document type declaration"},
        {"<message><p:x/></message>", "unbound prefix"},
        {"<message></body>", "mismatched tag"},
        {"<message/><message/>", "junk after document element"},
        {"<message>", "no element found"},
        {"", "no element found"},
    };
    for (const auto& [text, fault] : cases) {
        std::string error;
        const auto read = StanzaReader::readOne(text, limits, &error);
        // A result must come exactly when no reason is expected. The error text is checked just
        // for the failures.
        EXPECT_EQ(read.has_value(), !fault) << text.substr(0, 100);
        if (fault) {
            EXPECT_EQ(error, *fault) << text.substr(0, 100);
        }
    }
    std::string error;
    // With its tags the text is 214 bytes, over the 100 set here. The reason names the bound in
    // force, so it says 100 bytes where the default limits give 1 MiB.
    EXPECT_FALSE(
        StanzaReader::readOne("<m><b>" + std::string(200, 'x') + "</b></m>", {64, 64, 16, 100, 100, 100}, &error));
    EXPECT_EQ(error, "larger than 100 bytes");
}

}  // namespace
