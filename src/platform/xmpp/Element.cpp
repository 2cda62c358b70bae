/*
 * Holds the lookups, edits and XML conversion of the element tree. Lookups scan attributes and
 * children linearly and take the first match, so if addAttribute stored a name twice, the earlier
 * entry answers. Writing walks the tree recursively and escapes as it goes, while parsing is left
 * to StanzaReader.
 */
#include "platform/xmpp/Element.h"

#include <algorithm>

#include "platform/xmpp/StanzaReader.h"

namespace xmpp {

bool Element::hasAttribute(std::string_view name) const {
    return std::any_of(attributes_.begin(), attributes_.end(), [&](const Attribute& a) { return a.first == name; });
}

std::optional<std::string> Element::attribute(std::string_view name) const {
    for (const auto& a : attributes_)
        if (a.first == name) return a.second;
    return std::nullopt;
}

std::string Element::attributeValue(std::string_view name) const {
    auto v = attribute(name);
    return v ? *v : std::string();
}

Element& Element::setAttribute(std::string name, std::string value) {
    for (auto& a : attributes_) {
        if (a.first == name) {
            a.second = std::move(value);
            return *this;
        }
    }
    attributes_.emplace_back(std::move(name), std::move(value));
    return *this;
}

Element& Element::addAttribute(std::string name, std::string value) {
    attributes_.emplace_back(std::move(name), std::move(value));
    return *this;
}

Element& Element::setText(std::string text) {
    text_ = std::move(text);
    return *this;
}

Element& Element::appendText(std::string_view text) {
    text_ += text;
    return *this;
}

Element& Element::addChild(Element child) {
    children_.push_back(std::move(child));
    // The reference points into children_, so another addChild on the same parent may reallocate
    // the vector and leave it dangling. Finish one child before adding its sibling.
    return children_.back();
}

const Element* Element::child(std::string_view name, std::string_view xmlns) const {
    // An empty xmlns matches any namespace. Otherwise only a declaration on the child itself
    // counts: one that merely inherits its namespace from the parent is not found.
    for (const auto& c : children_)
        if (c.name_ == name && (xmlns.empty() || c.xmlns() == xmlns)) return &c;
    return nullptr;
}

Element* Element::child(std::string_view name, std::string_view xmlns) {
    return const_cast<Element*>(static_cast<const Element*>(this)->child(name, xmlns));
}

std::vector<const Element*> Element::childrenNamed(std::string_view name) const {
    std::vector<const Element*> out;
    for (const auto& c : children_)
        if (c.name_ == name) out.push_back(&c);
    return out;
}

std::optional<std::string> Element::childText(std::string_view name) const {
    const Element* c = child(name);
    if (!c) return std::nullopt;
    return c->text_;
}

namespace {

void escapeInto(std::string& out, std::string_view s, bool attribute) {
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        // Escaped in text too, since an XML parser turns a raw carriage return into a line feed.
        case '\r': out += "&#13;"; break;
        // A parser normalises a raw line break or tab in an attribute value to a space, so both
        // are written as character references there.
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += ch;
        }
    }
}

void writeElement(std::string& out, const Element& e) {
    out += '<';
    out += e.name();
    for (const auto& [k, v] : e.attributes()) {
        out += ' ';
        out += k;
        out += "=\"";
        escapeInto(out, v, true);
        out += '"';
    }
    if (e.text().empty() && e.children().empty()) {
        out += "/>";
        return;
    }
    out += '>';
    // Text keeps no position among the children: "a", a child, then "c" is written as "ac"
    // followed by the child.
    escapeInto(out, e.text(), false);
    for (const auto& c : e.children()) writeElement(out, c);
    out += "</";
    out += e.name();
    out += '>';
}

}  // namespace

std::string Element::xml() const {
    std::string out;
    writeElement(out, *this);
    return out;
}

std::optional<Element> Element::parse(std::string_view xml, std::string* error) {
    StanzaLimits limits;
    // Lifts the single-stanza size bound to the batch bound, so a message taken from a batch is
    // not refused for its size alone.
    limits.maxBytes = limits.maxBatchBytes;
    return StanzaReader::readOne(xml, limits, error);
}

}  // namespace xmpp
