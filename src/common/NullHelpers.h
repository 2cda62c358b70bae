#pragma once
// Null-to-empty helpers for values from the JSON reader and store rows. The null marker
// and an absent value are different: only NULLOfString turns an absent value into "".
#include <string>

#include "platform/foundation/Value.h"

// The empty text for the null marker; every other value, an absent one included, unchanged.
fnd::Value NULLToString(const fnd::Value& value);
// The text when the value is a text of at least one unit; "" for everything else.
std::string NULLOfString(const fnd::Value& value);
// Absent for the null marker; every other value unchanged.
fnd::Value NULLToNumber(const fnd::Value& value);
