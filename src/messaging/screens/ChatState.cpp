#include "messaging/screens/ChatState.h"

#include <cmath>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "common/DateFormate.h"
#include "facade/PELXWebServiceHelper.h"

namespace chatscreens {

bool isNetConnected() {
    auto app = AppDelegate::sharedAppDelegate();
    return app && app->isNetConnected();
}

bool isXmppConnected() {
    auto app = AppDelegate::sharedAppDelegate();
    return app && app->isXmppConnected();
}

std::int64_t userId() {
    const auto umcid = PELXWebServiceHelper::getSingletonInstance()->umcid();
    return umcid && std::isfinite(*umcid) ? static_cast<std::int64_t>(*umcid) : 0;
}

std::string timeOrderTextNow() { return DateFormate::GetCurrentTime("yyyyMMddHHmmss"); }
double timeNumberNow() { return std::strtod(timeOrderTextNow().c_str(), nullptr); }
std::string sendTimeNow() { return DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"); }

std::int64_t leadingInteger(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::size_t i = 0;
    while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t')) ++i;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
    std::int64_t value = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) break;  // held at the largest, as the platform reads it
        value = value * 10 + ((*text)[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace chatscreens
