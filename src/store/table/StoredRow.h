#pragma once
// A row the cache tables keep as one JSON text (`JSONAutoSerializer`): its name and its
// fields in order, each under its own name with the type its console line names ("NSString",
// "NSNumber", a nested record's name). The names are a stored format.
#include <span>
#include <string_view>

struct StoredRowField {
    std::string_view name;
    std::string_view type;
};

struct StoredRowLayout {
    std::string_view name;
    std::span<const StoredRowField> fields;
};
