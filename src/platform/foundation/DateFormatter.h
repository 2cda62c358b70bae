#pragma once
// Dates through ICU SimpleDateFormat, with the same pattern language as the phone.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"

namespace fnd {

class DateFormatter {
public:
    // zone: "" for the device zone (Clock::current().timeZone()), or "UTC", "GMT", an IANA id.
    // locale: ICU locale id ("zh_CN", "en_US_POSIX"); default is the device locale "zh_CN".
    explicit DateFormatter(std::string pattern, std::string locale = "zh_CN", std::string zone = "");
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    void setPattern(std::string pattern);
    void setLocale(std::string locale);
    void setTimeZone(std::string zone);
    const std::string& pattern() const;

    std::string format(WallTime t) const;
    // Strict whole-text parse (ICU's non-lenient rules: "dd" and "mm" want two digits);
    // nullopt when the text does not match the pattern. Fields the pattern lacks are taken
    // from 2000-01-01 00:00:00 in the formatter's zone.
    std::optional<WallTime> parse(const std::string& text) const;

    // Short date and time styles of the locale (for "last updated" lines).
    static std::string formatStyled(WallTime t, bool shortDate, bool shortTime, std::string locale = "zh_CN",
                                    std::string zone = "");

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Calendar fields in a zone ("" = device zone).
struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int weekday = 0;  // 1 = Sunday ... 7 = Saturday
};
DateParts dateParts(WallTime t, const std::string& zone = "");
WallTime fromDateParts(const DateParts& p, const std::string& zone = "");

}  // namespace fnd
