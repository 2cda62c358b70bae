#pragma once
// A dynamically typed value: what property lists, JSON, user defaults, store rows and
// notification user infos carry. Null (an explicit null / SQL NULL) and absent (no value
// at all) are different states everywhere.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fnd {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using Bytes = std::vector<std::uint8_t>;

// How deep the lists and maps of a document from outside (JSON, a property list) may nest:
// every reader of a Value walks it recursively, so a deeper one is refused as it is read.
inline constexpr std::size_t kMaxValueNesting = 512;

struct NullMarker {
    bool operator==(const NullMarker&) const = default;
};

class Value {
public:
    enum class Kind { Absent, Null, Text, Integer, Real, Boolean, Bytes, List, Map };

    Value() = default;  // absent
    static Value absent() { return Value(); }
    static Value null() {
        Value v;
        v.data_ = NullMarker{};
        return v;
    }

    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::int64_t i) : data_(i) {}
    Value(int i) : data_(static_cast<std::int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(bool b) : data_(b) {}
    Value(fnd::Bytes b) : data_(std::move(b)) {}
    Value(ValueList l) : data_(std::make_shared<ValueList>(std::move(l))) {}
    Value(ValueMap m) : data_(std::make_shared<ValueMap>(std::move(m))) {}

    Kind kind() const;
    bool isAbsent() const { return kind() == Kind::Absent; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isBytes() const { return kind() == Kind::Bytes; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }

    // Typed access: nullptr / nullopt when the value is of another kind.
    const std::string* text() const;
    std::optional<std::int64_t> integer() const;  // integers; reals truncated; booleans 0/1
    std::optional<double> real() const;           // integers and reals
    std::optional<bool> boolean() const;          // booleans; numbers != 0
    const fnd::Bytes* bytes() const;
    const ValueList* list() const;
    const ValueMap* map() const;

    // Mutable access; converts an absent value into an empty list / map first.
    ValueList& mutableList();
    ValueMap& mutableMap();

    // Convenience: text or "" ; member of a map (absent when not a map or missing).
    std::string textOr(std::string_view fallback = {}) const;
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    std::size_t size() const;  // elements of a list or map, else 0

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A short human-readable form for logs and test failures.
    std::string debugString() const;

private:
    // Lists and maps are shared copy-on-write so Values copy cheaply.
    std::variant<std::monostate, NullMarker, std::string, std::int64_t, double, bool, fnd::Bytes,
                 std::shared_ptr<ValueList>, std::shared_ptr<ValueMap>>
        data_;
};

void PrintTo(const Value& v, std::ostream* os);  // GoogleTest printing

// The decimal text of a number as services write it: a whole value as its digits ("20"),
// anything else in its shortest form ("12.5").
std::string numberText(double value);
// The whole number a text begins with, after blanks and an optional sign ("  -12abc" is
// -12, "12|3" is 12); 0 when it begins with none; held to the ends of 64 bits. How ids and
// counts kept as texts are read everywhere.
std::int64_t leadingInteger(std::string_view text);
// The same for a text that may be missing (none reads 0)...
template <std::same_as<std::optional<std::string>> Text>
std::int64_t leadingInteger(const Text& text) {
    return text ? leadingInteger(std::string_view(*text)) : 0;
}
// ...and for a value that carries a number either as a number (its whole part; a boolean 0
// or 1) or as a text; anything else reads 0.
template <std::same_as<Value> V>
std::int64_t leadingInteger(const V& value) {
    if (value.isNumber() || value.isBoolean()) return value.integer().value_or(0);
    const std::string* text = value.text();
    return text ? leadingInteger(std::string_view(*text)) : 0;
}

// Every piece of a text between separators, empty ones included: "" is one empty piece,
// "a||b" split at "|" three. An empty separator leaves the text whole.
std::vector<std::string> split(std::string_view text, std::string_view separator);

}  // namespace fnd
