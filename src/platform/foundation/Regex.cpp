/*
 * Wraps ICU's regular expressions behind std::string. Construction compiles the pattern once and
 * throws if ICU rejects it; each later call converts its text to an ICU string and runs a fresh
 * matcher over it. ICU errors during matching are not thrown: they come back as false or as the
 * unchanged text.
 */
#include "platform/foundation/Regex.h"

#include "platform/foundation/IcuText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace fnd {

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

using detail::u;
using detail::utf8;

Regex::Regex(const std::string& pattern, bool caseInsensitive) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    impl_->pattern.reset(
        icu::RegexPattern::compile(u(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, pe, status));
    if (U_FAILURE(status) || !impl_->pattern)
        throw std::invalid_argument("bad regular expression \"" + pattern + "\": " + u_errorName(status));
}

Regex::~Regex() = default;

// A matcher per call: the compiled pattern is shared, matchers are not thread-safe.
bool Regex::matches(const std::string& text) const {
    UErrorCode status = U_ZERO_ERROR;
    // Must be a named local that outlives the matcher, since ICU's matcher refers to this string
    // instead of copying it.
    const icu::UnicodeString s = u(text);
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(s, status));
    if (U_FAILURE(status)) return false;
    const bool r = m->matches(status);
    return U_SUCCESS(status) && r;
}

bool Regex::find(const std::string& text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString s = u(text);
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(s, status));
    if (U_FAILURE(status)) return false;
    // One search from the start suffices: pattern "b" is found in "abc", though matches() gives
    // false there.
    const bool r = m->find(status);
    return U_SUCCESS(status) && r;
}

std::string Regex::replaceAll(const std::string& text, const std::string& replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString s = u(text);
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(s, status));
    if (U_FAILURE(status)) return text;
    // ICU expands group references in the replacement: "(a)(b)" with "$2$1" turns "ab" into "ba".
    // A literal dollar sign or backslash needs a backslash before it.
    const icu::UnicodeString r = m->replaceAll(u(replacement), status);
    if (U_FAILURE(status)) return text;
    return utf8(r);
}

bool regexMatches(const std::string& pattern, const std::string& text) {
    try {
        // Compiles the pattern on every call, so repeated tests are cheaper with one kept Regex.
        return Regex(pattern).matches(text);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace fnd
