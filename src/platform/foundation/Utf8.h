#pragma once
// UTF-8 text: whether bytes are text, and how the console shows words.
#include <string>
#include <string_view>

namespace fnd {

// Well-formed UTF-8, without overlong forms, surrogates or code points past U+10FFFF.
bool isWellFormedUtf8(std::string_view bytes);

// "[N characters]" (N code points; a cut character's trailing bytes count for nothing):
// what the console shows of words a person wrote.
std::string charactersMark(std::string_view text);

}  // namespace fnd
