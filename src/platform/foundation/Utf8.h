#pragma once
// UTF-8 text: whether bytes are text, and how the console shows words.
#include <cstddef>
#include <string>
#include <string_view>

namespace fnd {

// Well-formed UTF-8, without overlong forms, surrogates or code points past U+10FFFF.
bool isWellFormedUtf8(std::string_view bytes);

// Appends the code point's UTF-8 bytes (the caller knows it is one: a surrogate or a value
// past U+10FFFF is written as its bits say).
void appendUtf8(std::string& out, char32_t c);

// "[N characters]" (N code points; a cut character's trailing bytes count for nothing):
// what the console shows of words a person wrote.
std::string charactersMark(std::string_view text);

// What a log line shows of a text from outside (an address, a type, a server's error
// text): at most `bound` bytes of it, cut between two characters ("..." after a cut), and
// "(none)" for an empty one. It stays on its line and reads in the order it is written:
// line and paragraph breaks, other control characters, format and direction controls and
// bytes that are no UTF-8 each show as "?".
// Printable ASCII and the common Chinese characters take no look-up: a line of them costs
// a copy.
std::string shownInLog(std::string_view text, std::size_t bound = 80);

// The same for a text whose lines are its form (a document): its line feeds stay (a
// carriage return before one goes with it); every other break and control shows as "?". An
// empty text shows as nothing.
std::string linesShownInLog(std::string_view text, std::size_t bound);

namespace detail {
// shownInLog with every character looked up: what the quick pass must agree with.
std::string shownInLogLookingUpEach(std::string_view text, std::size_t bound);
}  // namespace detail

}  // namespace fnd
