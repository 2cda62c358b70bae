#pragma once
// SHA-256 of bytes, as 64 lower-case hexadecimal digits (names cache files after keys).
#include <string>
#include <string_view>

namespace net {

std::string sha256Hex(std::string_view bytes);

}  // namespace net
