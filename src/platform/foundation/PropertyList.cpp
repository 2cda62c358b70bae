#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/foundation/Log.h"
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

std::optional<Value> parsePropertyList(const std::string& bytes, std::string* error, std::string* mended) {
    std::string why;
    plist::Mended found;
    const bool binary = bytes.size() >= 8 && bytes.compare(0, 8, "bplist00") == 0;
    auto value = binary ? plist::readBinary(bytes, why, found) : plist::readXml(bytes, why, found);
    if (!value && error) *error = std::move(why);
    if (value && mended && found.characters > 0)
        *mended = "read with " + std::to_string(found.characters) +
                  (found.characters == 1 ? " character" : " characters") + " no text holds as U+FFFD, the first in " +
                  found.first;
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
    std::string why, mended;
    auto v = parsePropertyList(bytes, &why, &mended);
    if (!v && error) *error = path + ": " + why;
    if (!mended.empty()) Log::line(path + ": " + mended);
    return v;
}

namespace {

// What a value's texts (strings and keys) hold, and its sizes as the readers count them.
struct Texts {
    bool illFormed = false;   // bytes that are no UTF-8
    bool outsideXml = false;  // a character XML 1.0 cannot hold
    std::size_t objects = 0, nesting = 0, bytes = 0;
};

void lookAtText(std::string_view text, Texts& found) {
    found.bytes += text.size();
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

// What is written of `v` at `depth` containers down: null and absent members are not. Past
// the bound on nesting it looks no deeper, as it is not written.
void lookAt(const Value& v, std::size_t depth, Texts& found) {
    ++found.objects;
    if (const auto* text = v.text()) {
        lookAtText(*text, found);
    } else if (const auto* bytes = v.bytes()) {
        found.bytes += bytes->size();
    } else if (v.list() || v.map()) {
        found.nesting = std::max(found.nesting, depth + 1);
        if (depth + 1 > kMaxPropertyListNesting) return;
        if (const auto* list = v.list()) {
            for (const Value& item : *list)
                if (!item.isNull() && !item.isAbsent()) lookAt(item, depth + 1, found);
        } else {
            for (const auto& [key, member] : *v.map()) {
                if (member.isNull() || member.isAbsent()) continue;
                ++found.objects;
                lookAtText(key, found);
                lookAt(member, depth + 1, found);
            }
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

std::optional<std::string> toPropertyList(const Value& value, std::string* error) {
    Texts found;
    lookAt(value, 0, found);
    const auto refused = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // What the readers would refuse is not written: the file keeps what it held.
    if (found.nesting > kMaxPropertyListNesting) return refused(plist::tooDeep());
    if (found.illFormed) return toPropertyList(wellFormed(value), error);
    if (found.objects > kMaxPropertyListObjects) return refused(plist::tooManyObjects());
    if (found.bytes > kMaxPropertyListTextBytes) return refused(plist::tooManyBytes());
    std::string bytes = found.outsideXml ? plist::writeBinary(value) : xmlOf(value);
    // XML of a list that never read from a file: the binary form is smaller where texts hold
    // markup and data is long.
    if (bytes.size() > kMaxPropertyListFileBytes && !found.outsideXml) bytes = plist::writeBinary(value);
    if (bytes.size() > kMaxPropertyListFileBytes)
        return refused("property list of more than " + std::to_string(kMaxPropertyListFileBytes) + " bytes");
    return bytes;
}

bool writePropertyList(const std::string& path, const Value& value, std::string* error, unsigned mode) {
    std::string why;
    const auto bytes = toPropertyList(value, &why);
    if (!bytes) {
        if (error) *error = path + ": not written: " + why;
        return false;
    }
    return writeFileAtomically(path, *bytes, mode, error);
}

}  // namespace fnd
