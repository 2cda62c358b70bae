#include "store/StoreStatement.h"

#include <chrono>

#include "platform/foundation/DateFormatter.h"
#include "store/table/StoreTable.h"

namespace {

constexpr const char* kSendTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The common case, exactly "dddd-dd-dd dd:dd:dd" with every field in range, read without
// ICU; nullopt sends anything else to the full parser.
std::optional<std::int64_t> plainSendTimeSeconds(const std::string& t) {
    static constexpr char kShape[] = "0000-00-00 00:00:00";
    if (t.size() != sizeof(kShape) - 1) return std::nullopt;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (kShape[i] == '0' ? !digit : t[i] != kShape[i]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Before 1900 the calendar's own rules (the Julian switch) are left to ICU.
    if (year < 1900 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > days) return std::nullopt;
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

}  // namespace

std::optional<std::int64_t> sendTimeSeconds(const std::string& text) {
    if (auto seconds = plainSendTimeSeconds(text)) return seconds;
    // One parser per thread: a formatter serialises its callers.
    thread_local const fnd::DateFormatter parser(kSendTimeFormat, "en_US_POSIX", "UTC");
    const auto time = parser.parse(text);
    if (!time) return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(time->time_since_epoch()).count();
}
