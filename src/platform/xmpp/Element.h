#pragma once
// The one element type of the chat layer: a stanza (or any piece of one) as a tree of
// name, attributes, children and text. The stream hands every incoming stanza over in
// this form and sends whatever is built in it, so custom message types and custom
// children pass through untouched.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmpp {

class Element {
public:
    using Attribute = std::pair<std::string, std::string>;

    Element() = default;
    explicit Element(std::string name) : name_(std::move(name)) {}
    // A child holding only text: Element("body", "hello").
    Element(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

    // The qualified name as written ("message", "stream:error").
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool empty() const { return name_.empty(); }

    // Attributes in document order. Namespace declarations are attributes too
    // ("xmlns", "xmlns:stream"), exactly as on the wire.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    bool hasAttribute(std::string_view name) const;
    // The value, or nullopt when the attribute is not there (an empty value is kept).
    std::optional<std::string> attribute(std::string_view name) const;
    // The value, or the empty text when absent.
    std::string attributeValue(std::string_view name) const;
    // Replaces the value in place, or appends a new attribute.
    Element& setAttribute(std::string name, std::string value);
    // Appends an attribute without looking for one of that name first, for a parser's,
    // which are unique already: an element of many attributes is built in linear time.
    Element& addAttribute(std::string name, std::string value);
    // Room for `count` attributes, for a parser that knows how many come.
    void reserveAttributes(std::size_t count) { attributes_.reserve(count); }
    // The element's own "xmlns" attribute (the empty text when none is declared on it).
    std::string xmlns() const { return attributeValue("xmlns"); }

    // Character data directly inside this element (text of mixed content joined).
    const std::string& text() const { return text_; }
    Element& setText(std::string text);
    Element& appendText(std::string_view text);

    const std::vector<Element>& children() const { return children_; }
    std::vector<Element>& children() { return children_; }
    // Appends a child and returns it, for building nested elements.
    Element& addChild(Element child);
    // The first child with this name (and, when given, this xmlns); nullptr when none.
    const Element* child(std::string_view name, std::string_view xmlns = {}) const;
    Element* child(std::string_view name, std::string_view xmlns = {});
    std::vector<const Element*> childrenNamed(std::string_view name) const;
    // Text of the first child with this name; nullopt when there is no such child.
    std::optional<std::string> childText(std::string_view name) const;

    // The XML text (UTF-8, no declaration). Text and attribute values are escaped.
    std::string xml() const;

    // Reads one stanza's text as the chat stream reads its stanzas (StanzaReader::readOne,
    // within the bounds of a message of a batch) and returns its element. A document type
    // declaration, a comment, a processing instruction, and anything that is not
    // well-formed XML with namespaces are refused. On failure returns nullopt and, when
    // asked, a one-line reason.
    static std::optional<Element> parse(std::string_view xml, std::string* error = nullptr);

    bool operator==(const Element& other) const = default;

private:
    std::string name_;
    std::vector<Attribute> attributes_;
    std::string text_;
    std::vector<Element> children_;
};

}  // namespace xmpp
