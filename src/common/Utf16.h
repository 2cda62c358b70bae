#pragma once
// UTF-8 <-> UTF-16 for the helpers whose positions count UTF-16 units.
#include <string>
#include <string_view>

namespace common {

// Ill-formed UTF-8 becomes U+FFFD; a lone surrogate in UTF-16 likewise.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace common
