#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

#include "platform/foundation/Base64.h"

namespace fnd {

namespace {
using json = nlohmann::json;

// Builds the Value straight from the parser's events, with the nesting counted as it
// goes. (A parse callback would do the counting too, but with one the library's DOM
// parser copies work that makes arrays of objects quadratic.)
class ValueBuilder final : public nlohmann::json_sax<json> {
public:
    Value root;
    std::string error;
    bool tooDeep = false;

    bool null() override { return put(Value::null()); }
    bool boolean(bool v) override { return put(Value(v)); }
    bool number_integer(number_integer_t v) override { return put(Value(static_cast<std::int64_t>(v))); }
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= static_cast<std::uint64_t>(INT64_MAX)) return put(Value(static_cast<std::int64_t>(v)));
        return put(Value(static_cast<double>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(Value(static_cast<double>(v))); }
    bool string(string_t& v) override { return put(Value(std::move(v))); }
    bool binary(binary_t& v) override { return put(Value(Bytes(v.begin(), v.end()))); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

private:
    struct Frame {
        bool object = false;
        ValueList list;
        ValueMap map;
        std::string key;
    };

    bool put(Value v) {
        if (frames_.empty()) {
            root = std::move(v);
        } else if (Frame& f = frames_.back(); f.object) {
            f.map.insert_or_assign(std::move(f.key), std::move(v));  // a repeated key: the last one counts
        } else {
            f.list.push_back(std::move(v));
        }
        return true;
    }
    bool open(bool object) {
        if (frames_.size() >= kMaxValueNesting) {
            tooDeep = true;
            return false;
        }
        frames_.emplace_back().object = object;
        return true;
    }
    bool close() {
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        return f.object ? put(Value(std::move(f.map))) : put(Value(std::move(f.list)));
    }

    std::vector<Frame> frames_;
};

// The four hex digits of a \u escape at text[at] (its backslash), or -1.
int escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The text with the escape of each lone surrogate written as U+FFFD's; nullopt when it has
// none. Escapes are read as the lexer reads them (a backslash takes the character after it);
// one outside a string stays a fault.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text) {
    std::optional<std::string> out;
    std::size_t copied = 0;  // text before this is in out
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        const int unit = escapedUnit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            ++i;  // the escaped character, a backslash too
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(text, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 11;  // a pair
                continue;
            }
        }
        if (!out) out.emplace().reserve(text.size());
        out->append(text.substr(copied, i - copied)).append("\\ufffd");
        copied = i + 6;
        i += 5;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

json toJsonValue(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Absent:
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Text: return *v.text();
    case Value::Kind::Integer: return *v.integer();
    case Value::Kind::Real: return *v.real();
    case Value::Kind::Boolean: return *v.boolean();
    case Value::Kind::Bytes: return base64Encode(*v.bytes());
    case Value::Kind::List: {
        json a = json::array();
        for (const auto& e : *v.list()) a.push_back(toJsonValue(e));
        return a;
    }
    case Value::Kind::Map: {
        json o = json::object();
        for (const auto& [k, e] : *v.map()) {
            if (e.isAbsent()) continue;
            o[k] = toJsonValue(e);
        }
        return o;
    }
    }
    return nullptr;
}
}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error, LoneSurrogates surrogates) {
    std::optional<std::string> mended;
    if (surrogates == LoneSurrogates::Replace && (mended = withLoneSurrogatesReplaced(text))) text = *mended;
    ValueBuilder builder;
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {  // the input adapter's own failures
        builder.error = e.what();
    }
    if (ok) return std::move(builder.root);
    if (error) {
        *error = builder.tooDeep         ? "JSON nested deeper than " + std::to_string(kMaxValueNesting) + " levels"
                 : builder.error.empty() ? std::string("malformed JSON")
                                         : builder.error;
    }
    return std::nullopt;
}

std::string toJson(const Value& value, bool pretty) {
    return toJsonValue(value).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

}  // namespace fnd
