#pragma once
// JSON through nlohmann-json into fnd::Value. JSON null becomes Value::null().
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

// Nullopt (and *error set) on malformed input; never throws.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr);

// Compact JSON. Absent map members are left out; an absent top level writes "null".
// Bytes are written as Base64 text.
std::string toJson(const Value& value, bool pretty = false);

}  // namespace fnd
