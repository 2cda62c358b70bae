#include "platform/foundation/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace fnd {

bool isWellFormedUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string charactersMark(std::string_view text) {
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return "[" + std::to_string(characters) + " characters]";
}

}  // namespace fnd
