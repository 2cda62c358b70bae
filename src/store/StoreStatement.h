#pragma once
// Building the store's statements from fixed column names and bound values.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// "INSERT INTO table (c1,c2) VALUES (?,?)" from a record: texts only when set, numbers
// always (or only when given, for the optional arguments of some inserts).
class InsertBuilder {
public:
    explicit InsertBuilder(const char* table) : table_(table) {}

    InsertBuilder& text(const char* column, const std::optional<std::string>& v) {
        if (v) add(column, fnd::Value(*v));
        return *this;
    }
    InsertBuilder& integer(const char* column, std::int64_t v) { return add(column, fnd::Value(v)); }
    InsertBuilder& integer(const char* column, std::optional<std::int64_t> v) {
        if (v) add(column, fnd::Value(*v));
        return *this;
    }
    InsertBuilder& real(const char* column, double v) { return add(column, fnd::Value(v)); }
    InsertBuilder& add(const char* column, fnd::Value v) {
        if (!values_.empty()) {
            columns_ += ',';
            marks_ += ',';
        }
        columns_ += column;
        marks_ += '?';
        values_.push_back(std::move(v));
        return *this;
    }

    std::string statement() const {
        return std::string("INSERT INTO ") + table_ + " (" + columns_ + ") VALUES (" + marks_ + ")";
    }
    const fnd::ValueList& values() const { return values_; }

private:
    const char* table_;
    std::string columns_, marks_;
    fnd::ValueList values_;
};

// A "yyyy-MM-dd HH:mm:ss" time as seconds, read in UTC: only the order of two stored local
// times matters, so one zone serves. nullopt when the text is no such time.
std::optional<std::int64_t> sendTimeSeconds(const std::string& text);
