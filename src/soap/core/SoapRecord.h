#pragma once
// Generated message records: plain structs with one member per schema element, and a
// descriptor per record type that lists the fields in wire order with their kinds. The
// engine writes and reads every record through its descriptor; other code (the cached-row
// JSON writer) may walk the same descriptors with soap::visitFields.
//
// Member storage by kind (absent = empty optional / null pointer):
//   Text        std::optional<std::string>
//   Number      std::optional<double>
//   XsdBoolean  std::optional<XsdBoolean>
//   Bytes       std::optional<fnd::Bytes>
//   a record R  std::shared_ptr<R>
// The item list of a list record (ArrayOf...) is a std::vector of the item: std::string,
// double, XsdBoolean, fnd::Bytes or std::shared_ptr<R>.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/Value.h"
#include "soap/core/XsdBoolean.h"

// libxml2's node and document by name only, as its tree.h declares them: records are read
// and written in the engine's sources, so code that only fills or reads one never sees
// libxml2.
struct _xmlNode;
struct _xmlDoc;
typedef struct _xmlNode xmlNode;
typedef xmlNode* xmlNodePtr;
typedef struct _xmlDoc xmlDoc;
typedef xmlDoc* xmlDocPtr;

class SoapRecord;

namespace soap {

// Kind tags of the tables (besides XsdBoolean and record types).
struct TextKind {};
struct NumberKind {};
struct BytesKind {};

enum class FieldKind : unsigned char { Text, Number, Boolean, Bytes, Record };

// The most items a list record reads from one answer: far more than any list of the
// school's (a term's classrooms, a page of the directory), far fewer than an answer near
// the transport's size limit can hold. Later items are left out, and the console says so.
inline constexpr std::size_t kMaxListItems = 5000;

struct RecordDescriptor;

struct FieldDescriptor {
    std::string_view name;     // the member's name ("Id_")
    std::string_view element;  // the element on the wire ("Id")
    FieldKind kind = FieldKind::Text;
    bool repeated = false;  // the item list of a list record
    // Record kind: the nested record type (the item type of a list record).
    const RecordDescriptor& (*recordType)() = nullptr;

    // The member's address; its type follows from kind and repeated (table above).
    void* (*member)(SoapRecord&) = nullptr;
    // Record kind: how many records the field holds (0 or 1; the list's size), the i-th,
    // and storing one (replacing a plain field, nullptr making it absent; appended to a
    // list, where nullptr is ignored).
    std::size_t (*recordCount)(const SoapRecord&) = nullptr;
    const SoapRecord* (*recordAt)(const SoapRecord&, std::size_t) = nullptr;
    void (*putRecord)(SoapRecord&, std::shared_ptr<SoapRecord>) = nullptr;

    template <class T>
    T& ref(SoapRecord& r) const {
        return *static_cast<T*>(member(r));
    }
    template <class T>
    const T& ref(const SoapRecord& r) const {
        return *static_cast<const T*>(member(const_cast<SoapRecord&>(r)));
    }
};

struct RecordDescriptor {
    std::string_view name;    // "PELXMainServiceV2_LoginDataNew"
    std::string_view prefix;  // "PELXMainServiceV2"
    bool isList = false;      // an ArrayOf... record: one repeated field
    std::vector<FieldDescriptor> fields;
    std::shared_ptr<SoapRecord> (*create)() = nullptr;

    const FieldDescriptor* field(std::string_view memberName) const;
    const FieldDescriptor* fieldForElement(std::string_view element) const;
};

}  // namespace soap

// The common base of every generated record.
class SoapRecord {
public:
    using Text = soap::TextKind;
    using Number = soap::NumberKind;
    using Bytes = soap::BytesKind;

    virtual ~SoapRecord() = default;
    virtual const soap::RecordDescriptor& recordDescriptor() const = 0;

    std::string_view typeName() const { return recordDescriptor().name; }
    std::string_view nsPrefix() const { return recordDescriptor().prefix; }

    // Writes the record as a new, unattached element of doc named "prefix:elementName";
    // the prefix is elementNSPrefix when not empty, else the record's own. Fields are
    // always written with the record's own prefix.
    xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, std::string_view elementName, std::string_view elementNSPrefix = {}) const;
    void addAttributesToNode(xmlNodePtr) const {}
    void addElementsToNode(xmlNodePtr node) const;
    void deserializeAttributesFromNode(const xmlNode*) {}
    void deserializeElementsFromNode(const xmlNode* node);
};

namespace soap {

template <class K>
struct KindTraits {  // a record type
    static constexpr FieldKind kind = FieldKind::Record;
    using Storage = std::shared_ptr<K>;
    using Item = std::shared_ptr<K>;
};
template <>
struct KindTraits<TextKind> {
    static constexpr FieldKind kind = FieldKind::Text;
    using Storage = std::optional<std::string>;
    using Item = std::string;
};
template <>
struct KindTraits<NumberKind> {
    static constexpr FieldKind kind = FieldKind::Number;
    using Storage = std::optional<double>;
    using Item = double;
};
template <>
struct KindTraits<XsdBoolean> {
    static constexpr FieldKind kind = FieldKind::Boolean;
    using Storage = std::optional<XsdBoolean>;
    using Item = XsdBoolean;
};
template <>
struct KindTraits<BytesKind> {
    static constexpr FieldKind kind = FieldKind::Bytes;
    using Storage = std::optional<fnd::Bytes>;
    using Item = fnd::Bytes;
};

template <class K>
using Storage = typename KindTraits<K>::Storage;
template <class K>
using Item = typename KindTraits<K>::Item;

// Appends a present value to an item list; an absent one is ignored.
template <class T>
void appendItem(std::vector<T>& list, const std::optional<T>& v) {
    if (v) list.push_back(*v);
}
template <class R>
void appendItem(std::vector<std::shared_ptr<R>>& list, const std::shared_ptr<R>& v) {
    if (v) list.push_back(v);
}

// CRTP base of the generated structs.
template <class D>
class Record : public SoapRecord {
public:
    // A new record read from an element (never null).
    static std::shared_ptr<D> deserializeNode(const xmlNode* node) {
        auto r = std::make_shared<D>();
        r->deserializeAttributesFromNode(node);
        r->deserializeElementsFromNode(node);
        return r;
    }
};

constexpr std::string_view elementNameOf(std::string_view member) {
    return !member.empty() && member.back() == '_' ? member.substr(0, member.size() - 1) : member;
}

template <class R, auto M>
void* memberOf(SoapRecord& r) {
    return &(static_cast<R&>(r).*M);
}

template <class R, auto M, class K, bool Repeated>
FieldDescriptor makeField(std::string_view name) {
    FieldDescriptor f;
    f.name = name;
    f.element = elementNameOf(name);
    f.kind = KindTraits<K>::kind;
    f.repeated = Repeated;
    f.member = &memberOf<R, M>;
    if constexpr (KindTraits<K>::kind == FieldKind::Record) {
        f.recordType = &K::descriptor;
        if constexpr (Repeated) {
            f.recordCount = [](const SoapRecord& r) -> std::size_t { return (static_cast<const R&>(r).*M).size(); };
            f.recordAt = [](const SoapRecord& r, std::size_t i) -> const SoapRecord* {
                return (static_cast<const R&>(r).*M).at(i).get();
            };
            f.putRecord = [](SoapRecord& r, std::shared_ptr<SoapRecord> v) {
                if (v) (static_cast<R&>(r).*M).push_back(std::static_pointer_cast<K>(std::move(v)));
            };
        } else {
            f.recordCount = [](const SoapRecord& r) -> std::size_t { return (static_cast<const R&>(r).*M) ? 1 : 0; };
            f.recordAt = [](const SoapRecord& r, std::size_t) -> const SoapRecord* {
                return (static_cast<const R&>(r).*M).get();
            };
            f.putRecord = [](SoapRecord& r, std::shared_ptr<SoapRecord> v) {
                static_cast<R&>(r).*M = std::static_pointer_cast<K>(std::move(v));
            };
        }
    }
    return f;
}

template <class R>
std::shared_ptr<SoapRecord> createRecord() {
    return std::make_shared<R>();
}

// A record field's value for visitFields: the nested record, or nullptr when absent.
struct RecordRef {
    const SoapRecord* record;
};
// The items of a list record whose items are records.
struct RecordListRef {
    const FieldDescriptor* field;
    const SoapRecord* owner;
    std::size_t size() const { return field->recordCount(*owner); }
    const SoapRecord& operator[](std::size_t i) const { return *field->recordAt(*owner, i); }
};

// Calls v(field, value) for every field of r in wire order. value is one of
//   const std::optional<std::string>&, const std::optional<double>&,
//   const std::optional<XsdBoolean>&, const std::optional<fnd::Bytes>&, soap::RecordRef
// for a plain field, and for the item list of a list record one of
//   const std::vector<std::string>&, const std::vector<double>&,
//   const std::vector<XsdBoolean>&, const std::vector<fnd::Bytes>&, soap::RecordListRef.
template <class V>
void visitFields(const SoapRecord& r, V&& v) {
    for (const FieldDescriptor& f : r.recordDescriptor().fields) {
        switch (f.kind) {
        case FieldKind::Text:
            if (f.repeated) v(f, f.ref<std::vector<std::string>>(r));
            else v(f, f.ref<std::optional<std::string>>(r));
            break;
        case FieldKind::Number:
            if (f.repeated) v(f, f.ref<std::vector<double>>(r));
            else v(f, f.ref<std::optional<double>>(r));
            break;
        case FieldKind::Boolean:
            if (f.repeated) v(f, f.ref<std::vector<XsdBoolean>>(r));
            else v(f, f.ref<std::optional<XsdBoolean>>(r));
            break;
        case FieldKind::Bytes:
            if (f.repeated) v(f, f.ref<std::vector<fnd::Bytes>>(r));
            else v(f, f.ref<std::optional<fnd::Bytes>>(r));
            break;
        case FieldKind::Record:
            if (f.repeated) v(f, RecordListRef{&f, &r});
            else v(f, RecordRef{f.recordAt(r, 0)});
            break;
        }
    }
}

// Field-by-field equality of two records of the same type (nested records by value).
bool recordsEqual(const SoapRecord& a, const SoapRecord& b);

}  // namespace soap
