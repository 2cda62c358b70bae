#pragma once
// Helpers on bytes and texts: hexadecimal bytes, percent-encoding, a unit-by-unit walk.
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// Two lower-case hex digits per byte, no separators ("" for no bytes).
std::string stringWithHexBytes(const fnd::Bytes& bytes);

// Keeps ASCII letters and digits, "-", ".", "_", "~", "+" and " "; every other UTF-8 byte
// becomes "%XX" (upper-case hex).
std::string URLEncodedString(const std::string& text);
// Decodes "%XX" escapes, then turns every "+" into a space; nothing when an escape has bad
// digits or the bytes are not UTF-8.
std::optional<std::string> URLDecodedString(const std::string& text);

// Calls back with each UTF-16 unit of the text in order, logging each one first as
// "letter1:<unit>"; the callback sets its flag to stop the walk. The flag belongs to one walk.
void enumerateCharaterUsingBlock(const std::string& text, const std::function<void(char16_t unit, bool& stop)>& block);
