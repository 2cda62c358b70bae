#pragma once
// What the chat screens read of the session and the clock: the student's id and the
// texts of now.
#include <cstdint>
#include <string>

namespace chatscreens {

// The facade's user id (0 without one).
std::int64_t userId();
// "yyyyMMddHHmmss" of now, read as a number; and the two texts of now.
double timeNumberNow();
std::string timeOrderTextNow();  // "yyyyMMddHHmmss"
std::string sendTimeNow();       // "yyyy-MM-dd HH:mm:ss"

}  // namespace chatscreens
