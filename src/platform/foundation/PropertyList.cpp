#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyListReaders.h"

namespace fnd {

namespace plist {

std::string tooDeep() {
    return "property list nested deeper than " + std::to_string(kMaxPropertyListNesting) + " levels";
}
std::string tooManyObjects() {
    return "property list of more than " + std::to_string(kMaxPropertyListObjects) + " objects";
}
std::string tooManyBytes() {
    return "property list of more than " + std::to_string(kMaxPropertyListTextBytes) + " bytes of text and data";
}
std::string notAPropertyList(std::string_view reason) { return "not a property list: " + std::string(reason); }

}  // namespace plist

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Null has no property-list form: like absent, it is left out of dictionaries and arrays.
plist_t fromValue(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Absent:
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Text: return plist_new_string(v.text()->c_str());
    case Value::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(*v.integer()));
    case Value::Kind::Real: return plist_new_real(*v.real());
    case Value::Kind::Boolean: return plist_new_bool(*v.boolean() ? 1 : 0);
    case Value::Kind::Bytes: {
        const auto& b = *v.bytes();
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Value::Kind::List: {
        plist_t a = plist_new_array();
        for (const auto& e : *v.list())
            if (plist_t item = fromValue(e)) plist_array_append_item(a, item);
        return a;
    }
    case Value::Kind::Map: {
        plist_t d = plist_new_dict();
        for (const auto& [k, e] : *v.map())
            if (plist_t item = fromValue(e)) plist_dict_set_item(d, k.c_str(), item);
        return d;
    }
    }
    return nullptr;
}
}  // namespace

std::optional<Value> parsePropertyList(const std::string& bytes, std::string* error) {
    std::string why;
    const bool binary = bytes.size() >= 8 && bytes.compare(0, 8, "bplist00") == 0;
    auto value = binary ? plist::readBinary(bytes, why) : plist::readXml(bytes, why);
    if (!value && error) *error = std::move(why);
    return value;
}

std::optional<Value> readPropertyList(const std::string& path, std::string* error) {
    std::string bytes;
    bool tooLarge = false;
    errno = 0;
    if (!readFile(path, bytes, kMaxPropertyListFileBytes, &tooLarge)) {
        const int failure = errno;
        if (error)
            *error = path + (tooLarge       ? ": larger than " + std::to_string(kMaxPropertyListFileBytes) + " bytes"
                             : failure != 0 ? ": cannot read (" + std::string(std::strerror(failure)) + ")"
                                            : std::string(": cannot read"));
        return std::nullopt;
    }
    std::string why;
    auto v = parsePropertyList(bytes, &why);
    if (!v && error) *error = path + ": " + why;
    return v;
}

namespace {

// What a value's texts (strings and keys) hold.
struct Texts {
    bool illFormed = false;   // bytes that are no UTF-8
    bool outsideXml = false;  // a character XML 1.0 cannot hold
};

void lookAtText(std::string_view text, Texts& found) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        if (s[i] >= 0x20 && s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) found.illFormed = true;
        else if (!plist::isXmlCharacter(static_cast<char32_t>(c))) found.outsideXml = true;
    }
}

void lookAt(const Value& v, Texts& found) {
    if (const auto* text = v.text()) {
        lookAtText(*text, found);
    } else if (const auto* list = v.list()) {
        for (const Value& item : *list) lookAt(item, found);
    } else if (const auto* map = v.map()) {
        for (const auto& [key, member] : *map) {
            lookAtText(key, found);
            lookAt(member, found);
        }
    }
}

// UTF-8 with each ill-formed part (a maximal subpart, as ICU and the web's decoders take it)
// made U+FFFD.
std::string wellFormedText(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t from = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(i - from)));
    }
    return out;
}

Value wellFormed(const Value& v) {
    if (const auto* text = v.text()) return Value(wellFormedText(*text));
    if (const auto* list = v.list()) {
        ValueList out;
        out.reserve(list->size());
        for (const Value& item : *list) out.push_back(wellFormed(item));
        return Value(std::move(out));
    }
    if (const auto* map = v.map()) {
        // Keys that become one hold the later value written (null and absent ones are not).
        ValueMap out;
        for (const auto& [key, member] : *map)
            if (!member.isNull() && !member.isAbsent()) out.insert_or_assign(wellFormedText(key), wellFormed(member));
        return Value(std::move(out));
    }
    return v;
}

std::string xmlOf(const Value& value) {
    plist_t root = fromValue(value);
    if (!root) root = plist_new_dict();
    PlistPtr owner(root);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    std::string out(xml ? xml : "", xml ? len : 0);
    plist_to_xml_free(xml);
    // The library writes a carriage return as it is, which an XML reader takes for a line's
    // end (a line feed); as a reference it stays what it was. The markup holds none of its own.
    if (out.find('\r') != std::string::npos) {
        std::string escaped;
        escaped.reserve(out.size() + 16);
        for (const char c : out) {
            if (c == '\r') escaped += "&#13;";
            else escaped += c;
        }
        out = std::move(escaped);
    }
    return out;
}

}  // namespace

std::string toPropertyList(const Value& value) {
    Texts found;
    lookAt(value, found);
    if (found.illFormed) return toPropertyList(wellFormed(value));
    return found.outsideXml ? plist::writeBinary(value) : xmlOf(value);
}

bool writePropertyList(const std::string& path, const Value& value, std::string* error, unsigned mode) {
    return writeFileAtomically(path, toPropertyList(value), mode, error);
}

}  // namespace fnd
