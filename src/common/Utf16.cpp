/*
 * Converts between encodings through ICU strings. Lengths are passed explicitly, so U+0000 inside
 * a text does not end it; a character above U+FFFF takes two units.
 */
#include "common/Utf16.h"

#include <unicode/unistr.h>

namespace common {

std::u16string toUtf16(std::string_view utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

std::string toUtf8(std::u16string_view utf16) {
    icu::UnicodeString s(reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace common
