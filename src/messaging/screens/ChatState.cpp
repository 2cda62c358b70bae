#include "messaging/screens/ChatState.h"

#include <cmath>
#include <cstdlib>

#include "common/DateFormate.h"
#include "facade/PELXWebServiceHelper.h"

namespace chatscreens {

std::int64_t userId() {
    return PELXWebServiceHelper::getSingletonInstance()->umcid().value_or(0);
}

std::string timeOrderTextNow() { return DateFormate::GetCurrentTime("yyyyMMddHHmmss"); }
double timeNumberNow() { return std::strtod(timeOrderTextNow().c_str(), nullptr); }
std::string sendTimeNow() { return DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"); }

}  // namespace chatscreens
