/*
 * Checks how XML text becomes an Element tree and how a tree is written back. Text goes in through
 * Element::parse and is read through the accessors; where xml() is tested, its output is parsed
 * again and the two trees are compared, so the exact spelling of the text does not matter. The
 * last test feeds input that must give no tree but a reason in the error string.
 */
#include <gtest/gtest.h>

#include "platform/xmpp/Element.h"

using xmpp::Element;

TEST(Element, ParsesACustomMessageWithEverythingIntact) {
    const char* text =
        "<message xmlns='jabber:client' type='expansion3' from='a@campus.test/r' id='m1'>"
        "<body>42 &amp; &lt;b&gt;</body><to>1001</to>"
        "<x xmlns='urn:custom' flag=''><y>deep</y></x></message>";
    auto e = Element::parse(text);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), "message");
    EXPECT_EQ(e->attributeValue("type"), "expansion3");
    EXPECT_EQ(e->xmlns(), "jabber:client");
    // The namespace declaration counts as an attribute: xmlns, type, from and id make four.
    ASSERT_EQ(e->attributes().size(), 4u);
    EXPECT_EQ(e->attributes()[1].first, "type");  // document order, xmlns first
    EXPECT_EQ(e->childText("body"), "42 & <b>");
    EXPECT_EQ(e->childText("to"), "1001");
    ASSERT_NE(e->child("x", "urn:custom"), nullptr);
    EXPECT_EQ(e->child("x", "urn:other"), nullptr);
    // An attribute that is there but empty gives an empty string, a missing one gives nullopt;
    // callers can tell the two apart.
    EXPECT_EQ(e->child("x")->attribute("flag"), std::optional<std::string>(""));
    EXPECT_EQ(e->child("x")->attribute("absent"), std::nullopt);
    EXPECT_EQ(e->child("x")->childText("y"), "deep");
    EXPECT_EQ(e->childText("subject"), std::nullopt);

    // What it writes reads back as the same tree.
    auto again = Element::parse(e->xml());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *e);
}

TEST(Element, EscapesWhatItWrites) {
    Element m("message");
    m.setAttribute("type", "chat");
    // A parser turns a raw line break in an attribute value into a space, so the newline survives
    // the round trip only if it is written as a character reference.
    m.setAttribute("note", "a\"b'<c>&\n");
    m.addChild(Element("body", "x < y && \"z\" ]]> 中文"));
    m.setAttribute("type", "groupchat");  // replaced in place
    // The second "type" took the place of the first, which leaves "type" and "note".
    EXPECT_EQ(m.attributes().size(), 2u);
    auto back = Element::parse(m.xml());
    ASSERT_TRUE(back) << m.xml();
    EXPECT_EQ(*back, m);
    EXPECT_EQ(back->attributeValue("type"), "groupchat");
}

TEST(Element, KeepsPrefixesAndJoinsTextAndCdata) {
    auto e = Element::parse(
        "<stream:error xmlns:stream='http://etherx.jabber.org/streams'>"
        "<text xml:lang='en'>a<![CDATA[<b>]]>c</text></stream:error>");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), "stream:error");
    EXPECT_EQ(e->attributeValue("xmlns:stream"), "http://etherx.jabber.org/streams");
    EXPECT_EQ(e->child("text")->attributeValue("xml:lang"), "en");
    EXPECT_EQ(e->child("text")->text(), "a<b>c");
}

TEST(Element, RefusesUnsafeOrBrokenDocuments) {
    const char* cases[] = {
        // entity expansion and external entities come only with a DTD
        "<!DOCTYPE m [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;'>]><m>&b;</m>",
        "<!DOCTYPE m [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><m>&x;</m>",
        "<!DOCTYPE m SYSTEM 'http://127.0.0.1:1/x.dtd'><m/>",
        "<m>&undefined;</m>",
        "<m><n></m>",
        "<m/><m/>",
        "plain text",
        "",
        // what a stream may not hold
        "<m><!-- note --></m>",
        "<m><?pi?></m>",
    };
    for (const char* c : cases) {
        std::string error;
        EXPECT_FALSE(Element::parse(c, &error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
    std::string error;
    // The reason names the declaration and not the entity used after it.
    Element::parse(cases[1], &error);
    EXPECT_EQ(error, "a document type declaration");
}
