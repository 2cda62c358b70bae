#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/Paths.h"

namespace fnd {

namespace {
// Property-list dates count from 2001-01-01 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist builds and frees its tree recursively: a list nested a few hundred thousand
// deep overflows the stack inside the library, before the tree could be looked at. So the
// nesting is measured on the bytes, read the way the library reads them, and a list deeper
// than a Value may be is refused before the library builds anything.
enum class Nesting { Within, TooDeep, TooMany, Malformed };

// Where `end` first begins at or after `from`, passing over double-quoted stretches as the
// library does in tags, processing instructions and the document type; npos when nowhere.
std::size_t findOutsideQuotes(std::string_view xml, std::size_t from, std::string_view end) {
    for (std::size_t i = from; i < xml.size(); ++i) {
        if (xml.compare(i, end.size(), end) == 0) return i;
        if (xml[i] == '"' && (i = xml.find('"', i + 1)) == std::string_view::npos) break;
    }
    return std::string_view::npos;
}

// The first of `chars` at or after `from`, passing over double-quoted stretches.
std::size_t findFirstOutsideQuotes(std::string_view xml, std::size_t from, std::string_view chars) {
    for (std::size_t i = from; i < xml.size(); ++i) {
        if (xml[i] == '"' && (i = xml.find('"', i + 1)) == std::string_view::npos) break;
        if (chars.find(xml[i]) != std::string_view::npos) return i;
    }
    return std::string_view::npos;
}

// XML: each <array> and <dict> that is not empty (<array/>) opens a level until its end
// tag; comments, CDATA sections, processing instructions and the document type hold none.
// Where the library meets an error, or its root closes, it stops building, and so does the
// count.
Nesting xmlNesting(std::string_view xml, std::size_t most) {
    constexpr auto npos = std::string_view::npos;
    const auto at = [&](std::size_t i, std::string_view s) { return xml.compare(i, s.size(), s) == 0; };
    // Just past an end of `length` bytes found at `found`.
    const auto past = [](std::size_t found, std::size_t length) { return found == npos ? npos : found + length; };
    std::size_t depth = 0;
    for (std::size_t i = 0; i != npos;) {
        const std::size_t open = xml.find('<', i);
        if (open == npos || open + 1 == xml.size()) break;
        const char first = xml[open + 1];
        if (first == '?') {
            i = past(findOutsideQuotes(xml, open + 1, "?>"), 2);
        } else if (first == '!') {
            if (at(open, "<!--")) {
                i = past(xml.find("-->", open + 4), 3);
            } else if (at(open, "<![CDATA[")) {
                i = past(xml.find("]]>", open + 9), 3);
            } else if (at(open, "<!DOCTYPE")) {
                // Up to its '>', or with declarations of its own ('[') up to "]>".
                const std::size_t end = findFirstOutsideQuotes(xml, open + 9, "[>");
                i = end == npos || xml[end] == '>' ? past(end, 1) : past(findOutsideQuotes(xml, end, "]>"), 2);
            } else {
                break;
            }
        } else {
            // A tag: its name ends at a space, '<' or '>', the tag at the '>' past quoted values.
            std::size_t nameEnd = open + 1;
            while (nameEnd < xml.size() && xml[nameEnd] != '>' && xml[nameEnd] != '<' && xml[nameEnd] != ' ' &&
                   xml[nameEnd] != '\t' && xml[nameEnd] != '\r' && xml[nameEnd] != '\n')
                ++nameEnd;
            if (nameEnd == xml.size()) break;
            const std::size_t end = xml[nameEnd] == '>' ? nameEnd : findFirstOutsideQuotes(xml, nameEnd, "<>");
            if (end == npos || xml[end] != '>') break;
            std::string_view name = xml.substr(open + 1, nameEnd - open - 1);
            const bool empty = xml[end - 1] == '/';
            if (empty && end == nameEnd) name.remove_suffix(1);
            if (name == "array" || name == "dict") {
                if (!empty && ++depth > most) return Nesting::TooDeep;
            } else if (name == "/array" || name == "/dict") {
                if (depth == 0 || --depth == 0) break;
            }
            i = end + 1;
        }
    }
    return Nesting::Within;
}

// Binary: the objects reached from the root through their references, a dictionary's keys
// among them, as the library follows them. Each object's height is worked out once, so
// objects that many containers share cost nothing more; a reference back to an object being
// read is a loop, which the library refuses too. What does not hold together is refused
// here, before the library reads it. The library copies a shared object wherever it is
// referred to, so a few bytes of containers that each refer twice to the next would build
// an exponential tree: the objects it would build are counted too.
class BinaryNesting {
public:
    explicit BinaryNesting(std::string_view bytes) : b_(bytes) {}

    // More than the largest file of ours holds by far, and built in a fraction of a second.
    static constexpr std::uint32_t kMostObjects = 1U << 20;

    Nesting measure(std::size_t most) {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (b_.size() < kHeader + kTrailer) return Nesting::Malformed;
        const std::size_t trailer = b_.size() - kTrailer;
        offsetSize_ = byte(trailer + 6);
        refSize_ = byte(trailer + 7);
        objects_ = number(trailer + 8, 8);
        const std::uint64_t root = number(trailer + 16, 8);
        table_ = number(trailer + 24, 8);
        if (offsetSize_ == 0 || refSize_ == 0 || objects_ == 0 || root >= objects_ || table_ < kHeader ||
            table_ >= trailer || objects_ > (trailer - table_) / offsetSize_)
            return Nesting::Malformed;
        heights_.assign(objects_, kUnseen);
        built_.assign(objects_, 1);
        if (!enter(root)) return Nesting::Malformed;
        while (!path_.empty()) {
            Container& c = path_.back();
            if (c.next < c.refs) {
                const std::uint64_t child = number(c.at + c.next++ * refSize_, refSize_);
                if (child >= objects_ || !enter(child)) return Nesting::Malformed;
                if (path_.size() > most) return Nesting::TooDeep;
                continue;
            }
            // Reached through shared objects, a height can pass the bound with a short path.
            const auto height = static_cast<std::uint16_t>(c.highest + 1);
            if (height > most) return Nesting::TooDeep;
            if (c.built > kMostObjects) return Nesting::TooMany;
            heights_[c.object] = height;
            built_[c.object] = static_cast<std::uint32_t>(c.built);
            const std::uint64_t built = c.built;
            path_.pop_back();
            if (!path_.empty()) {
                path_.back().highest = std::max(path_.back().highest, height);
                path_.back().built += built;
            }
        }
        return Nesting::Within;
    }

private:
    static constexpr std::uint16_t kUnseen = 0xFFFF, kOnPath = 0xFFFE;
    struct Container {
        std::uint64_t object, at, refs, next = 0;
        std::uint16_t highest = 0;  // of its objects read so far
        std::uint64_t built = 1;    // the objects the library makes of it and those read so far
    };

    std::uint8_t byte(std::uint64_t i) const { return static_cast<std::uint8_t>(b_[i]); }
    // Big-endian, as many bytes as given; of more than 8 the last 8, as the library reads them.
    std::uint64_t number(std::uint64_t at, std::uint64_t size) const {
        if (size > 8) at += size - 8, size = 8;
        std::uint64_t n = 0;
        for (std::uint64_t i = 0; i < size; ++i) n = n << 8 | byte(at + i);
        return n;
    }

    // A container not measured yet joins the path; anything else adds its height to the
    // container it is in. False for a loop or an object that does not hold together.
    bool enter(std::uint64_t object) {
        std::uint16_t height = heights_[object];
        if (height == kOnPath) return false;
        if (height == kUnseen) {
            const std::uint64_t at = number(table_ + object * offsetSize_, offsetSize_);
            if (at < 8 || at >= table_) return false;
            const std::uint8_t kind = byte(at) & 0xF0;
            const bool dictionary = kind == 0xD0;
            if (kind == 0xA0 || kind == 0xC0 || dictionary) return join(object, at, dictionary);
            heights_[object] = height = 0;
        }
        if (!path_.empty()) {
            path_.back().highest = std::max(path_.back().highest, height);
            path_.back().built += built_[object];
        }
        return true;
    }

    bool join(std::uint64_t object, std::uint64_t at, bool dictionary) {
        std::uint64_t count = byte(at) & 0x0F, refsAt = at + 1;
        if (count == 0x0F) {  // the count follows as an integer object
            if (refsAt >= table_ || (byte(refsAt) & 0xF0) != 0x10) return false;
            const std::uint64_t size = std::uint64_t{1} << (byte(refsAt) & 0x0F);
            if (size > table_ - refsAt - 1) return false;
            count = number(refsAt + 1, size);
            refsAt += 1 + size;
        }
        // A dictionary's keys, then its values.
        const std::uint64_t room = (table_ - refsAt) / refSize_;
        if (count > room || (dictionary && count > room - count)) return false;
        heights_[object] = kOnPath;
        path_.push_back(Container{object, refsAt, dictionary ? 2 * count : count});
        return true;
    }

    std::string_view b_;
    std::uint8_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t objects_ = 0, table_ = 0;
    std::vector<std::uint16_t> heights_;
    std::vector<std::uint32_t> built_;  // each measured object's, itself included
    std::vector<Container> path_;
};

std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

Value toValue(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Stored as 64 bits; negative integers come back through the same bits.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        return Value(takeString(s));
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        return Value(takeString(s));
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &d, &n);
        Bytes b(reinterpret_cast<std::uint8_t*>(d), reinterpret_cast<std::uint8_t*>(d) + (d ? n : 0));
        std::free(d);
        return Value(std::move(b));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(kSecondsFrom1970To2001 + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        ValueList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) list.push_back(toValue(plist_array_get_item(node, i)));
        return Value(std::move(list));
    }
    case PLIST_DICT: {
        ValueMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                std::free(key);
                break;
            }
            std::string k = takeString(key);
            map.insert_or_assign(std::move(k), toValue(val));
        }
        std::free(it);
        return Value(std::move(map));
    }
    default: return Value();
    }
}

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
    if (bytes.size() > UINT32_MAX) {
        if (error) *error = "property list too large";
        return std::nullopt;
    }
    const bool binary = bytes.size() >= 8 && bytes.compare(0, 8, "bplist00") == 0;
    switch (binary ? BinaryNesting(bytes).measure(kMaxValueNesting) : xmlNesting(bytes, kMaxValueNesting)) {
    case Nesting::Within: break;
    case Nesting::TooDeep:
        if (error) *error = "property list nested deeper than " + std::to_string(kMaxValueNesting) + " levels";
        return std::nullopt;
    case Nesting::TooMany:
        if (error) *error = "property list of more than " + std::to_string(BinaryNesting::kMostObjects) + " objects";
        return std::nullopt;
    case Nesting::Malformed:
        if (error) *error = "not a property list";
        return std::nullopt;
    }
    plist_t root = nullptr;
    if (binary) plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        if (error) *error = "not a property list";
        return std::nullopt;
    }
    PlistPtr owner(root);
    return toValue(root);
}

std::optional<Value> readPropertyList(const std::string& path, std::string* error) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        if (error) *error = path + ": cannot read";
        return std::nullopt;
    }
    std::string why;
    auto v = parsePropertyList(bytes, &why);
    if (!v && error) *error = path + ": " + why;
    return v;
}

std::string toPropertyListXml(const Value& value) {
    plist_t root = fromValue(value);
    if (!root) root = plist_new_dict();
    PlistPtr owner(root);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    std::string out(xml ? xml : "", xml ? len : 0);
    plist_to_xml_free(xml);
    return out;
}

bool writePropertyList(const std::string& path, const Value& value, std::string* error, unsigned mode) {
    return writeFileAtomically(path, toPropertyListXml(value), mode, error);
}

}  // namespace fnd
