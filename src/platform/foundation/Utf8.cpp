#include "platform/foundation/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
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

std::string shownInLog(std::string_view text, std::size_t bound) {
    if (text.empty()) return "(none)";
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    // Each character read shows as one byte at least: the bound is passed before this.
    constexpr std::size_t kMaxRead = INT32_MAX;
    const std::size_t read = bound < kMaxRead / 4 - 2 ? 4 * (bound + 2) : kMaxRead;
    const auto length = static_cast<std::int32_t>(std::min(text.size(), read));
    std::string out;
    out.reserve(std::min(text.size(), bound));
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        bool shown = c >= 0;
        if (shown) {
            const auto kind = static_cast<UCharCategory>(u_charType(c));
            shown = kind != U_CONTROL_CHAR && kind != U_FORMAT_CHAR && kind != U_LINE_SEPARATOR &&
                    kind != U_PARAGRAPH_SEPARATOR;
        }
        const std::string_view piece = shown ? text.substr(start, i - start) : std::string_view("?");
        if (out.size() + piece.size() > bound) return out + "...";
        out += piece;
    }
    return out;
}

}  // namespace fnd
