/*
 * Filters a phone text down to its dialable characters, then has the platform open it.
 */
#include "screens/campus/PhoneDial.h"

#include "platform/ui/Application.h"

namespace campus {

std::string dialString(const std::string& phone) {
    std::string kept;
    // Order is kept, so "(010) 123-45" becomes "010123-45".
    for (char c : phone)
        if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == '-' || c == ',') kept += c;
    return kept;
}

bool dial(const std::string& phone) {
    const std::string number = dialString(phone);
    // A text with nothing dialable, such as "n/a", stops here before the platform is asked.
    if (number.empty()) return false;
    const std::string url = "telprompt://" + number;
    auto& app = ui::Application::sharedApplication();
    return app.canOpenURL(url) && app.openURL(url);
}

}  // namespace campus
