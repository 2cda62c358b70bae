#pragma once
// The two readers behind fnd::parsePropertyList, the binary writer behind
// fnd::toPropertyList, and what they share. Each reader answers the value, or nullopt and why
// (the words that follow the file's name in a line).
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd::plist {

std::optional<Value> readXml(std::string_view bytes, std::string& why);
std::optional<Value> readBinary(std::string_view bytes, std::string& why);

// The binary form of `value`, whose texts are well-formed UTF-8 (any character, a NUL too);
// null and absent members are left out, as in the XML form.
std::string writeBinary(const Value& value);

// Property-list dates count from 2001-01-01 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::string tooDeep();
std::string tooManyObjects();
std::string tooManyBytes();
std::string notAPropertyList(std::string_view reason);

// A character XML 1.0 can hold. The XML reader gives no other; a text that holds another is
// written in the binary form, which holds any.
constexpr bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace fnd::plist
