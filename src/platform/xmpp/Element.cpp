#include "platform/xmpp/Element.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>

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

Element& Element::addChild(Element child) {
    children_.push_back(std::move(child));
    return children_.back();
}

const Element* Element::child(std::string_view name, std::string_view xmlns) const {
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
        case '\r': out += "&#13;"; break;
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
    escapeInto(out, e.text(), false);
    for (const auto& c : e.children()) writeElement(out, c);
    out += "</";
    out += e.name();
    out += '>';
}

std::string qualified(const xmlNs* ns, const xmlChar* local) {
    std::string name;
    if (ns && ns->prefix) {
        name = reinterpret_cast<const char*>(ns->prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(local);
    return name;
}

Element convert(xmlNodePtr node) {
    Element e(qualified(node->ns, node->name));
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
        std::string key = ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
        e.addAttribute(std::move(key), ns->href ? reinterpret_cast<const char*>(ns->href) : "");
    }
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        std::unique_ptr<xmlChar, void (*)(void*)> value(xmlNodeListGetString(node->doc, a->children, 1), xmlFree);
        e.addAttribute(qualified(a->ns, a->name), value ? reinterpret_cast<const char*>(value.get()) : "");
    }
    std::string text;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            e.addChild(convert(c));
        } else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            text += reinterpret_cast<const char*>(c->content);
        }
    }
    e.setText(std::move(text));
    return e;
}

// A DOCTYPE stops the parser at once: nothing of a DTD is ever looked at.
void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ctxt->_private = reinterpret_cast<void*>(1);
    xmlStopParser(ctxt);
}

}  // namespace

std::string Element::xml() const {
    std::string out;
    writeElement(out, *this);
    return out;
}

std::optional<Element> Element::parse(std::string_view xml, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Element> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (xml.size() > static_cast<std::size_t>(INT32_MAX)) return fail("document too large");
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) return fail("out of memory");
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->_private = nullptr;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlCtxtReadMemory(ctxt.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options), xmlFreeDoc);
    if (ctxt->_private) return fail("DOCTYPE not allowed");
    if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        std::string why = err && err->message ? err->message : "not well-formed";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return fail(std::move(why));
    }
    if (doc->intSubset || doc->extSubset) return fail("DOCTYPE not allowed");
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root) return fail("no root element");
    return convert(root);
}

}  // namespace xmpp
