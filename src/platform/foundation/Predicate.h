#pragma once
// The LIKE operator of the phone's predicates: the whole text matches the pattern, where
// "*" stands for any run of characters and "?" for any one character; every other
// character, quotes and backslashes included, stands for itself. The [c] and [d] options
// compare without regard to case and to diacritics ("É" like "e").
#include <string_view>

namespace fnd {

struct LikeOptions {
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
};

bool likeMatches(std::string_view text, std::string_view pattern, LikeOptions options = {});

}  // namespace fnd
