#pragma once
// Writes a generated record as the compact JSON object kept in the cache tables: one
// member per declared field, under the field's own name ("Id_", not "Id"), absent values
// as null. The member names and the escaping are a stored format.
#include <string>

class SoapRecord;

class JSONAutoSerializer {
public:
    static JSONAutoSerializer& sharedSerializer();

    std::string serializeObject(const SoapRecord& record) const;
};
