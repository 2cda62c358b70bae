#pragma once
// What the chat screens read of the session and the clock: the student the chat works for
// and the texts of now.
#include <cstdint>
#include <optional>
#include <string>

#include "facade/ChatUser.h"

namespace chatscreens {

// The student the chat session was handed (none before a login or after the logout).
std::optional<ChatUser> user();
// Their user id (0 without one).
std::int64_t userId();
// "yyyyMMddHHmmss" of now, read as a number; and the two texts of now.
double timeNumberNow();
std::string timeOrderTextNow();  // "yyyyMMddHHmmss"
std::string sendTimeNow();       // "yyyy-MM-dd HH:mm:ss"

}  // namespace chatscreens
