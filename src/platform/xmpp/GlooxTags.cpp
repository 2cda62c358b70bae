#include "platform/xmpp/GlooxTags.h"

namespace xmpp::detail {

Element fromTag(const gloox::Tag& tag) {
    // gloox writes what it read; the safe parser gives the exact tree back.
    if (auto e = Element::parse(tag.xml())) return std::move(*e);
    return Element(tag.name());
}

gloox::Tag* toTag(const Element& e) {
    auto* t = new gloox::Tag(e.name());
    for (const auto& [k, v] : e.attributes()) {
        if (k == "xmlns")
            t->setXmlns(v);
        else if (k.rfind("xmlns:", 0) == 0)
            t->setXmlns(v, k.substr(6));
        else
            t->addAttribute(k, v);
    }
    if (!e.text().empty()) t->setCData(e.text());
    for (const auto& c : e.children()) t->addChild(toTag(c));
    return t;
}

}  // namespace xmpp::detail
