#pragma once
// The news records as the cache tables keep them: each one's stored form, the service's row
// with the record's members in their columns and null in every other field, as one JSON text
// (JSONAutoSerializer). Read back with newsRecordFromStored (store/records/NewsRecords.h).
#include <string>
#include <vector>

#include "store/JSONAutoSerializer.h"
#include "store/records/NewsRecords.h"

// The texts of one answer's records, in order (one console line for the answer's fields,
// one with its number of rows).
template <class Record>
std::vector<std::string> cachedTexts(const std::vector<Record>& records) {
    const StoredRowLayout& layout = Record::layout();
    // Which of the record's columns fills each field of its stored form, found once.
    static const std::vector<const NewsColumn<Record>*> byField = [&layout] {
        std::vector<const NewsColumn<Record>*> columns(layout.fields.size(), nullptr);
        for (const NewsColumn<Record>& column : Record::columns())
            for (std::size_t f = 0; f < layout.fields.size(); ++f)
                if (layout.fields[f].name == column.key) columns[f] = &column;
        return columns;
    }();
    return JSONAutoSerializer::sharedSerializer().serializeRows(
        layout, records.size(), [&](std::size_t r, std::size_t f) -> JSONAutoSerializer::FieldValue {
            const NewsColumn<Record>* column = byField[f];
            if (!column) return {};
            const Record& record = records[r];
            if (column->number) {
                if (const auto& n = record.*(column->number)) return *n;
                return {};
            }
            if (const auto& text = record.*(column->text)) return std::string_view(*text);
            return {};
        });
}
