#pragma once
// A stored record is declared once, as a table of its columns (docs/store-tables.md):
//
//   #define GroupXMPP_COLUMNS(F, C)                        in table order
//     F(groupid, Integer32, "groupid text")                member, kind, column as created
//     F(myNickName, Text, "mynickname text", std::string())  ... and an initial value
//     C(" umcid integer")                                 a column no member holds
//
//   struct GroupXMPP { STORE_RECORD(GroupXMPP) };
//
// STORE_RECORD(R) declares the members, the column list R::kColumns (each column's text in
// the creation statement, leading space kept, and its name), R::forEachColumn, which the
// store's insert and update and the row reader below walk, and member-wise equality. Kinds: Text (absent when
// unset), Integer, Integer32, Real, OptionalInteger, OptionalBoolean.
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/foundation/Value.h"

namespace storetable {

struct Text {};
struct Integer {};
struct Integer32 {};
struct Real {};
struct OptionalInteger {};
struct OptionalBoolean {};

template <class Kind>
struct FieldOf;
template <>
struct FieldOf<Text> {
    using type = std::optional<std::string>;
};
template <>
struct FieldOf<Integer> {
    using type = std::int64_t;
};
template <>
struct FieldOf<Integer32> {
    using type = std::int32_t;
};
template <>
struct FieldOf<Real> {
    using type = double;
};
template <>
struct FieldOf<OptionalInteger> {
    using type = std::optional<std::int64_t>;
};
template <>
struct FieldOf<OptionalBoolean> {
    using type = std::optional<bool>;
};
template <class Kind>
using Field = typename FieldOf<Kind>::type;

// What forEachColumn passes for a column that no member holds.
struct NotHeld {};

struct Column {
    std::string_view definition;  // "groupmsgState integer", " sendstate integer"
    std::string_view name;        // "groupmsgState", "sendstate"
    bool held;

    consteval Column(std::string_view text, bool isHeld) : definition(text), name(nameIn(text)), held(isHeld) {}

private:
    static consteval std::string_view nameIn(std::string_view text) {
        const auto start = text.find_first_not_of(' ');
        const auto end = text.find(' ', start);
        return text.substr(start, end - start);
    }
};

// The index of a column of R, checked when compiling: a name the table lacks is an error.
template <class R>
consteval std::size_t columnIndex(std::string_view name) {
    for (std::size_t i = 0; i < R::kColumns.size(); ++i)
        if (R::kColumns[i].name == name) return i;
    throw "no such column";
}

// The names of some columns of R, checked when compiling.
template <class R, class... Names>
consteval std::array<std::string_view, sizeof...(Names)> columnNames(Names... names) {
    return {R::kColumns[columnIndex<R>(names)].name...};
}

// The order in which a record's insert names its columns: the table's, unless the record's
// header gives another (a specialisation made with insertOrder, which must name every column
// once).
template <class R>
consteval std::array<std::size_t, R::kColumns.size()> tableOrder() {
    std::array<std::size_t, R::kColumns.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    return order;
}

template <class R>
consteval std::array<std::size_t, R::kColumns.size()> insertOrder(std::initializer_list<std::string_view> names) {
    if (names.size() != R::kColumns.size()) throw "an insert order names every column";
    std::array<std::size_t, R::kColumns.size()> order{};
    std::size_t at = 0;
    for (std::string_view name : names) {
        order[at] = columnIndex<R>(name);
        for (std::size_t j = 0; j < at; ++j)
            if (order[j] == order[at]) throw "a column named twice";
        ++at;
    }
    return order;
}

template <class R>
inline constexpr std::array<std::size_t, R::kColumns.size()> kInsertOrder = tableOrder<R>();

// "CREATE TABLE IF NOT EXISTS %@(" and the columns' texts joined by ",", then ")"; "%@"
// stands for the table name. head gives another opening (one table has a space before
// its parenthesis).
template <class R>
constexpr std::size_t columnListLength() {
    std::size_t n = R::kColumns.size() - 1;  // the commas
    for (const Column& c : R::kColumns) n += c.definition.size();
    return n;
}

template <class R, std::size_t N = sizeof("CREATE TABLE IF NOT EXISTS %@(")>
consteval std::array<char, N + columnListLength<R>() + 1> creationFormat(
    const char (&head)[N] = "CREATE TABLE IF NOT EXISTS %@(") {
    std::array<char, N + columnListLength<R>() + 1> text{};
    std::size_t at = 0;
    auto append = [&](std::string_view s) {
        for (char c : s) text[at++] = c;
    };
    append(std::string_view(head, N - 1));
    for (std::size_t i = 0; i < R::kColumns.size(); ++i) {
        if (i > 0) append(",");
        append(R::kColumns[i].definition);
    }
    append(")");
    text[at] = '\0';
    return text;
}

template <class R>
inline constexpr auto kCreationFormat = creationFormat<R>();

// What a NULL in a text column reads as.
enum class NullText { Empty, Unset };

namespace detail {

inline std::optional<std::int64_t> wholeNumber(const fnd::Value& v) {
    if (v.isNumber() || v.isBoolean()) return v.integer();
    const std::string* s = v.text();
    std::int64_t n = 0;
    if (!s || s->empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), n);
    if (error != std::errc() || end != s->data() + s->size()) return std::nullopt;
    return n;
}

// One column of a row into its field. A NULL text reads as the empty text (or, with
// nullText Unset, leaves the field as it was), a NULL number as no number (the field keeps
// its value); a number in a text column as the decimal digits of its whole part.
// A text in a plain number column reads as its leading integer, in an optional one only
// when it is a whole number (column affinity keeps such texts numbers; what stays text is
// no number). Anything else leaves the field as it was.
template <class T>
void readInto(T& field, const fnd::Value& v, NullText nullText) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, std::optional<std::string>>) {
        if (v.isNull()) {
            if (nullText == NullText::Empty) field = std::string();
        } else if (const std::string* s = v.text()) {
            field = *s;
        } else if (v.isNumber()) {
            field = std::to_string(*v.integer());
        }
    } else if constexpr (std::is_same_v<Plain, double>) {
        if (v.isNumber()) field = *v.real();
    } else if constexpr (std::is_same_v<Plain, std::optional<bool>>) {
        if (auto n = wholeNumber(v)) field = *n != 0;
    } else if constexpr (std::is_same_v<Plain, std::optional<std::int64_t>>) {
        if (auto n = wholeNumber(v)) field = *n;
    } else {
        static_assert(std::is_same_v<Plain, std::int64_t> || std::is_same_v<Plain, std::int32_t>);
        if (const std::string* s = v.text()) {
            field = static_cast<Plain>(fnd::leadingInteger(*s));
        } else if (v.isNumber() || v.isBoolean()) {
            field = static_cast<Plain>(*v.integer());
        }
    }
}

}  // namespace detail

// A record from a row map: each held column present in the row read into its member;
// members whose column the row lacks keep their values in record (the initial ones).
template <class R>
R readRow(const fnd::ValueMap& row, R record = R{}, NullText nullText = NullText::Empty) {
    R::forEachColumn(record, [&](const Column& column, auto& field) {
        if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(field)>, NotHeld>) {
            if (auto it = row.find(std::string(column.name)); it != row.end())
                detail::readInto(field, it->second, nullText);
        }
    });
    return record;
}

// R's initial values with every text unset, so that a text the row lacks or holds as NULL
// reads as none.
template <class R>
R withoutTexts() {
    R record{};
    R::forEachColumn(record, [](const Column&, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<std::string>>) field.reset();
    });
    return record;
}

}  // namespace storetable

#define STORE_X_MEMBER(member, Kind, definition, ...) ::storetable::Field<::storetable::Kind> member{__VA_ARGS__};
#define STORE_X_NO_MEMBER(definition)
#define STORE_X_COLUMN(member, Kind, definition, ...) ::storetable::Column{definition, true},
#define STORE_X_BARE_COLUMN(definition) ::storetable::Column{definition, false},
#define STORE_X_VISIT(member, Kind, definition, ...) visit(kColumns[i++], record.member);
#define STORE_X_VISIT_BARE(definition) \
    {                                  \
        ::storetable::NotHeld bare;    \
        visit(kColumns[i++], bare);    \
    }

#define STORE_RECORD(R)                                                                                  \
    R##_COLUMNS(STORE_X_MEMBER, STORE_X_NO_MEMBER) friend bool operator==(const R&, const R&) = default; \
    static constexpr std::array kColumns{R##_COLUMNS(STORE_X_COLUMN, STORE_X_BARE_COLUMN)};              \
    /* visit(column, member) in table order; a column no member holds gets NotHeld. */                   \
    template <class Record, class Visit>                                                                 \
    static void forEachColumn(Record& record, Visit&& visit) {                                           \
        std::size_t i = 0;                                                                               \
        R##_COLUMNS(STORE_X_VISIT, STORE_X_VISIT_BARE)                                                   \
    }
