#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {

std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view bytes);
// Standard alphabet; white space ignored; nullopt on any other invalid character.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace fnd
