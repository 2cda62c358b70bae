#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/StanzaGuard.h"

using xmpp::StanzaGuard;
using xmpp::StanzaLimits;
using Verdict = StanzaGuard::Verdict;

namespace {

const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='campus.test' id='s1' version='1.0'>";

std::string nested(int levels, const std::string& inside = "") {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + inside + close;
}

// What the guard makes of a stream: the bytes it hands to the parser, the elements it
// refused, and whether (and why) the bytes broke the stream.
struct Read {
    std::string parsed;
    std::vector<StanzaGuard::Refusal> refused;
    std::optional<std::string> fault;  // its reason ("" for bytes that are not XML)
    std::uint64_t stanzas = 0;

    std::vector<Verdict> verdicts() const {
        std::vector<Verdict> out;
        for (const auto& r : refused) out.push_back(r.why);
        return out;
    }
};

void readInto(Read& read, StanzaGuard& guard, std::string_view bytes) {
    for (auto& piece : guard.feed(bytes)) {
        if (piece.refused) read.refused.push_back(*piece.refused);
        else read.parsed += piece.bytes;
    }
    if (guard.fault()) read.fault = guard.fault()->what;
    read.stanzas = guard.stanzasEnded();
}

Read readAll(StanzaGuard& guard, const std::string& bytes, std::size_t step) {
    Read read;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        readInto(read, guard, std::string_view(bytes).substr(at, step));
    return read;
}

Read readAll(const std::string& bytes, StanzaLimits limits = {}, std::size_t step = std::string::npos) {
    StanzaGuard guard(limits);
    return readAll(guard, bytes, std::min(step, bytes.size()));
}

// Whole, byte by byte, and cut in two at every byte (for short streams): what passes must
// not depend on how the bytes were cut into reads.
Read readEveryWay(const std::string& bytes, StanzaLimits limits = {}) {
    const Read once = readAll(bytes, limits);
    std::vector<Read> others{readAll(bytes, limits, 1)};
    if (bytes.size() < 4000) {
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            StanzaGuard guard(limits);
            Read read;
            readInto(read, guard, std::string_view(bytes).substr(0, cut));
            readInto(read, guard, std::string_view(bytes).substr(cut));
            others.push_back(read);
        }
    }
    for (const Read& other : others) {
        EXPECT_EQ(other.parsed, once.parsed) << bytes.substr(0, 300);
        EXPECT_EQ(other.verdicts(), once.verdicts()) << bytes.substr(0, 300);
        EXPECT_EQ(other.fault, once.fault) << bytes.substr(0, 300);
        EXPECT_EQ(other.stanzas, once.stanzas) << bytes.substr(0, 300);
        if (::testing::Test::HasFailure()) break;
    }
    return once;
}

Verdict verdictOf(const std::string& bytes, StanzaLimits limits) {
    const Read read = readEveryWay(bytes, limits);
    EXPECT_FALSE(read.fault) << bytes.substr(0, 300);
    return read.refused.empty() ? Verdict::Pass : read.refused.front().why;
}

// The elements gloox's parser reads from bytes, kept.
struct Gloox : gloox::TagHandler {
    std::vector<std::unique_ptr<gloox::Tag>> tags;
    int error = -1;
    void handleTag(gloox::Tag* tag) override {
        if (tag && tag->name() != "stream") tags.emplace_back(tag->clone());
    }
    static Gloox read(std::string bytes) {
        Gloox g;
        gloox::Parser parser(&g);
        g.error = parser.feed(bytes);
        return g;
    }
};

TEST(StanzaGuard, CountsLevelsAsTheParserBuildsThem) {
    const StanzaLimits three{3, 64, 16, 1000, 5000};
    struct Case {
        const char* what;
        std::string bytes;
        Verdict expected;
    };
    const Case cases[] = {
        {"the stream's start opens no level", kHeader + nested(3), Verdict::Pass},
        {"one level too many", kHeader + nested(4), Verdict::TooDeep},
        {"a self-closed element is a level", kHeader + nested(2, "<b/>") + nested(3, "<b />"), Verdict::TooDeep},
        {"levels of one stanza only", kHeader + nested(3) + nested(3) + "<x/>" + nested(2, "<b/>"), Verdict::Pass},
        {"values hold '>' and '/'",
         kHeader + "<message to='a/b>' id=\"x/>\"><body k='/>'>text</body><c a=\"'/>\"/></message>" + nested(3),
         Verdict::Pass},
        {"markup inside CDATA is text", kHeader + "<a><![CDATA[<b><c><d><e>]]></a>" + nested(3), Verdict::Pass},
        {"escaped markup is text", kHeader + "<a><b>&lt;c&gt;&lt;d&gt;&lt;e&gt;</b></a>", Verdict::Pass},
        {"white space where tags allow it", kHeader + "<a ><b\n></b\t><c/></a >" + nested(3), Verdict::Pass},
        {"a stream start inside a stanza is a level", kHeader + "<a><b><c><stream:stream>", Verdict::TooDeep},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictOf(c.bytes, three), c.expected) << c.what;
    // A refused stanza is followed to its end within its bound, which names of elements
    // left open count against; past it the stream ends.
    EXPECT_EQ(verdictOf(kHeader + nested(300000), {}), Verdict::TooDeep);
    const Read beyond = readAll(kHeader + nested(300000), three);
    ASSERT_TRUE(beyond.fault);
    EXPECT_EQ(*beyond.fault, "an element beyond what can be followed");
    EXPECT_EQ(beyond.verdicts(), std::vector<Verdict>{Verdict::TooDeep});
    // The real bound: 64 levels pass, the 65th does not.
    EXPECT_EQ(verdictOf(kHeader + nested(64), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + nested(65), {}), Verdict::TooDeep);
}

// Where a stanza ends is where an XML parser ends it, whatever its markup holds; each
// passes whole, the white space between them is dropped, and gloox reads each as written.
TEST(StanzaGuard, EndsStanzasWhereAnXmlParserDoes) {
    struct Case {
        const char* what;
        std::string stanza;
    };
    const Case cases[] = {
        {"CDATA holding markup and brackets", "<message><body><![CDATA[<b></message>]] ]]]></body></message>"},
        {"character references",
         "<message id='&#60;&#x3C;&#x4E00;'><body>&#60;/message&#62; &#20108;</body></message>"},
        {"entities", "<message id='&quot;&apos;&amp;'><body>&lt;/message&gt;</body></message>"},
        {"'>' inside values", "<message to='a/b>' id=\"x/>\"><body k='/x>'>t</body></message>"},
        {"a single quote in double quotes", "<message id=\"it's\"/>"},
        {"names of other scripts", "<消息 类型='聊天'><正文>你好</正文></消息>"},
        {"prefixes", "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"},
        {"white space inside tags", "<message\n type = 'chat'\t><body >x</body></message>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string next = "<message id='n'/>";
        const Read read = readEveryWay(kHeader + " \n" + c.stanza + "\r\n\t " + next + " ");
        EXPECT_FALSE(read.fault);
        EXPECT_TRUE(read.refused.empty());
        EXPECT_EQ(read.stanzas, 2u);
        EXPECT_EQ(read.parsed, kHeader + c.stanza + next);
        const Gloox gloox = Gloox::read(read.parsed);
        EXPECT_EQ(gloox.error, -1);
        EXPECT_EQ(gloox.tags.size(), 2u);
    }
    // gloox reads no white space in an end tag: it is not handed on.
    const Read spaced = readEveryWay(kHeader + "<message><body>x</body\n></message \t>");
    EXPECT_EQ(spaced.parsed, kHeader + "<message><body>x</body></message>");
    EXPECT_EQ(Gloox::read(spaced.parsed).tags.size(), 1u);
    // Only white space between stanzas, written as references or in a section too.
    const Read read = readEveryWay(kHeader + "<a/>&#32;&#x9;&#10;<![CDATA[ \n]]><b/>");
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.parsed, kHeader + "<a/><b/>");
}

// What a stream may not hold, and bytes that are not XML, end the stream: the stanzas
// before them pass, nothing at or after them does, and the guard says why.
TEST(StanzaGuard, WhatAStreamMayNotHoldEndsIt) {
    const std::string before = "<message id='1'><body>一</body></message>";
    const std::string after = "<message id='3'><body>三</body></message>";
    struct Case {
        const char* what;
        std::string bytes;  // between the two
        std::string reason;
    };
    const Case cases[] = {
        {"a comment between stanzas", "<!-- hi -->", "a comment"},
        {"a comment inside one", "<message><!-- hi --></message>", "a comment"},
        {"a processing instruction between stanzas", "<?pi x?>", "a processing instruction"},
        {"one inside a stanza", "<message><?pi?></message>", "a processing instruction"},
        {"a declaration inside one", "<message><?xml version='1.0'?></message>", "a processing instruction"},
        {"a document type inside one", "<message><!DOCTYPE x></message>", ""},
        {"text between stanzas", "x", "text between stanzas"},
        {"a reference to a letter between stanzas", "&#65;", "text between stanzas"},
        {"an entity between stanzas", "&amp;", "text between stanzas"},
        {"a section of text between stanzas", "<![CDATA[x]]>", "text between stanzas"},
        {"a bare '&'", "<message><body>a & b</body></message>", ""},
        {"an entity never declared", "<message><body>&nbsp;</body></message>", ""},
        {"an entity without its ';'", "<message><body>&lt</body></message>", ""},
        {"a reference to no character", "<message><body>&#0;</body></message>", ""},
        {"a reference past U+10FFFF", "<message><body>&#x110000;</body></message>", ""},
        {"']]>' in text", "<message><body>a]]>b</body></message>", ""},
        {"an end tag of another element", "<message><body>x</bodi></message>", ""},
        {"the stream's end inside a stanza", "<message></stream:stream>", ""},
        {"an end tag closing nothing", "</message>", ""},
        {"an attribute twice", "<message id='a' id='b'/>", ""},
        {"a namespace declared twice", "<message xmlns:p='u' xmlns:p='v'/>", ""},
        {"an attribute without a value", "<message id/>", ""},
        {"a value without quotes", "<message id=a/>", ""},
        {"attributes without space between them", "<message a='1'b='2'/>", ""},
        {"'<' inside a value", "<message id='<'/>", ""},
        {"a quote in a name", "<message \"='v'/>", ""},
        {"\"<?name>\"", "<?a>" + nested(5) + "</a>", "a processing instruction"},
        {"space after '<'", "< message/>", ""},
        {"a '/' not followed by '>'", "<message/ >", ""},
        {"a name libxml2 cannot split", "<a:b:-c/>", ""},
        {"an endless run of '<'", std::string(300, '<') + "a>", ""},
        {"a control character between stanzas", "\x01", ""},
        {"bytes that are not UTF-8 between stanzas", "\xFF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readEveryWay(kHeader + before + c.bytes + after);
        ASSERT_TRUE(read.fault);
        EXPECT_EQ(*read.fault, c.reason);
        EXPECT_EQ(read.parsed, kHeader + before);
        EXPECT_TRUE(read.refused.empty());
    }

    // Before the root, and after it.
    const std::string header = "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>";
    const std::pair<std::string, std::string> around[] = {
        {"<!-- hi -->" + header, "a comment"},
        {"<?xml version='1.0'?><?pi?>" + header, "a processing instruction"},
        {"<!DOCTYPE stream:stream [<!ENTITY x 'y'>]>" + header, "a document type declaration"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>" + header, "an encoding other than UTF-8"},
        {" <?xml version='1.0'?>" + header, "a processing instruction"},  // not at the start
        {"<?xml version='2.0'?>" + header, ""},
        {"<?xml encoding='UTF-8'?>" + header, ""},
        {"<stream xmlns='http://etherx.jabber.org/streams'>", "a root that is no stream"},
        {"<stream:stream xmlns:stream='http://etherx.jabber.org/streamsx'>", "a root that is no stream"},
        {"<stream:stream>", "a root that is no stream"},
        {"<stream:stream xmlns:stream='http://etherx.jabber.org/streams' id='a\"b'>",
         "a stream header the parser would misread"},
        {header + "</stream:stream><message/>", ""},
        {header + "</stream:stream><!-- x -->", ""},
    };
    for (const auto& [bytes, reason] : around) {
        SCOPED_TRACE(bytes);
        const Read read = readEveryWay(bytes);
        ASSERT_TRUE(read.fault);
        EXPECT_EQ(*read.fault, reason);
    }
    // Where it broke: the byte of the read, and the read's size.
    StanzaGuard guard;
    const std::string bytes = kHeader + before + "<!--";
    guard.feed(bytes);
    ASSERT_TRUE(guard.fault());
    EXPECT_EQ(guard.fault()->at, bytes.size() - 1);
    EXPECT_EQ(guard.fault()->of, bytes.size());
    EXPECT_TRUE(guard.fault()->restricted);
    EXPECT_TRUE(guard.feed(after).empty());
}

// A prolog as servers write it, a stream that ends, and a new stream after TLS or the login:
// each is read from its start.
TEST(StanzaGuard, ReadsEachStreamFromItsStart) {
    const std::string prologs[] = {
        kHeader,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\n<stream:stream "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client\">",
        "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>",
    };
    for (const std::string& prolog : prologs) {
        SCOPED_TRACE(prolog);
        const Read read = readEveryWay(prolog + "<proceed/> </stream:stream> \n");
        EXPECT_FALSE(read.fault);
        EXPECT_EQ(read.stanzas, 1u);
        EXPECT_EQ(read.parsed.substr(read.parsed.find('<')),
                  prolog.substr(prolog.find('<')) + "<proceed/></stream:stream>");
    }
    StanzaGuard guard;
    Read read;
    readInto(read, guard, kHeader + "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
    guard.restart();
    readInto(read, guard, kHeader + "<message/>");
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.parsed, kHeader + "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>" + kHeader + "<message/>");
    // Without a restart, a second stream start is a processing instruction inside the first.
    StanzaGuard once;
    readInto(read, once, kHeader + "<success/>" + kHeader);
    EXPECT_TRUE(once.fault());
}

TEST(StanzaGuard, BoundsEachStanzasBytesAndLetsBatchesCarryMore) {
    const StanzaLimits limits{64, 64, 16, 100, 400};
    const std::string header = "<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>";
    auto message = [](const std::string& type, std::size_t bodyBytes) {
        return "<message type='" + type + "' from='group.campus.test'><body>" + std::string(bodyBytes, 'x') +
               "</body></message>";
    };
    struct Case {
        const char* what;
        std::string bytes;
        Verdict expected;
    };
    const Case cases[] = {
        {"stanzas just below the bound, one after another",
         header + message("chat", 20) + message("chat", 20) + message("chat", 20) + std::string(500, ' '),
         Verdict::Pass},
        {"one stanza above it", header + message("chat", 100), Verdict::TooLarge},
        {"entities that end count with their stanza",
         header + "<message a='&amp;'><body>&lt;&#x41;</body></message>" + message("chat", 20) + message("chat", 20),
         Verdict::Pass},
        {"a message that never ends", header + "<message type='chat'><body>" + std::string(200, 'x'),
         Verdict::TooLarge},
        {"a start tag that never ends", header + "<message type='chat' id='" + std::string(200, 'x'),
         Verdict::TooLarge},
        {"an offline batch", header + message("expansion5", 300), Verdict::Pass},
        {"a history batch", header + message("expansion7", 300), Verdict::Pass},
        {"a batch above its own bound", header + message("expansion5", 400), Verdict::TooLarge},
        {"a batch type on a child is no batch",
         header + "<message type='chat'><x type='expansion5'>" + std::string(200, 'x') + "</x></message>",
         Verdict::TooLarge},
        {"an iq of the batch type is no batch", header + "<iq type='expansion5'>" + std::string(200, 'x') + "</iq>",
         Verdict::TooLarge},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictOf(c.bytes, limits), c.expected) << c.what;

    // The real bounds.
    EXPECT_EQ(verdictOf(kHeader + message("chat", (1 << 20) - 100), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + message("chat", 1 << 20), {}), Verdict::TooLarge);
}

std::string withAttributes(int attributes, int declarations) {
    std::string stanza = "<message type='chat' from='2002@campus.test/r'";
    for (int i = 2; i < attributes; ++i) stanza += " a" + std::to_string(i) + "='v'";
    for (int i = 0; i < declarations; ++i)
        stanza += " xmlns:p" + std::to_string(i) + "='urn:x:" + std::to_string(i) + "'";
    return stanza + "><body>x</body></message>";
}

// Each element may carry 64 attributes and 16 namespace declarations, not one more, and
// so may an element deep inside a stanza.
TEST(StanzaGuard, BoundsAttributesAndNamespaceDeclarationsOfEachElement) {
    EXPECT_EQ(verdictOf(kHeader + withAttributes(64, 16), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + withAttributes(65, 0), {}), Verdict::TooManyAttributes);
    EXPECT_EQ(verdictOf(kHeader + withAttributes(2, 17), {}), Verdict::TooManyNamespaces);
    const std::string wide = withAttributes(100000, 0);
    EXPECT_EQ(verdictOf(kHeader + "<message><x>" + wide.substr(0, wide.find('>')) + "/></x></message>", {}),
              Verdict::TooManyAttributes);
    // xmlns is a declaration, xmlns: alone and other prefixes are not.
    EXPECT_EQ(verdictOf("<stream:stream xmlns:stream='http://etherx.jabber.org/streams'><m xmlns='a' xmlns:='b' "
                        "xml:lang='zh' p:xmlns='c'/>",
                        {3, 3, 1, 1000, 1000}),
              Verdict::Pass);
}

// A stanza past a bound between two that are not, in one read or cut into reads of any
// size: the parser gets the two and nothing of the third, which is told by its sender and
// why, and nothing of it is held once it is refused; gloox reads the two.
TEST(StanzaGuard, ARefusedStanzaIsKeptFromTheParserAndTheStreamGoesOn) {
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
    const Case cases[] = {
        {"nested 70 deep", chat("P2", nested(70)), Verdict::TooDeep, "nested deeper than 64 elements"},
        {"the 65th level self-closed", chat("P2", nested(62, "<b/>")), Verdict::TooDeep,
         "nested deeper than 64 elements"},
        {"over the size cap", chat("P2", std::string((1 << 20) + 10, 'x')), Verdict::TooLarge, "larger than 1 MiB"},
        {"deep and large", chat("P2", nested(70, std::string(2 << 20, 'y'))), Verdict::TooDeep,
         "nested deeper than 64 elements"},
        {"deep, with values holding '>' on the way", chat("P2", "<c k='>'>" + nested(70, "<d v=\"/>\"/>") + "</c>"),
         Verdict::TooDeep, "nested deeper than 64 elements"},
        {"65 attributes", withAttributes(65, 0), Verdict::TooManyAttributes, "an element with more than 64 attributes"},
        {"17 namespace declarations", withAttributes(2, 17), Verdict::TooManyNamespaces,
         "an element with more than 16 namespace declarations"},
        {"not UTF-8", chat("P2", "\xE9\x99/x"), Verdict::NotText,
         "its text is not well-formed UTF-8 or holds a control character"},
        {"a control character in a value", "<message type='chat' from='2002@campus.test/r' id='\x01'/>",
         Verdict::NotText, "its text is not well-formed UTF-8 or holds a control character"},
        // gloox would end the value there and read the rest of it as attributes.
        {"a double quote in single quotes", "<message type='chat' from='2002@campus.test/r' id='x\" a=\"1\" b=\"2'/>",
         Verdict::Misread, "a double quote inside a value in single quotes, which the parser misreads"},
    };
    for (const Case& c : cases) {
        for (const std::size_t step : {std::size_t{1} << 24, std::size_t{4096}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(step));
            StanzaGuard guard;
            const Read read = readAll(guard, kHeader + before + c.refused + after, step);
            EXPECT_FALSE(read.fault);
            EXPECT_EQ(read.parsed, kHeader + before + after);
            ASSERT_EQ(read.refused.size(), 1u);
            EXPECT_EQ(read.refused[0].why, c.why);
            EXPECT_EQ(read.refused[0].element, "message");
            EXPECT_EQ(read.refused[0].from, "2002@campus.test/r");
            EXPECT_EQ(read.refused[0].reason, c.reason);
            EXPECT_EQ(read.stanzas, 3u);
            EXPECT_EQ(guard.held(), 0u);
        }
    }

    // One that never ends: nothing of it is held, however much comes.
    StanzaGuard endless;
    Read read = readAll(endless, kHeader + before + "<message><body>", 4096);
    for (int i = 0; i < 3; ++i) {
        for (std::size_t at = 0; at < (1u << 20); at += 4096) readInto(read, endless, std::string(4096, 'z'));
    }
    EXPECT_EQ(read.parsed, kHeader + before);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0].from, "");
    EXPECT_EQ(endless.held(), 0u);
    EXPECT_FALSE(read.fault);

    // What gloox reads of the bytes handed on: the two messages.
    StanzaGuard guard;
    const Gloox gloox = Gloox::read(readAll(guard, kHeader + before + cases[0].refused + after, 5).parsed);
    EXPECT_EQ(gloox.error, -1);
    EXPECT_EQ(gloox.tags.size(), 2u);
}

// A stanza's text on its own (a message of a batch) is read as the stream reads a stanza.
TEST(StanzaGuard, AStanzasTextIsReadAsTheStreamReadsItsStanzas) {
    const StanzaLimits limits;
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"<message type='chat'><body>a &amp; b</body></message>", std::nullopt},
        {" <message/>\n", std::nullopt},
        {withAttributes(65, 0), "an element with more than 64 attributes"},
        {"<message>" + nested(70) + "</message>", "nested deeper than 64 elements"},
        {"<message><body>\xFF</body></message>", "its text is not well-formed UTF-8 or holds a control character"},
        {"<message><!-- x --></message>", "a comment"},
        {"<message></body>", "not well-formed"},
        {"<message/><message/>", "not one element"},
        {"<message>", "not one element"},
        {"", "not one element"},
    };
    for (const auto& [text, fault] : cases) EXPECT_EQ(StanzaGuard::stanzaFault(text, limits), fault) << text;
}

// gloox's tree would drop a text or value holding a byte XML never allows (a control
// character, C0, C1, F5 to FF), and a name holding one would end the stream. Through the
// guard, every byte value in a value, a text or a name, in one read or byte by byte, gives a
// stanza the guard refuses, or one gloox reads holding all that was sent.
TEST(StanzaGuard, NoByteIsDroppedUnseen) {
    int refused = 0;
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        if (std::string_view("<>&'\"/:= \t\r\n?!").find(c) != std::string_view::npos) continue;  // markup
        const std::string one(1, c);
        const std::string stanza = "<message id='i" + one + "'><body>a" + one + "</body><x" + one + "y/></message>";
        const Read read = readEveryWay(kHeader + stanza);
        if (read.fault) {
            // A name may not hold it: libxml2 refuses such a stanza too.
            EXPECT_TRUE(std::string_view("#$%()*+,;@[\\]^`{|}~\x7F").find(c) != std::string_view::npos) << value;
            continue;
        }
        if (!read.refused.empty()) {
            EXPECT_EQ(read.refused[0].why, Verdict::NotText) << value;
            ++refused;
            continue;
        }
        const Gloox gloox = Gloox::read(read.parsed);
        ASSERT_EQ(gloox.tags.size(), 1u) << value;
        const xmpp::Element e = xmpp::detail::fromTag(*gloox.tags[0]);
        EXPECT_EQ(e.attributeValue("id"), "i" + one) << value;
        EXPECT_EQ(e.childText("body"), "a" + one) << value;
        EXPECT_TRUE(e.child("x" + one + "y")) << value;
    }
    // The controls but tab, LF and CR, and every byte from 80 on (none is UTF-8 alone).
    EXPECT_EQ(refused, 29 + 128);
}

}  // namespace
