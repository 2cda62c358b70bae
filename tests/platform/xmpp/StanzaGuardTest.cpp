#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// What the guard makes of a stream: the bytes it hands to the parser, and the elements it
// refused.
struct Read {
    std::string parsed;
    std::vector<StanzaGuard::Refusal> refused;
};

Read readAll(StanzaGuard& guard, const std::string& bytes, std::size_t step) {
    Read read;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        for (auto& piece : guard.feed(std::string_view(bytes).substr(at, step))) {
            if (piece.refused) read.refused.push_back(*piece.refused);
            else read.parsed += piece.bytes;
        }
    }
    return read;
}

// Fed whole, and again one byte at a time: what passes must not depend on how the bytes
// are cut into reads. The first limit passed, if any.
Verdict verdictOf(const std::string& bytes, StanzaLimits limits) {
    StanzaGuard whole(limits), bytewise(limits);
    const Read once = readAll(whole, bytes, bytes.size() + 1);
    const Read byByte = readAll(bytewise, bytes, 1);
    EXPECT_EQ(byByte.parsed, once.parsed) << bytes.substr(0, 200);
    EXPECT_EQ(byByte.refused.size(), once.refused.size()) << bytes.substr(0, 200);
    return once.refused.empty() ? Verdict::Pass : once.refused.front().why;
}

TEST(StanzaGuard, CountsLevelsAsTheParserBuildsThem) {
    const StanzaLimits three{3, 1000, 5000};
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
        {"a double quote ends a single-quoted value, as the parser reads it",
         kHeader + "<message t='x\"><a><b/></a></message>", Verdict::Pass},
        {"a '/' not followed by '>' closes nothing", kHeader + "<a><b/ x><c><d>", Verdict::TooDeep},
        {"markup inside CDATA is text", kHeader + "<a><![CDATA[<b><c><d><e>]]></a>" + nested(3), Verdict::Pass},
        {"escaped markup is text", kHeader + "<a><b>&lt;c&gt;&lt;d&gt;&lt;e&gt;</b></a>", Verdict::Pass},
        {"a declaration inside a stanza is no level", kHeader + "<a><b><?xml version='1.0' ?><c/></b></a>",
         Verdict::Pass},
        {"white space inside tags", kHeader + "< a >< b ><c/ ></ b ></a >" + nested(3), Verdict::Pass},
        {"the stream's end, then a new stream", kHeader + nested(3) + "</stream:stream>" + kHeader + nested(3),
         Verdict::Pass},
        {"a stream start inside a stanza is a level", kHeader + "<a><b><c><stream:stream>", Verdict::TooDeep},
        {"an unclosed deep nest", kHeader + std::string(300, '<') + "a>",
         Verdict::Pass},  // not markup the parser takes
        {"a few hundred thousand levels", kHeader + nested(300000), Verdict::TooDeep},
    };
    for (const Case& c : cases) EXPECT_EQ(verdictOf(c.bytes, three), c.expected) << c.what;
    // The real bound: 64 levels pass, the 65th does not.
    EXPECT_EQ(verdictOf(kHeader + nested(64), {}), Verdict::Pass);
    EXPECT_EQ(verdictOf(kHeader + nested(65), {}), Verdict::TooDeep);
}

// How deep the elements gloox's parser hands over from these bytes are nested.
int glooxDepth(std::string bytes) {
    struct Deepest : gloox::TagHandler {
        static int depthOf(const gloox::Tag& tag) {
            int below = 0;
            for (const gloox::Tag* child : tag.children()) below = std::max(below, depthOf(*child));
            return below + 1;
        }
        void handleTag(gloox::Tag* tag) override {
            if (tag && tag->name() != "stream") deepest = std::max(deepest, depthOf(*tag));
        }
        int deepest = 0;
    } handler;
    gloox::Parser parser(&handler);
    parser.feed(bytes);
    return handler.deepest;
}

// Markup the parser reads otherwise than plain XML would: each nests elements deeper than
// the bound in gloox's tree, so the guard must see every level of it.
TEST(StanzaGuard, FollowsTheParserWhereItReadsMarkupItsOwnWay) {
    const StanzaLimits three{3, 100000, 100000};
    std::string declarations, closes, streamEnds = "<a>";
    for (int i = 0; i < 5; ++i) {
        declarations += "<?b ?>";
        closes += "</b>";
        streamEnds += "</stream:stream><a>";
    }
    for (int i = 0; i < 5; ++i) streamEnds += "</stream:a>";  // they took the end tag's prefix
    streamEnds += "</a>";
    struct Case {
        const char* what;
        std::string stanza;
    };
    const Case cases[] = {
        {"a quote before '=' is part of a name, no value", "<message \"='v'>" + nested(5) + "</message>"},
        {"the same with single quotes", "<message '='v'>" + nested(5) + "</message>"},
        {"\"<?name>\" is an element", "<?a>" + nested(5) + "</a>"},
        {"so is \"<?name ?>\", unless the name is xml", declarations + closes},
        {"the stream's end tag inside a stanza closes nothing", streamEnds},
    };
    for (const Case& c : cases) {
        const std::string bytes = kHeader + c.stanza;
        ASSERT_GT(glooxDepth(bytes), 3) << c.what;
        EXPECT_EQ(verdictOf(bytes, three), Verdict::TooDeep) << c.what;
    }
    // What the parser takes as plain XML stays within the bound in both readings.
    const std::string plain = kHeader + "<a x=\"'\" y = '/>'><b k='>'><c/></b></a>" + nested(3);
    EXPECT_LE(glooxDepth(plain), 3);
    EXPECT_EQ(verdictOf(plain, three), Verdict::Pass);
}

TEST(StanzaGuard, BoundsEachStanzasBytesAndLetsBatchesCarryMore) {
    const StanzaLimits limits{64, 100, 400};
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
        // The parser holds everything after an entity until its ';' comes.
        {"stanzas after an entity that never ends",
         header + "<message><body>&lt</body></message>" + message("chat", 20) + message("chat", 20), Verdict::TooLarge},
        // The parser keeps such a start open and every stanza after it inside.
        {"after a stream start without the stream's namespace",
         "<stream:stream xmlns:stream='http://etherx.jabber.org/streamsx'>" + message("chat", 20) +
             message("chat", 20) + message("chat", 20),
         Verdict::TooLarge},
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

// A stanza past a limit between two that are not, in one read or cut into reads of any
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
    };
    for (const Case& c : cases) {
        for (const std::size_t step : {std::size_t{1} << 24, std::size_t{4096}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(step));
            StanzaGuard guard;
            const Read read = readAll(guard, kHeader + before + c.refused + after, step);
            EXPECT_EQ(read.parsed, kHeader + before + after);
            ASSERT_EQ(read.refused.size(), 1u);
            EXPECT_EQ(read.refused[0].why, c.why);
            EXPECT_EQ(read.refused[0].element, "message");
            EXPECT_EQ(read.refused[0].from, "2002@campus.test/r");
            EXPECT_EQ(read.refused[0].reason, c.reason);
            EXPECT_EQ(guard.held(), 0u);
        }
    }

    // One that never ends: nothing of it is held, however much comes.
    StanzaGuard endless;
    Read read = readAll(endless, kHeader + before + "<message><body>", 4096);
    for (int i = 0; i < 3; ++i) {
        const Read more = readAll(endless, std::string(1 << 20, 'z'), 4096);
        read.parsed += more.parsed;
        read.refused.insert(read.refused.end(), more.refused.begin(), more.refused.end());
    }
    EXPECT_EQ(read.parsed, kHeader + before);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0].from, "");
    EXPECT_EQ(endless.held(), 0u);

    // What gloox reads of the bytes handed on: the two messages.
    int messages = 0;
    struct Count : gloox::TagHandler {
        int* n;
        explicit Count(int* count) : n(count) {}
        void handleTag(gloox::Tag* tag) override {
            if (tag && tag->name() == "message") ++*n;
        }
    } count(&messages);
    gloox::Parser parser(&count);
    StanzaGuard guard;
    std::string parsed = readAll(guard, kHeader + before + cases[0].refused + after, 5).parsed;
    EXPECT_EQ(parser.feed(parsed), -1);
    EXPECT_EQ(messages, 2);
}

}  // namespace
