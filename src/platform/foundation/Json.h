#pragma once
// JSON through nlohmann-json into fnd::Value. JSON null becomes Value::null().
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

// How the escape of a lone UTF-16 surrogate ("\ud800", a high one followed by anything but a
// low one's escape) reads: the document is refused (our own files and settings), or the
// escape is U+FFFD (what a server sends, which may cut a pair in half).
enum class LoneSurrogates { Refuse, Replace };

// Nullopt (and *error set) on malformed input; never throws.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr,
                               LoneSurrogates surrogates = LoneSurrogates::Refuse);

// Compact JSON. Absent map members are left out; an absent top level writes "null".
// Bytes are written as Base64 text.
std::string toJson(const Value& value, bool pretty = false);

}  // namespace fnd
