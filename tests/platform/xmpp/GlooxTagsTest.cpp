#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/StanzaReader.h"

namespace {

const std::string kStreamStart =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='s1' version='1.0'>";

// The stanzas gloox's own parser reads from a stream, kept: what gloox's client was given
// before the stanza reader took its place.
struct GlooxParser : gloox::TagHandler {
    std::vector<std::unique_ptr<gloox::Tag>> tags;
    void handleTag(gloox::Tag* tag) override {
        if (tag) tags.emplace_back(tag->clone());
    }
};

// What gloox looks at in a tag: names, prefixes and namespaces as it resolves them,
// attributes, text, children in order.
void expectAlike(const gloox::Tag& ours, const gloox::Tag& glooxs) {
    EXPECT_EQ(ours.name(), glooxs.name());
    EXPECT_EQ(ours.prefix(), glooxs.prefix()) << ours.name();
    EXPECT_EQ(ours.xmlns(), glooxs.xmlns()) << ours.name();
    EXPECT_EQ(ours.cdata(), glooxs.cdata()) << ours.name();
    for (const gloox::Tag::Attribute* a : glooxs.attributes()) {
        if (a->prefix() == "xmlns" || a->name() == "xmlns") continue;
        EXPECT_EQ(ours.findAttribute(a->name()), a->value()) << ours.name() << " " << a->name();
    }
    EXPECT_EQ(ours.attributes().size(), glooxs.attributes().size()) << ours.name();
    const auto mine = ours.children();
    const auto theirs = glooxs.children();
    ASSERT_EQ(mine.size(), theirs.size()) << ours.name();
    for (auto m = mine.begin(), t = theirs.begin(); m != mine.end(); ++m, ++t) expectAlike(**m, **t);
}

// The tags made from the reader's elements are the tags gloox's own parser built from the
// same bytes, for what gloox handles: the stream's start, its features, TLS, SASL, binding,
// the roster, a stream error.
TEST(GlooxTags, TagsMadeFromTheReadersElementsAreTheTagsGlooxsParserBuilds) {
    const std::string stanzas[] = {
        "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
        "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
        "<mechanism>SCRAM-SHA-1</mechanism></mechanisms></stream:features>",
        "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>",
        "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>cj1meWtvK2Q=</challenge>",
        "<iq type='result' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
        "<jid>1001@campus.test/iphone</jid></bind></iq>",
        "<iq type='result' id='r1' to='1001@campus.test/iphone'><query xmlns='jabber:iq:roster' ver='1'>"
        "<item jid='2002@campus.test' subscription='both' name='李四'><group>同学</group></item></query></iq>",
        "<presence from='2002@campus.test/pc' xml:lang='zh'><show>away</show><status>a &amp; b</status></presence>",
        "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
        "<text xmlns='urn:ietf:params:xml:ns:xmpp-streams'>Replaced by new connection</text></stream:error>",
    };
    for (const std::string& stanza : stanzas) {
        SCOPED_TRACE(stanza);
        GlooxParser gloox;
        gloox::Parser parser(&gloox);
        std::string bytes = kStreamStart + stanza;
        ASSERT_LT(parser.feed(bytes), 0);
        ASSERT_EQ(gloox.tags.size(), 2u);

        xmpp::StanzaReader reader;
        const auto events = reader.feed(kStreamStart + stanza);
        ASSERT_EQ(events.size(), 2u);
        const std::unique_ptr<gloox::Tag> header(xmpp::detail::incomingTag(events[0].element, nullptr));
        expectAlike(*header, *gloox.tags[0]);
        EXPECT_EQ(header->findAttribute("version"), "1.0");
        const std::unique_ptr<gloox::Tag> tag(xmpp::detail::incomingTag(events[1].element, &events[0].element));
        expectAlike(*tag, *gloox.tags[1]);
    }
}

// Back to an element, a tag made from one is the element again.
TEST(GlooxTags, AnElementMadeATagAndBackIsTheSame) {
    const auto e = xmpp::Element::parse(
        "<message type='groupchat' id='G1' from='12@group.campus.test/王五/2002/501' xmlns='jabber:client'>"
        "<subject>王五/G1</subject><body>a &lt; b &amp; &quot;c&quot; &apos;d&apos; 通知</body>"
        "<delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:00:00Z'/><x xmlns:p='urn:p' p:a='1' xml:lang='zh'/>"
        "</message>");
    ASSERT_TRUE(e);
    const std::unique_ptr<gloox::Tag> tag(xmpp::detail::incomingTag(*e, nullptr));
    EXPECT_EQ(xmpp::detail::fromTag(*tag), *e);
    const std::unique_ptr<gloox::Tag> sent(xmpp::detail::toTag(*e));
    EXPECT_EQ(xmpp::detail::fromTag(*sent), *e);
}

}  // namespace
