#pragma once
// Indexes for the lookups of the message and notification tables, so a screen or an
// arriving message costs the same with years of history as with none. They add no column:
// an older file gains them when it is opened (and loses those no lookup uses any more), and
// keeps its tables as they are.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace StoreSchema {

struct IndexDefinition {
    const char* table;
    const char* name;
    const char* columns;
};
std::span<const IndexDefinition> indexes();
// The statements that bring the indexes of table in line (none for most tables): "CREATE
// INDEX IF NOT EXISTS" for each it should have, "DROP INDEX IF EXISTS" for each an older
// version made that no lookup uses any more.
std::vector<std::string> indexStatements(std::string_view table);

}  // namespace StoreSchema
