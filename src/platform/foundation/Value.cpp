/*
 * Reads, compares, changes and prints a value whose type is known only at run time, with a few
 * helpers for numbers and separators in texts. The getters look into one variant and convert
 * between numbers and booleans where that makes sense; subscripts, size, equality and the debug
 * text rest on them and on kind(). A missing key or index yields a shared absent value instead of
 * an error. Copies share their lists and maps until a mutable accessor splits one off.
 */
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace fnd {

namespace {
// Const and alive until the program ends, so the subscripts can return a reference to it on a
// miss, and v["a"]["b"] can go on past a missing "a".
const Value& absentValue() {
    static const Value v;
    return v;
}

// Copies a run of plain characters at a time: for a"b the quote at index 1 copies a, adds the
// escape and sets plain to 2, and the last append brings b.
void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char* escaped = nullptr;
        switch (s[i]) {
        case '"': escaped = "\\\""; break;
        case '\\': escaped = "\\\\"; break;
        case '\n': escaped = "\\n"; break;
        case '\t': escaped = "\\t"; break;
        // Goes on with the loop, not just out of the switch: the copying below happens only at an
        // escaped character.
        default: continue;
        }
        out.append(s, plain, i - plain);
        out += escaped;
        plain = i + 1;
    }
    out.append(s, plain, std::string::npos);
    out += '"';
}

// Calls itself for nested lists and maps, so the stack it needs grows with their depth. Map
// entries come out in key order, whatever order they were added in.
void debugInto(std::string& out, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Absent: out += "<absent>"; break;
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Text: appendQuoted(out, *v.text()); break;
    case Value::Kind::Integer: out += std::to_string(*v.integer()); break;
    case Value::Kind::Real: {
        std::ostringstream os;
        // 17 significant digits tell any two doubles apart; 0.1 therefore shows as
        // 0.10000000000000001. A real 1.0 shows as 1, just like the integer.
        os.precision(17);
        os << *v.real();
        out += os.str();
        break;
    }
    case Value::Kind::Boolean: out += *v.boolean() ? "true" : "false"; break;
    case Value::Kind::Bytes: out += "<" + std::to_string(v.bytes()->size()) + " bytes>"; break;
    case Value::Kind::List: {
        out += '[';
        bool first = true;
        for (const auto& e : *v.list()) {
            if (!first) out += ", ";
            first = false;
            debugInto(out, e);
        }
        out += ']';
        break;
    }
    case Value::Kind::Map: {
        out += '{';
        bool first = true;
        for (const auto& [k, e] : *v.map()) {
            if (!first) out += ", ";
            first = false;
            appendQuoted(out, k);
            out += ": ";
            debugInto(out, e);
        }
        out += '}';
        break;
    }
    }
}
}  // namespace

Value::Kind Value::kind() const {
    // These numbers are the positions of the alternatives in the variant data_: reordering or
    // adding one there has to be matched here.
    switch (data_.index()) {
    case 0: return Kind::Absent;
    case 1: return Kind::Null;
    case 2: return Kind::Text;
    case 3: return Kind::Integer;
    case 4: return Kind::Real;
    case 5: return Kind::Boolean;
    case 6: return Kind::Bytes;
    case 7: return Kind::List;
    default: return Kind::Map;
    }
}

// The pointer reaches into this value and holds only until the value is changed or destroyed.
const std::string* Value::text() const { return std::get_if<std::string>(&data_); }

std::optional<std::int64_t> Value::integer() const {
    if (auto p = std::get_if<std::int64_t>(&data_)) return *p;
    // The cast cuts toward zero: 2.9 gives 2, -2.9 gives -2. The upper bound is 2^63 and is itself
    // refused, because the largest 64-bit integer has no exact double; -2^63 has one and passes.
    if (auto p = std::get_if<double>(&data_)) {
        // Out-of-range and NaN reals have no integer value (the cast would be undefined).
        if (!std::isfinite(*p) || *p >= 9223372036854775808.0 || *p < -9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(*p);
    }
    if (auto p = std::get_if<bool>(&data_)) return *p ? 1 : 0;
    return std::nullopt;
}

std::optional<double> Value::real() const {
    if (auto p = std::get_if<double>(&data_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*p);
    return std::nullopt;
}

// Tests the number itself, not its whole part: 0.5 is true here although integer() gives 0.
std::optional<bool> Value::boolean() const {
    if (auto p = std::get_if<bool>(&data_)) return *p;
    if (auto p = std::get_if<std::int64_t>(&data_)) return *p != 0;
    if (auto p = std::get_if<double>(&data_)) return *p != 0;
    return std::nullopt;
}

const fnd::Bytes* Value::bytes() const { return std::get_if<fnd::Bytes>(&data_); }

const ValueList* Value::list() const {
    if (auto p = std::get_if<std::shared_ptr<ValueList>>(&data_)) return p->get();
    return nullptr;
}

const ValueMap* Value::map() const {
    if (auto p = std::get_if<std::shared_ptr<ValueMap>>(&data_)) return p->get();
    return nullptr;
}

// Only an absent value turns into a list; a null one throws like any other kind. Ask for the
// reference again after copying the Value, since the copy then shares the list an older reference
// writes to.
ValueList& Value::mutableList() {
    if (isAbsent()) data_ = std::make_shared<ValueList>();
    auto p = std::get_if<std::shared_ptr<ValueList>>(&data_);
    if (!p) throw std::logic_error("Value::mutableList on a value that is not a list");
    // Splits off one level only: the elements are copied as Values, and lists or maps inside them
    // stay shared until they are changed through their own mutable accessor.
    if (p->use_count() > 1) *p = std::make_shared<ValueList>(**p);
    return **p;
}

ValueMap& Value::mutableMap() {
    if (isAbsent()) data_ = std::make_shared<ValueMap>();
    auto p = std::get_if<std::shared_ptr<ValueMap>>(&data_);
    if (!p) throw std::logic_error("Value::mutableMap on a value that is not a map");
    if (p->use_count() > 1) *p = std::make_shared<ValueMap>(**p);
    return **p;
}

std::string Value::textOr(std::string_view fallback) const {
    if (auto p = text()) return *p;
    return std::string(fallback);
}

const Value& Value::operator[](std::string_view key) const {
    if (auto m = map()) {
        auto it = m->find(std::string(key));
        if (it != m->end()) return it->second;
    }
    return absentValue();
}

const Value& Value::operator[](std::size_t index) const {
    if (auto l = list()) {
        if (index < l->size()) return (*l)[index];
    }
    return absentValue();
}

std::size_t Value::size() const {
    if (auto l = list()) return l->size();
    if (auto m = map()) return m->size();
    return 0;
}

bool Value::operator==(const Value& other) const {
    const Kind a = kind(), b = other.kind();
    // An integer and a real are compared as doubles, so the integer 2^53 + 1 equals the real 2^53,
    // while two integers are compared exactly further down. A boolean is no number here: true and
    // 1 differ.
    if (a != b) {
        // 1 and 1.0 are the same number.
        if (isNumber() && other.isNumber()) return *real() == *other.real();
        return false;
    }
    switch (a) {
    case Kind::Absent:
    case Kind::Null: return true;
    // Copies that still share one list are equal without a walk through it.
    case Kind::List: return list() == other.list() || *list() == *other.list();
    case Kind::Map: return map() == other.map() || *map() == *other.map();
    default: return data_ == other.data_;
    }
}

std::string Value::debugString() const {
    std::string out;
    debugInto(out, *this);
    return out;
}

void PrintTo(const Value& v, std::ostream* os) { *os << v.debugString(); }

std::string numberText(double value) {
    char buf[64];
    // The limit lies below 2^63 (about 9.22e18), which keeps the cast defined. 20.0 becomes "20",
    // while 1e19 takes the other way and becomes "1e+19".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::int64_t leadingInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    // One sign at most is taken and digits must follow at once: "+-5" and "- 5" both read 0.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Checked before multiplying, as signed overflow is undefined. With 922337203685477580
        // read and an 8 next, (kMax - 8) / 10 ends in 579, so the result is held at the end its
        // sign points to.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at the same place again and again, and the loop below
    // would not end.
    if (separator.empty()) return {std::string(text)};
    std::size_t from = 0;
    // The search goes on after the whole separator, so matches don't overlap: "aaa" split at "aa"
    // gives "" and "a".
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + separator.size())
        pieces.emplace_back(text.substr(from, at - from));
    pieces.emplace_back(text.substr(from));
    return pieces;
}

}  // namespace fnd
