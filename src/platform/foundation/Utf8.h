#pragma once
// Whether bytes are text: well-formed UTF-8, without overlong forms, surrogates or code
// points past U+10FFFF.
#include <string_view>

namespace fnd {

bool isWellFormedUtf8(std::string_view bytes);

}  // namespace fnd
