/*
 * Turns records into XML elements and back by walking the descriptor of each record type. Writing
 * goes field by field and recurses into nested records. Reading goes child by child: it finds the
 * field by local name, checks an xsi:type if there is one, and stores the value through the
 * field's accessors. The kind and repeated flags decide which C++ type lies behind a member's
 * untyped address, so each switch here must pair them as the header's storage table does.
 */
#include "soap/core/SoapRecord.h"

#include <libxml/tree.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

namespace soap {

// The result points into fields, so it lives only as long as the descriptor. Member and element
// names can differ: "Id_" is found here, "Id" by fieldForElement.
const FieldDescriptor* RecordDescriptor::field(std::string_view memberName) const {
    for (const auto& f : fields)
        if (f.name == memberName) return &f;
    return nullptr;
}

const FieldDescriptor* RecordDescriptor::fieldForElement(std::string_view element) const {
    for (const auto& f : fields)
        if (f.element == element) return &f;
    return nullptr;
}

namespace {

xmlNodePtr writeSimple(xmlDocPtr doc, const FieldDescriptor& f, std::string_view prefix, const std::string& text) {
    return newTextElement(doc, f.element, prefix, text);
}

// Bytes has no test of its own and takes the last branch, so a new simple kind needs its own
// branch before it.
template <class T>
std::string textOf(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, double>) return numberText(v);
    else if constexpr (std::is_same_v<T, XsdBoolean>) return v.stringValue();
    else return fnd::base64Encode(v);
}

// T must be the item type that belongs to f.kind, because ref casts without checking. An absent
// value or an empty list writes no element at all.
template <class T>
void writeField(xmlNodePtr parent, const SoapRecord& r, const FieldDescriptor& f, std::string_view prefix) {
    if (f.repeated) {
        for (const T& item : f.ref<std::vector<T>>(r))
            xmlAddChild(parent, writeSimple(parent->doc, f, prefix, textOf(item)));
    } else if (const auto& v = f.ref<std::optional<T>>(r)) {
        xmlAddChild(parent, writeSimple(parent->doc, f, prefix, textOf(*v)));
    }
}

// The returned view points into storage, which must outlive it. libxml2 can hold one attribute
// value as several child nodes, so the pieces are joined.
std::string_view attributeValue(const xmlAttr* attr, std::string& storage) {
    storage.clear();
    for (const xmlNode* c = attr->children; c; c = c->next)
        if (c->content) storage += reinterpret_cast<const char*>(c->content);
    return storage;
}

// An xsi:type on a field element counts only when it names the field's own record type
// (the item type in a list); anything else, simple types included, reads as absent.
bool typeAttributeAccepted(const xmlNode* child, const FieldDescriptor& f, std::string_view value) {
    if (f.kind != FieldKind::Record) return false;
    std::string_view wanted = f.recordType().name;
    auto colon = value.find(':');
    if (colon == std::string_view::npos) return value == wanted;
    std::string prefix(value.substr(0, colon));
    std::string_view rest = value.substr(colon + 1);
    // A second colon ends the local name: "a:b:c" gives the prefix "a" and the local name "b".
    std::string_view local = rest.substr(0, rest.find(':'));
    // The sender may choose any prefix, so it is resolved to its URI, looking from this element
    // outwards, and the URI is then mapped to the registered service prefix.
    xmlNsPtr ns = xmlSearchNs(child->doc, const_cast<xmlNode*>(child),
                              reinterpret_cast<const xmlChar*>(prefix.c_str()));
    if (!ns || !ns->href) return false;
    auto registered = SoapNamespaceRegistry::sharedInstance().prefixForNamespace(
        reinterpret_cast<const char*>(ns->href));
    if (!registered) return false;
    // With "PELXMainServiceV2" registered and the local name "LoginDataNew", the wanted name must
    // have 17 + 1 + 12 = 30 characters. The length test comes first because it keeps the index of
    // the underscore within the name.
    return wanted.size() == registered->size() + 1 + local.size() &&
           wanted.substr(0, registered->size()) == *registered && wanted[registered->size()] == '_' &&
           wanted.substr(registered->size() + 1) == local;
}

// Matches on the namespace URI rather than the prefix, so a plain "type" attribute without a
// namespace is passed over.
const xmlAttr* typeAttribute(const xmlNode* child) {
    for (const xmlAttr* a = child->properties; a; a = a->next) {
        if (a->ns && a->ns->href && a->name && std::string_view(reinterpret_cast<const char*>(a->name)) == "type" &&
            std::string_view(reinterpret_cast<const char*>(a->ns->href)) == kXsiNamespace)
            return a;
    }
    return nullptr;
}

// An absent value clears a plain field but leaves a list as it was. When a plain element occurs
// twice, the later one wins.
template <class T>
void store(SoapRecord& r, const FieldDescriptor& f, std::optional<T> v) {
    if (f.repeated) appendItem(f.ref<std::vector<T>>(r), v);
    else f.ref<std::optional<T>>(r) = std::move(v);
}

void readField(SoapRecord& r, const FieldDescriptor& f, const xmlNode* child) {
    if (const xmlAttr* attr = typeAttribute(child)) {
        std::string storage;
        if (!typeAttributeAccepted(child, f, attributeValue(attr, storage))) {
            // A refused type still goes through store, so a plain field filled by an earlier
            // element becomes absent again. T is spelled out because nullopt alone cannot tell the
            // compiler which type to use.
            switch (f.kind) {
            case FieldKind::Text: store<std::string>(r, f, std::nullopt); break;
            case FieldKind::Number: store<double>(r, f, std::nullopt); break;
            case FieldKind::Boolean: store<XsdBoolean>(r, f, std::nullopt); break;
            case FieldKind::Bytes: store<fnd::Bytes>(r, f, std::nullopt); break;
            case FieldKind::Record: f.putRecord(r, nullptr); break;
            }
            return;
        }
    }
    switch (f.kind) {
    case FieldKind::Text: store(r, f, readText(child)); break;
    case FieldKind::Number: store(r, f, std::optional<double>(readNumber(child))); break;
    case FieldKind::Boolean: store(r, f, readBoolean(child)); break;
    case FieldKind::Bytes: store(r, f, readBytes(child)); break;
    case FieldKind::Record: {
        // The nested record is created before its children are looked at, so an empty element
        // gives a present record with absent fields, not a null pointer.
        std::shared_ptr<SoapRecord> nested = f.recordType().create();
        nested->deserializeAttributesFromNode(child);
        nested->deserializeElementsFromNode(child);
        f.putRecord(r, std::move(nested));
        break;
    }
    }
}

}  // namespace
}  // namespace soap

// The caller owns the returned node until it is attached to a tree. Null means the element could
// not be made.
xmlNodePtr SoapRecord::xmlNodeForDoc(xmlDocPtr doc, std::string_view elementName,
                                     std::string_view elementNSPrefix) const {
    xmlNodePtr node = soap::newElement(doc, elementName, elementNSPrefix.empty() ? nsPrefix() : elementNSPrefix);
    if (!node) return nullptr;
    addAttributesToNode(node);
    addElementsToNode(node);
    return node;
}

void SoapRecord::addElementsToNode(xmlNodePtr node) const {
    using namespace soap;
    const RecordDescriptor& d = recordDescriptor();
    for (const FieldDescriptor& f : d.fields) {
        switch (f.kind) {
        case FieldKind::Text: writeField<std::string>(node, *this, f, d.prefix); break;
        case FieldKind::Number: writeField<double>(node, *this, f, d.prefix); break;
        case FieldKind::Boolean: writeField<XsdBoolean>(node, *this, f, d.prefix); break;
        case FieldKind::Bytes: writeField<fnd::Bytes>(node, *this, f, d.prefix); break;
        case FieldKind::Record: {
            std::size_t n = f.recordCount(*this);
            // Null entries in a list are skipped, so fewer elements than n may be written. The
            // nested element's name takes this record's prefix, while its own fields take the
            // prefix of the nested type.
            for (std::size_t i = 0; i < n; ++i)
                if (const SoapRecord* nested = f.recordAt(*this, i))
                    xmlAddChild(node, nested->xmlNodeForDoc(node->doc, f.element, d.prefix));
            break;
        }
        }
    }
}

void SoapRecord::deserializeElementsFromNode(const xmlNode* node) {
    using namespace soap;
    const auto& fields = recordDescriptor().fields;
    if (fields.empty()) return;
    // Answers list their elements in wire order, so the field after the last match is
    // tried first; any order still works.
    std::size_t next = 0;
    std::size_t items = 0, leftOut = 0;
    for (const xmlNode* child = node->children; child; child = child->next) {
        // Whitespace text and comments between elements are also child nodes, and are passed over
        // here.
        if (child->type != XML_ELEMENT_NODE) continue;
        const FieldDescriptor* match = nullptr;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // Wraps round the table: with 4 fields and next at 2, the order tried is 2, 3, 0, 1.
            std::size_t i = (next + k) % fields.size();
            if (hasLocalName(child, fields[i].element)) {
                match = &fields[i];
                // A list field stays first in line, since its next sibling is probably another
                // item.
                next = fields[i].repeated ? i : (i + 1) % fields.size();
                break;
            }
        }
        if (!match) continue;
        // The count rises only for list items, and before they are read, so an item refused for
        // its type uses up a place too. With 5003 items, the first 5000 are read and leftOut ends
        // at 3.
        if (match->repeated && items++ >= kMaxListItems) {
            ++leftOut;
            continue;
        }
        readField(*this, *match, child);
    }
    if (leftOut)
        fnd::Log::line(std::string(typeName()) + ": the answer lists " + std::to_string(kMaxListItems + leftOut) +
                       " items; the first " + std::to_string(kMaxListItems) + " are kept");
}

namespace soap {

bool recordsEqual(const SoapRecord& a, const SoapRecord& b) {
    // Comparing addresses is enough, as the table macros give each record type one static
    // descriptor. The casts below rely on both records having the same type.
    if (&a.recordDescriptor() != &b.recordDescriptor()) return false;
    for (const FieldDescriptor& f : a.recordDescriptor().fields) {
        bool same = true;
        switch (f.kind) {
        case FieldKind::Text:
            same = f.repeated ? f.ref<std::vector<std::string>>(a) == f.ref<std::vector<std::string>>(b)
                              : f.ref<std::optional<std::string>>(a) == f.ref<std::optional<std::string>>(b);
            break;
        case FieldKind::Number:
            // Numbers compare as doubles, so a record holding NaN is not equal even to itself.
            same = f.repeated ? f.ref<std::vector<double>>(a) == f.ref<std::vector<double>>(b)
                              : f.ref<std::optional<double>>(a) == f.ref<std::optional<double>>(b);
            break;
        case FieldKind::Boolean:
            same = f.repeated ? f.ref<std::vector<XsdBoolean>>(a) == f.ref<std::vector<XsdBoolean>>(b)
                              : f.ref<std::optional<XsdBoolean>>(a) == f.ref<std::optional<XsdBoolean>>(b);
            break;
        case FieldKind::Bytes:
            same = f.repeated ? f.ref<std::vector<fnd::Bytes>>(a) == f.ref<std::vector<fnd::Bytes>>(b)
                              : f.ref<std::optional<fnd::Bytes>>(a) == f.ref<std::optional<fnd::Bytes>>(b);
            break;
        case FieldKind::Record: {
            std::size_t n = f.recordCount(a);
            // Equal counts keep index i valid in both lists, and for a plain field they already
            // settle present against absent.
            if (n != f.recordCount(b)) return false;
            for (std::size_t i = 0; i < n; ++i) {
                const SoapRecord* x = f.recordAt(a, i);
                const SoapRecord* y = f.recordAt(b, i);
                // If either pointer is null, the items are equal only when both are; otherwise the
                // nested records are compared by value.
                if (!x || !y ? x != y : !recordsEqual(*x, *y)) return false;
            }
            break;
        }
        }
        if (!same) return false;
    }
    return true;
}

}  // namespace soap
