#include "platform/xmpp/GlooxTags.h"

#include <utility>

namespace xmpp::detail {

namespace {

std::string qualified(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + ":" + name;
}

// "p:name" as its prefix and its local name.
std::pair<std::string, std::string> splitName(const std::string& name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) return {std::string(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

gloox::Tag* incoming(const Element& e, gloox::Tag* parent) {
    const auto [prefix, local] = splitName(e.name());
    auto* t = parent ? new gloox::Tag(parent, local) : new gloox::Tag(local);
    if (!prefix.empty()) t->setPrefix(prefix);
    for (const auto& [k, v] : e.attributes()) {
        if (k == "xmlns") {
            t->setXmlns(v);
        } else if (k.rfind("xmlns:", 0) == 0) {
            t->setXmlns(v, k.substr(6));
        } else {
            const auto [attributePrefix, attributeName] = splitName(k);
            auto* a = new gloox::Tag::Attribute(attributeName, v);
            if (!attributePrefix.empty()) a->setPrefix(attributePrefix);
            t->addAttribute(a);
        }
    }
    if (!e.text().empty()) t->setCData(e.text());
    for (const Element& child : e.children()) incoming(child, t);
    return t;
}

}  // namespace

Element fromTag(const gloox::Tag& tag) {
    // Taken from gloox's tree as it is (its texts already decoded): written out for another
    // parser, a text of more than 10 MB (an offline batch) would meet that parser's limit.
    // Namespace declarations come first, as Element::parse lists them. A parsed tree holds
    // no name twice, so none is looked for.
    Element e(qualified(tag.prefix(), tag.name()));
    const auto& children = tag.children();
    e.children().reserve(children.size());
    for (bool declarations : {true, false}) {
        for (const gloox::Tag::Attribute* a : tag.attributes()) {
            const std::string name = qualified(a->prefix(), a->name());
            const bool declaration = name == "xmlns" || name.rfind("xmlns:", 0) == 0;
            if (declaration == declarations) e.addAttribute(name, a->value());
        }
    }
    e.setText(tag.cdata());
    for (const gloox::Tag* child : children) e.addChild(fromTag(*child));
    return e;
}

gloox::Tag* toTag(const Element& e) {
    auto* t = new gloox::Tag(e.name());
    for (const auto& [k, v] : e.attributes()) {
        if (k == "xmlns") t->setXmlns(v);
        else if (k.rfind("xmlns:", 0) == 0) t->setXmlns(v, k.substr(6));
        else t->addAttribute(k, v);
    }
    if (!e.text().empty()) t->setCData(e.text());
    for (const auto& c : e.children()) t->addChild(toTag(c));
    return t;
}

gloox::Tag* incomingTag(const Element& e, const Element* header) {
    gloox::Tag* t = incoming(e, nullptr);
    const std::string& prefix = t->prefix();
    if (header && !prefix.empty() && !e.hasAttribute("xmlns:" + prefix)) {
        if (const auto uri = header->attribute("xmlns:" + prefix)) t->setXmlns(*uri, prefix);
    }
    return t;
}

}  // namespace xmpp::detail
