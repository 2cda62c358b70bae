#pragma once
// Writes a generated record as the compact JSON object kept in the cache tables: one
// member per declared field, under the field's own name ("Id_", not "Id"), absent values
// as null. The member names and the escaping are a stored format.
#include <memory>
#include <string>
#include <vector>

class SoapRecord;

class JSONAutoSerializer {
public:
    static JSONAutoSerializer& sharedSerializer();

    // One record; a console line per field first (its name and declared type).
    std::string serializeObject(const SoapRecord& record) const;

    // The rows of one answer, in order, a missing row left out: the fields' console lines
    // once for the answer, whose rows share their type (not again for each of thousands of
    // rows), then one line with the number of rows.
    template <class Row>
    std::vector<std::string> serializeRows(const std::vector<std::shared_ptr<Row>>& rows) const {
        std::vector<const SoapRecord*> records;
        records.reserve(rows.size());
        for (const auto& row : rows)
            if (row) records.push_back(row.get());
        return serializeRecords(records);
    }
    std::vector<std::string> serializeRecords(const std::vector<const SoapRecord*>& records) const;
};
