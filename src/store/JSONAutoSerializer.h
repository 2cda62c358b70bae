#pragma once
// Writes a row kept in the cache tables as its compact JSON object: one member per field of
// its stored form (store/table/StoredRow.h), in order, under the field's own name ("Id_",
// not "Id"), absent values as null. The member names and the escaping are a stored format.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/FunctionRef.h"
#include "store/table/StoredRow.h"

class JSONAutoSerializer {
public:
    // A field's value: none (null), a text or a number.
    using FieldValue = std::variant<std::monostate, std::string_view, double>;

    static JSONAutoSerializer& sharedSerializer();

    // The rows of one answer, in order, row r's field f being valueOf(r, f): the fields'
    // console lines once for the answer, whose rows share their form (not again for each of
    // thousands of rows), then one line with the number of rows.
    std::vector<std::string> serializeRows(const StoredRowLayout& layout, std::size_t count,
                                           FunctionRef<FieldValue(std::size_t row, std::size_t field)> valueOf) const;
};
