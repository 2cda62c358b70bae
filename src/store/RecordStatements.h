#pragma once
// The statements of a stored record, from its one declaration (store/table/StoreTable.h).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/foundation/Value.h"
#include "store/SqliteConnection.h"
#include "store/table/StoreTable.h"

namespace storetable {

// Binds one member (or a given value, for a column no member holds) to a placeholder.
template <class T>
bool bindField(SqliteStatement& statement, int index, const T& field) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, fnd::Value>) {
        return statement.bind(index, field);
    } else if constexpr (std::is_same_v<Plain, std::optional<std::string>>) {
        return field ? statement.bindText(index, *field) : statement.bindNull(index);
    } else if constexpr (std::is_same_v<Plain, double>) {
        return statement.bindReal(index, field);
    } else if constexpr (std::is_same_v<Plain, std::optional<bool>>) {
        return field ? statement.bindInteger(index, *field ? 1 : 0) : statement.bindNull(index);
    } else if constexpr (std::is_same_v<Plain, std::optional<std::int64_t>>) {
        return field ? statement.bindInteger(index, *field) : statement.bindNull(index);
    } else {
        return statement.bindInteger(index, field);
    }
}

template <class T>
bool hasValue(const T& field) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, fnd::Value>) {
        return !field.isAbsent();
    } else if constexpr (requires { field.has_value(); }) {
        return field.has_value();
    } else {
        return true;  // a plain number always has one
    }
}

// The insert of a record: "INSERT INTO table (c1,c2) VALUES (?,?)" naming, in its insert
// order (kInsertOrder: the table's unless the record gives another), the columns it has
// values for (texts and optional numbers only when set, plain numbers always; a column no
// member holds takes the next of `unheld`, when that is not absent), or with EveryColumn
// all of them, unset ones bound as NULL. The statement text is made once per table and
// set of columns.
enum class Columns { Set, Every };

template <class R>
class RecordInsert {
public:
    RecordInsert(const char* table, const R& record, std::initializer_list<fnd::Value> unheld = {},
                 Columns columns = Columns::Set)
        : record_(record), unheld_(unheld), every_(columns == Columns::Every) {
        static_assert(R::kColumns.size() <= 64);
        std::uint64_t mask = 0;
        each([&](std::size_t i, const auto& value) {
            if (every_ || hasValue(value)) mask |= std::uint64_t{1} << i;
        });
        mask_ = mask;
        // Per record, set of columns and table (a record may go into more than one table).
        struct Made {
            std::string table, statement;
        };
        thread_local std::unordered_map<std::uint64_t, std::deque<Made>> texts;
        std::deque<Made>& made = texts[mask];
        auto it = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.table == table; });
        if (it == made.end()) it = made.insert(made.end(), Made{table, text(table, mask)});
        statement_ = &it->statement;
    }

    const std::string& statement() const { return *statement_; }
    bool empty() const { return mask_ == 0; }

    bool bind(SqliteStatement& statement) const {
        bool ok = true;
        each([&](std::size_t i, const auto& value) {
            // A column's placeholder follows those of the named columns before it in the insert.
            if (ok && (mask_ >> i & 1)) ok = bindField(statement, std::popcount(mask_ & kNamedBefore[i]) + 1, value);
        });
        return ok;
    }

private:
    // f(column index, member or given value) in table order.
    template <class F>
    void each(F&& f) const {
        const fnd::Value* next = unheld_.begin();
        std::size_t i = 0;
        R::forEachColumn(record_, [&](const Column&, const auto& field) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, NotHeld>) {
                static const fnd::Value absent;
                f(i++, next != unheld_.end() ? *next++ : absent);
            } else {
                f(i++, field);
            }
        });
    }

    // For each column, the columns that come before it in the insert, as a mask.
    static constexpr std::array<std::uint64_t, R::kColumns.size()> namedBefore() {
        std::array<std::uint64_t, R::kColumns.size()> before{};
        std::uint64_t seen = 0;
        for (std::size_t i : kInsertOrder<R>) {
            before[i] = seen;
            seen |= std::uint64_t{1} << i;
        }
        return before;
    }
    static constexpr auto kNamedBefore = namedBefore();

    static std::string text(const char* table, std::uint64_t mask) {
        std::string columns, marks;
        for (std::size_t i : kInsertOrder<R>) {
            if (!(mask >> i & 1)) continue;
            if (!marks.empty()) {
                columns += ',';
                marks += ',';
            }
            columns += R::kColumns[i].name;
            marks += '?';
        }
        return std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks + ")";
    }

    const R& record_;
    std::initializer_list<fnd::Value> unheld_;
    bool every_;
    std::uint64_t mask_ = 0;
    const std::string* statement_ = nullptr;
};

// The value of one column of a record, by the column's name (checked when compiling, see
// columnIndex): for updates that write a record's state back.
template <class R>
fnd::Value columnValue(const R& record, std::size_t index) {
    fnd::Value value;
    std::size_t i = 0;
    R::forEachColumn(record, [&](const Column&, const auto& field) {
        using Plain = std::remove_cvref_t<decltype(field)>;
        if (i++ != index) return;
        if constexpr (std::is_same_v<Plain, NotHeld>) {
        } else if constexpr (std::is_same_v<Plain, std::optional<std::string>> ||
                             std::is_same_v<Plain, std::optional<std::int64_t>> ||
                             std::is_same_v<Plain, std::optional<bool>>) {
            value = field ? fnd::Value(*field) : fnd::Value::null();
        } else if constexpr (std::is_same_v<Plain, std::int32_t>) {
            value = fnd::Value(static_cast<std::int64_t>(field));
        } else {
            value = fnd::Value(field);
        }
    });
    return value;
}

// Records read from a statement's rows by column index. Which of R's members each result
// column fills is found once, from the columns' names, so that a row is read without a map
// or a look-up by name; as with readRow, a member whose column the statement lacks keeps
// its value in the starting record, and of two columns of one name the last counts.
template <class R>
class RecordReader {
public:
    explicit RecordReader(const SqliteStatement& statement) {
        from_.fill(-1);
        for (int c = 0; c < statement.columnCount(); ++c) {
            const std::string_view name = statement.columnName(c);
            for (std::size_t i = 0; i < R::kColumns.size(); ++i)
                if (R::kColumns[i].held && R::kColumns[i].name == name) from_[i] = c;
        }
    }

    // The current row into record (a copy of the starting record, in its place).
    void read(const SqliteStatement& statement, R& record, NullText nullText) const {
        std::size_t i = 0;
        R::forEachColumn(record, [&](const Column&, auto& field) {
            using Plain = std::remove_cvref_t<decltype(field)>;
            const int c = from_[i++];
            if constexpr (!std::is_same_v<Plain, NotHeld>) {
                if (c < 0) return;
                // A text into a text member is copied once, as readInto would take it.
                if constexpr (std::is_same_v<Plain, std::optional<std::string>>) {
                    if (const auto text = statement.textColumn(c)) {
                        field.emplace(*text);
                        return;
                    }
                }
                detail::readInto(field, statement.column(c), nullText);
            }
        });
    }

private:
    std::array<int, R::kColumns.size()> from_{};  // per member, its result column; -1: none
};

}  // namespace storetable
