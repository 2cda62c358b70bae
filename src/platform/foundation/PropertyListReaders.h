#pragma once
// The two readers behind fnd::parsePropertyList, and what they share. Each answers the value,
// or nullopt and why (the words that follow the file's name in a line).
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd::plist {

std::optional<Value> readXml(std::string_view bytes, std::string& why);
std::optional<Value> readBinary(std::string_view bytes, std::string& why);

// Property-list dates count from 2001-01-01 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::string tooDeep();
std::string tooManyObjects();
std::string tooManyBytes();
std::string notAPropertyList(std::string_view reason);

// A character XML 1.0 can hold. The XML reader gives no other; the binary one refuses the
// others, so that what either reads is written as XML that reads back the same.
constexpr bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace fnd::plist
