#pragma once
// What the chat screens ask of the application delegate: whether the network and the
// chat stream are up. Without an application delegate neither is.
#include <cstdint>
#include <optional>
#include <string>

namespace chatscreens {

bool isNetConnected();
bool isXmppConnected();
// The facade's user id (0 without one).
std::int64_t userId();
// "yyyyMMddHHmmss" of now, read as a number; and the two texts of now.
double timeNumberNow();
std::string timeOrderTextNow();  // "yyyyMMddHHmmss"
std::string sendTimeNow();       // "yyyy-MM-dd HH:mm:ss"
// A text's leading decimal digits as a number (none: 0), as ids are read throughout.
std::int64_t leadingInteger(const std::optional<std::string>& text);

}  // namespace chatscreens
