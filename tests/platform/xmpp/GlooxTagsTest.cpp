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
    // `piece` bytes a read (all at once by default).
    std::vector<std::unique_ptr<gloox::Tag>> read(std::string stanzas, std::size_t piece = std::string::npos) {
        gloox::Parser parser(this);
        std::string stream = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" +
                             stanzas;
        for (std::size_t at = 0; at < stream.size(); at += std::min(piece, stream.size())) {
            std::string bytes = stream.substr(at, piece);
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

}  // namespace
