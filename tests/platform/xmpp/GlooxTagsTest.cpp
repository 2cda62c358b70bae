#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xmpp/GlooxTags.h"

namespace {

// The stanzas gloox's parser reads from a stream, kept.
struct Reader : gloox::TagHandler {
    std::vector<std::unique_ptr<gloox::Tag>> tags;
    void handleTag(gloox::Tag* tag) override {
        if (tag && tag->name() != "stream") tags.emplace_back(tag->clone());  // not the stream's start
    }
    // `piece` bytes a read (all at once by default); `marked`: as the stream hands them on.
    std::vector<std::unique_ptr<gloox::Tag>> read(std::string stanzas, std::size_t piece = std::string::npos,
                                                  bool marked = false) {
        gloox::Parser parser(this);
        std::string stream = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" +
                             stanzas;
        for (std::size_t at = 0; at < stream.size(); at += std::min(piece, stream.size())) {
            std::string bytes = stream.substr(at, piece);
            if (marked)
                if (auto m = xmpp::detail::markDroppedBytes(bytes)) bytes = *m;
            EXPECT_LT(parser.feed(bytes), 0) << stanzas.substr(0, 200);
        }
        return std::move(tags);
    }
};

// The element of a stanza as gloox read it is the tree the element parser reads from
// gloox's own text of it: names with their prefixes, namespace declarations first, texts
// decoded, children in order.
TEST(GlooxTags, AStanzaReadByGlooxIsTheElementItsTextParsesTo) {
    const std::string stanzas =
        "<message type='groupchat' id='G1' from='12@group.campus.test/王五/2002/501' xmlns='jabber:client'>"
        "<subject>王五/G1</subject><body>a &lt; b &amp; &quot;c&quot; &apos;d&apos; 通知</body>"
        "<delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:00:00Z'/><x xmlns:p='urn:p' p:a='1' xml:lang='zh'/>"
        "</message>"
        "<iq type='result' id='m'><query xmlns='http://jabber.org/protocol/muc#admin'>"
        "<item jid='2002@campus.test' nick='a/&gt;b'/><item jid='3003@campus.test'/></query></iq>"
        "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"
        "<message><body>one<b/>two<![CDATA[<three>]]></body></message>";
    Reader reader;
    const auto tags = reader.read(stanzas);
    ASSERT_EQ(tags.size(), 4u);
    for (const auto& tag : tags) {
        const auto parsed = xmpp::Element::parse(tag->xml());
        ASSERT_TRUE(parsed) << tag->xml();
        EXPECT_EQ(xmpp::detail::fromTag(*tag), *parsed) << tag->xml();
    }
}

// A body of many megabytes (an offline batch) comes through whole.
TEST(GlooxTags, ABodyOfManyMegabytesComesThroughWhole) {
    const std::string body(12 << 20, 'x');
    Reader reader;
    const auto tags = reader.read("<message type='expansion5'><body>" + body + "</body></message>");
    ASSERT_EQ(tags.size(), 1u);
    const xmpp::Element e = xmpp::detail::fromTag(*tags[0]);
    EXPECT_EQ(e.childText("body"), body);
}

// Text that is not well-formed UTF-8, wherever it stands in the stanza, makes the stanza
// no XML; characters of many bytes that the reads split pass. (gloox's parser itself drops
// a text or value holding bytes that no UTF-8 holds, such as FF or C0.)
TEST(GlooxTags, AStanzaIsWellFormedUtf8OnlyWhenAllItsTextIs) {
    const std::pair<std::string, bool> cases[] = {
        {"<message type='chat'><subject>王五/1</subject><body>通知</body></message>", true},
        {"<message type='chat'><subject>\xE9\x99/1</subject><body>x</body></message>", false},  // cut short
        {"<message type='chat' id='\xE9\x99'><body>x</body></message>", false},
        {"<message><body>a\x80</body></message>", false},             // a lone continuation byte
        {"<message><body>\xED\xA0\x80</body></message>", false},      // a surrogate
        {"<message><body>\xF4\x90\x80\x80</body></message>", false},  // past U+10FFFF
        {"<message><x><y>\xE9</y></x></message>", false},             // deep inside
    };
    for (const auto& [stanza, wellFormed] : cases) {
        for (std::size_t piece : {std::string::npos, std::size_t{1}}) {
            Reader reader;
            const auto tags = reader.read(stanza, piece);
            ASSERT_EQ(tags.size(), 1u) << stanza;
            EXPECT_EQ(xmpp::detail::wellFormedUtf8(*tags[0]), wellFormed) << stanza << " in reads of " << piece;
        }
    }
}

// gloox's tree drops a text or value holding a byte XML never allows (a control character,
// C0, C1, F5 to FF), and a name holding one ends the stream. With the bytes marked as the
// stream marks them, every byte value in a value, a text or a name, in one read or byte by
// byte, gives a stanza that the UTF-8 check refuses or one that holds all that was sent.
TEST(GlooxTags, NoByteIsDroppedUnseen) {
    int refused = 0;
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        if (std::string_view("<>&'\"/:= \t\r\n?!").find(c) != std::string_view::npos) continue;  // markup
        const std::string one(1, c);
        for (std::size_t piece : {std::string::npos, std::size_t{1}}) {
            Reader reader;
            const std::string stanza = "<message id='i" + one + "'><body>a" + one + "</body><x" + one + "y/></message>";
            const auto tags = reader.read(stanza, piece, true);
            ASSERT_EQ(tags.size(), 1u) << value;
            if (!xmpp::detail::wellFormedUtf8(*tags[0])) {
                refused += piece == 1;
                continue;
            }
            const xmpp::Element e = xmpp::detail::fromTag(*tags[0]);
            EXPECT_EQ(e.attributeValue("id"), "i" + one) << value;
            EXPECT_EQ(e.childText("body"), "a" + one) << value;
            EXPECT_TRUE(e.child("x" + one + "y")) << value;
        }
    }
    // The controls but tab, LF and CR, and every byte from 80 on (none is UTF-8 alone).
    EXPECT_EQ(refused, 29 + 128);
    EXPECT_FALSE(xmpp::detail::markDroppedBytes("<message><body>通知 \t\r\n</body></message>"));
}

}  // namespace
