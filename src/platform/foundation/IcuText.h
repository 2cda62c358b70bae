#pragma once
// Between the UTF-8 text the library hands around and ICU's strings, for the files that
// call ICU.
#include <unicode/unistr.h>

#include <string>

namespace fnd::detail {

inline icu::UnicodeString u(const std::string& s) { return icu::UnicodeString::fromUTF8(s); }

inline std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace fnd::detail
