/*
 * Matches a text against a wildcard pattern by code point, after folding both with the same
 * options so that they compare directly. The matcher keeps only the last star to go back to, so it
 * needs no recursion.
 */
#include "platform/foundation/Predicate.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>

namespace fnd {

namespace {

// The text as code points, folded as the options ask.
std::u32string prepared(std::string_view utf8, LikeOptions options) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Decomposition splits "É" into "E" and a combining acute, which is dropped as a nonspacing
    // mark. If ICU fails, the text keeps its marks.
    if (options.diacriticInsensitive) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(s, status);
            if (U_SUCCESS(status)) {
                icu::UnicodeString bare;
                for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
                    const UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
                }
                s = bare;
            }
        }
    }
    if (options.caseInsensitive) s.foldCase();
    std::u32string out;
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) out.push_back(static_cast<char32_t>(s.char32At(i)));
    return out;
}

}  // namespace

bool likeMatches(std::string_view textUtf8, std::string_view patternUtf8, LikeOptions options) {
    const std::u32string text = prepared(textUtf8, options);
    const std::u32string pattern = prepared(patternUtf8, options);
    // Greedy match with a step back to the last "*" on a mismatch.
    std::size_t t = 0, p = 0, starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        // A star in the pattern is kept from matching a literal star in the text, which would use
        // it up as one character.
        if (p < pattern.size() && (pattern[p] == U'?' || (pattern[p] != U'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (starP != std::u32string::npos) {
            // The last star takes one more character and matching resumes behind it. For "abcbd"
            // and "a*bd", "b" matches but "c" fails against "d"; the star grows to "bc" and "bd"
            // then fits.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

}  // namespace fnd
