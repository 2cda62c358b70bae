#pragma once
// Stateless date helpers: points in time to texts, texts to points in time, and one date
// layout to another. Unless a zone is named, the device's locale and time zone are used.
// Text positions count UTF-16 units (cuts go through StringBuilder).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

class DateFormate {
public:
    // The current moment written with the pattern ("yyyyMMddHHmmss", "yyyy-MM-dd 00:00:00").
    static std::string GetCurrentTime(const std::string& pattern);

    static bool IsAM(std::uint64_t hour);             // hour below 12
    static std::int32_t GetHH12(std::uint64_t hour);  // above 12: minus 12; 0 and 12 stay

    static std::string GetString_ddMMMyyyy(fnd::WallTime t);  // 05-Mar-2015
    static std::string GetString_ddMMyyyy(fnd::WallTime t);   // 05.03.2015
    static std::string GetString_hhmmAMPM(fnd::WallTime t);   // 1:05 PM
    static std::string GetString(fnd::WallTime t);            // 05-Mar-2015 1:05 PM
    static std::string GetString_yyyymmdd(fnd::WallTime t);   // 2015-03-05 13:05
    static std::string GetHourAndMinute(fnd::WallTime t);     // 9:5 (no padding)

    static std::int32_t GetDay(fnd::WallTime t);
    static std::int32_t GetMonth(fnd::WallTime t);
    static std::int32_t GetYear(fnd::WallTime t);
    static std::int32_t GetHour(fnd::WallTime t);
    static std::int32_t GetMinute(fnd::WallTime t);
    static std::int32_t GetSecond(fnd::WallTime t);

    // The current moment as "EEEE','MMMM dd" in the device's language; the argument is ignored.
    static std::string GetWeedDay(const fnd::Value& ignored = {});

    // "yyyy-MM-dd HH:mm:ss" read as UTC.
    static std::optional<fnd::WallTime> NSStringDateToNSDate(const std::string& text);
    // dd.MM.yyyy HH:mm read in the device's zone.
    static std::optional<fnd::WallTime> ChangeStrToDate(const std::string& text);
    // "May 12,2015" to the start of that day in the device's zone.
    static std::optional<fnd::WallTime> GetDateByString(const std::string& text);

    static std::string ChangeTimeFormat(const std::string& text);           // yyyy-MM-dd.. -> dd.MM.yy
    static std::string ChangeTimeFormatWithMonth(const std::string& text);  // yyyy-MM-dd.. -> May 12,2015
    static std::string ChangeTimeFormat2(const std::string& text);          // dd.MM.yyyy HH:mm -> yyyy-MM-dd HH:mm:00
    // dd.MM.yyyy HH:mm -> "heute" or its date, a space, the locale's short time.
    static std::string ChangeTimeFormat3(const std::string& text);
    // "yyyy-MM-dd HH:mm:ss" read in the zone, moved by the zone's current offset, written in GMT.
    static std::optional<std::string> BuildStringTimeByZoneTimeZone(const std::string& text, const std::string& zone);
};
