/*
 * Replaces nulls from JSON or store rows: two helpers change the null marker alone, the third also
 * covers absent values.
 */
#include "common/NullHelpers.h"

fnd::Value NULLToString(const fnd::Value& value) { return value.isNull() ? fnd::Value(std::string()) : value; }

std::string NULLOfString(const fnd::Value& value) {
    const std::string* text = value.text();
    return text ? *text : std::string();
}

fnd::Value NULLToNumber(const fnd::Value& value) { return value.isNull() ? fnd::Value::absent() : value; }
