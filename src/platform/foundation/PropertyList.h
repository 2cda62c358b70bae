#pragma once
// Property lists through libplist. Dictionaries become maps, arrays lists, data bytes,
// dates reals (seconds since 1970), integers, reals, booleans and strings their kinds.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

// XML or binary; nullopt (and *error) when the file is missing or unreadable, and for a list
// nested deeper than kMaxValueNesting, which is refused before anything is built.
std::optional<Value> readPropertyList(const std::string& path, std::string* error = nullptr);
std::optional<Value> parsePropertyList(const std::string& bytes, std::string* error = nullptr);

// XML property list, written to a temporary file in the same folder and renamed over the
// target, so a failed write leaves the old file whole. mode: file permissions.
bool writePropertyList(const std::string& path, const Value& value, std::string* error = nullptr, unsigned mode = 0644);
std::string toPropertyListXml(const Value& value);

}  // namespace fnd
