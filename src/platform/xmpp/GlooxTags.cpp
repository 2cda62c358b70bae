#include "platform/xmpp/GlooxTags.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Utf8.h"

namespace xmpp::detail {

namespace {

std::string qualified(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + ":" + name;
}

}  // namespace

bool wellFormedUtf8(const gloox::Tag& root) {
    const auto wellFormed = [](const std::string& text) { return fnd::isWellFormedUtf8(text); };
    std::vector<const gloox::Tag*> open{&root};
    while (!open.empty()) {
        const gloox::Tag* tag = open.back();
        open.pop_back();
        if (!wellFormed(tag->prefix()) || !wellFormed(tag->name()) || !wellFormed(tag->cdata())) return false;
        for (const gloox::Tag::Attribute* a : tag->attributes())
            if (!wellFormed(a->prefix()) || !wellFormed(a->name()) || !wellFormed(a->value())) return false;
        for (const gloox::Tag* child : tag->children()) open.push_back(child);
    }
    return true;
}

Element fromTag(const gloox::Tag& tag) {
    // Taken from gloox's tree as it is (its texts already decoded): written out for another
    // parser, a text of more than 10 MB (an offline batch) would meet that parser's limit.
    // Namespace declarations come first, as Element::parse lists them. The guard lets no
    // name twice through, so none is looked for.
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

}  // namespace xmpp::detail
