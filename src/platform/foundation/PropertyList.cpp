#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/foundation/Paths.h"

namespace fnd {

namespace {
// Property-list dates count from 2001-01-01 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr int kMaxPlistDepth = 512;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct TooDeep {};

std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

Value toValue(plist_t node, int depth) {
    if (depth > kMaxPlistDepth) throw TooDeep{};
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
        for (uint32_t i = 0; i < n; ++i) list.push_back(toValue(plist_array_get_item(node, i), depth + 1));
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
            map.insert_or_assign(std::move(k), toValue(val, depth + 1));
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
    plist_t root = nullptr;
    if (bytes.size() >= 8 && bytes.compare(0, 8, "bplist00") == 0)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        if (error) *error = "not a property list";
        return std::nullopt;
    }
    PlistPtr owner(root);
    try {
        return toValue(root, 0);
    } catch (const TooDeep&) {
        if (error) *error = "property list nested too deeply";
        return std::nullopt;
    }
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
