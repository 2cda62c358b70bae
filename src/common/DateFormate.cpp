/*
 * Turns moments into display strings, and date strings into moments or other layouts. Most
 * formatting of a given moment takes its parts and fills a printf pattern, while parsing goes
 * through fnd::DateFormatter and gives nullopt for text that can't be read. The ChangeTimeFormat
 * family cuts characters at fixed positions, so its input must already have the expected layout;
 * ChangeStrToDate and ChangeTimeFormat3 parse what ChangeTimeFormat2 rearranges. No state is kept
 * between calls, but results that involve the present moment depend on fnd::Clock.
 */
#include "common/DateFormate.h"

#include <unicode/timezone.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "common/StringBuilder.h"
#include "platform/foundation/DateFormatter.h"

namespace {

constexpr const char* kStampPattern = "yyyy-MM-dd HH:mm:ss";
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Used in both directions, number to name in ChangeTimeFormatWithMonth and name to number in
// GetDateByString, so a changed spelling alters what is accepted as well as what is shown.
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // snprintf cuts a longer result to 127 characters and still terminates it.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// The end index is included: cut(5, 6) yields two characters, which ChangeTimeFormatWithMonth
// checks for.
std::string cut(int start, int end, const std::string& text) {
    return StringBuilder::buildStringByStartIndexEndIndexFromString(start, end, text);
}

fnd::DateParts parts(fnd::WallTime t) { return fnd::dateParts(t); }

}  // namespace

std::string DateFormate::GetCurrentTime(const std::string& pattern) {
    return fnd::DateFormatter(pattern).format(fnd::Clock::current().now());
}

bool DateFormate::IsAM(std::uint64_t hour) { return hour < 12; }

// Hours up to 12 pass unchanged, 0 included; 15 gives 3.
std::int32_t DateFormate::GetHH12(std::uint64_t hour) {
    return static_cast<std::int32_t>(hour > 12 ? hour - 12 : hour);
}

std::string DateFormate::GetString_ddMMMyyyy(fnd::WallTime t) {
    const fnd::DateParts p = parts(t);
    // The range check keeps month - 1 inside the table; otherwise the name stays empty.
    const char* month = p.month >= 1 && p.month <= 12 ? kShortMonths[p.month - 1] : "";
    return format("%02i-%s-%04i", p.day, month, p.year);
}

std::string DateFormate::GetString_ddMMyyyy(fnd::WallTime t) {
    const fnd::DateParts p = parts(t);
    return format("%02i.%02i.%04i", p.day, p.month, p.year);
}

std::string DateFormate::GetString_hhmmAMPM(fnd::WallTime t) {
    const fnd::DateParts p = parts(t);
    const auto hour = static_cast<std::uint64_t>(p.hour);
    return format("%i:%02i %s", GetHH12(hour), p.minute, IsAM(hour) ? "AM" : "PM");
}

// 14:30 on 5 March 2024 gives "05-Mar-2024 2:30 PM".
std::string DateFormate::GetString(fnd::WallTime t) { return GetString_ddMMMyyyy(t) + " " + GetString_hhmmAMPM(t); }

std::string DateFormate::GetString_yyyymmdd(fnd::WallTime t) {
    const fnd::DateParts p = parts(t);
    return format("%04i-%02i-%02i %02i:%02i", p.year, p.month, p.day, p.hour, p.minute);
}

std::string DateFormate::GetHourAndMinute(fnd::WallTime t) {
    const fnd::DateParts p = parts(t);
    return format("%d:%d", p.hour, p.minute);
}

std::int32_t DateFormate::GetDay(fnd::WallTime t) { return parts(t).day; }
std::int32_t DateFormate::GetMonth(fnd::WallTime t) { return parts(t).month; }
std::int32_t DateFormate::GetYear(fnd::WallTime t) { return parts(t).year; }
std::int32_t DateFormate::GetHour(fnd::WallTime t) { return parts(t).hour; }
std::int32_t DateFormate::GetMinute(fnd::WallTime t) { return parts(t).minute; }
std::int32_t DateFormate::GetSecond(fnd::WallTime t) { return parts(t).second; }

std::string DateFormate::GetWeedDay(const fnd::Value&) { return GetCurrentTime("EEEE','MMMM dd"); }

// The text is read as UTC, whereas ChangeStrToDate leaves the zone to the formatter's default.
std::optional<fnd::WallTime> DateFormate::NSStringDateToNSDate(const std::string& text) {
    return fnd::DateFormatter(kStampPattern, "zh_CN", "UTC").parse(text);
}

std::optional<fnd::WallTime> DateFormate::ChangeStrToDate(const std::string& text) {
    return fnd::DateFormatter(kStampPattern).parse(ChangeTimeFormat2(text));
}

// Takes "March 5,2024": the space splits off the month, the comma splits day from year, and
// "2024-03-5" is parsed.
std::optional<fnd::WallTime> DateFormate::GetDateByString(const std::string& text) {
    const std::vector<std::string> words = fnd::split(text, " ");
    if (words.size() < 2) return std::nullopt;
    const std::vector<std::string> dayYear = fnd::split(words[1], ",");
    if (dayYear.size() < 2) return std::nullopt;
    std::string month;
    // The name must match exactly, case included. Index 2 becomes "03" and index 9 becomes "10";
    // no match leaves month empty.
    for (int i = 0; i < 12; ++i)
        if (words[0] == kLongMonths[i]) month = format(i < 9 ? "0%d" : "%d", i + 1);
    if (month.empty()) return std::nullopt;
    return fnd::DateFormatter("yyyy-MM-dd").parse(dayYear[1] + "-" + month + "-" + dayYear[0]);
}

// "2024-03-05" becomes "05.03.24".
std::string DateFormate::ChangeTimeFormat(const std::string& text) {
    return cut(8, 9, text) + "." + cut(5, 6, text) + "." + cut(2, 3, text);
}

std::string DateFormate::ChangeTimeFormatWithMonth(const std::string& text) {
    const std::string number = cut(5, 6, text);
    int month = 0;
    // Checking the digits first means odd text leaves month at 0, and so an empty name, instead of
    // a wrong table index.
    if (number.size() == 2 && number[0] >= '0' && number[0] <= '9' && number[1] >= '0' && number[1] <= '9')
        month = (number[0] - '0') * 10 + (number[1] - '0');
    const std::string name = month >= 1 && month <= 12 ? kLongMonths[month - 1] : "";
    return name + " " + cut(8, 9, text) + "," + cut(0, 3, text);
}

// "05.03.2024 14:30" becomes "2024-03-05 14:30:00", the layout of kStampPattern; the seconds are
// always zero.
std::string DateFormate::ChangeTimeFormat2(const std::string& text) {
    return cut(6, 9, text) + "-" + cut(3, 4, text) + "-" + cut(0, 1, text) + " " + cut(11, 15, text) + ":00";
}

std::string DateFormate::ChangeTimeFormat3(const std::string& text) {
    const std::optional<fnd::WallTime> t = fnd::DateFormatter(kStampPattern).parse(ChangeTimeFormat2(text));
    // Text that doesn't parse leaves the time empty, and the result is then the date and a space.
    const std::string time = t ? fnd::DateFormatter::formatStyled(*t, false, true) : std::string();
    const std::string date = cut(0, 9, text);
    // Today is recognised by comparing text, so the input's date must be written as dd.MM.yyyy.
    const std::string head = date == GetCurrentTime("dd.MM.yyyy") ? "heute" : date;
    return head + " " + time;
}

// Gives nullopt when the offset lookup or the parse fails. ICU answers an unknown zone name with a
// zone at GMT, not with null.
std::optional<std::string> DateFormate::BuildStringTimeByZoneTimeZone(const std::string& text,
                                                                      const std::string& zone) {
    // The offset is the zone's offset now, not at the text's date.
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    const double nowMs = fnd::secondsSince1970(fnd::Clock::current().now()) * 1000.0;
    // The false tells ICU that nowMs is UTC, not local time.
    tz->getOffset(nowMs, false, raw, dst, status);
    if (U_FAILURE(status)) return std::nullopt;
    const std::optional<fnd::WallTime> t = fnd::DateFormatter(kStampPattern, "zh_CN", zone).parse(text);
    if (!t) return std::nullopt;
    // raw is the standard offset and dst the daylight saving on top, both in milliseconds. The sum
    // is added here, so the formatter below uses GMT to add no further shift.
    const fnd::WallTime moved = *t + std::chrono::milliseconds(std::int64_t(raw) + dst);
    return fnd::DateFormatter(kStampPattern, "zh_CN", "GMT").format(moved);
}
