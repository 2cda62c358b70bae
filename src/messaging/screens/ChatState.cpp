/*
 * Asks the session or the clock afresh at each call and keeps nothing, so a logout shows at the
 * next one; the fourteen digits of now fit a double exactly.
 */
#include "messaging/screens/ChatState.h"

#include <cmath>
#include <cstdlib>

#include "common/DateFormate.h"
#include "messaging/XMPPSession.h"

namespace chatscreens {

std::optional<ChatUser> user() { return XMPPSession::currentUser(); }

std::int64_t userId() {
    const auto student = user();
    return student ? student->umcid : 0;
}

std::string timeOrderTextNow() { return DateFormate::GetCurrentTime("yyyyMMddHHmmss"); }
double timeNumberNow() { return std::strtod(timeOrderTextNow().c_str(), nullptr); }
std::string sendTimeNow() { return DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"); }

}  // namespace chatscreens
