/*
 * Checks how dates are written, read and rewritten as text, with the time and zone held fixed by a
 * manual clock. The cases fall into writing from a wall time, parsing to an optional time, and
 * rewriting one layout into another. Results that depend on "now" or on the device's zone take
 * both from the fixture's clock. Text in the wrong layout is expected to give no value.
 */
#include <gtest/gtest.h>

#include "common/DateFormate.h"
#include "platform/foundation/DateFormatter.h"

namespace {

// A local wall-clock time in the device's zone.
fnd::WallTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // The defaults give midnight, so a call with only a date equals what a parser without a time
    // of day should return.
    fnd::DateParts p;
    p.year = y, p.month = mo, p.day = d, p.hour = h, p.minute = mi, p.second = s;
    return fnd::fromDateParts(p);
}

class DateFormateTest : public ::testing::Test {
protected:
    // As a member the clock is made anew for each test, so advancing it or changing its zone in
    // one test does not reach the next.
    fnd::ScopedManualClock clock;  // 2026-03-02 08:00:00, Asia/Shanghai
};

}  // namespace

// Only hours above 12 are reduced, so 23:09 becomes 11:09 PM while midnight stays hour 0 and noon
// stays 12. Minutes are padded to two digits, hours are not.
TEST_F(DateFormateTest, TwelveHourClock) {
    struct Case {
        int hour, minute;
        const char* expected;
    } cases[] = {
        {0, 5, "0:05 AM"}, {11, 59, "11:59 AM"}, {12, 30, "12:30 PM"}, {13, 0, "1:00 PM"}, {23, 9, "11:09 PM"}};
    for (const Case& c : cases)
        EXPECT_EQ(DateFormate::GetString_hhmmAMPM(local(2015, 3, 5, c.hour, c.minute)), c.expected);
    EXPECT_EQ(DateFormate::GetHH12(0), 0);
    EXPECT_EQ(DateFormate::GetHH12(12), 12);
    EXPECT_EQ(DateFormate::GetHH12(13), 1);
    EXPECT_TRUE(DateFormate::IsAM(11));
    EXPECT_FALSE(DateFormate::IsAM(12));
}

TEST_F(DateFormateTest, WritingFields) {
    const fnd::WallTime t = local(2015, 3, 5, 9, 5, 7);
    EXPECT_EQ(DateFormate::GetString_ddMMMyyyy(t), "05-Mar-2015");
    EXPECT_EQ(DateFormate::GetString_ddMMyyyy(t), "05.03.2015");
    EXPECT_EQ(DateFormate::GetString_ddMMyyyy(local(2015, 11, 12)), "12.11.2015");
    EXPECT_EQ(DateFormate::GetString(t), "05-Mar-2015 9:05 AM");
    EXPECT_EQ(DateFormate::GetString_yyyymmdd(t), "2015-03-05 09:05");
    // Neither field is padded here, unlike in the layouts above, so 09:05 becomes "9:5".
    EXPECT_EQ(DateFormate::GetHourAndMinute(t), "9:5");
    EXPECT_EQ(DateFormate::GetYear(t), 2015);
    EXPECT_EQ(DateFormate::GetMonth(t), 3);
    EXPECT_EQ(DateFormate::GetDay(t), 5);
    EXPECT_EQ(DateFormate::GetHour(t), 9);
    EXPECT_EQ(DateFormate::GetMinute(t), 5);
    EXPECT_EQ(DateFormate::GetSecond(t), 7);
}

TEST_F(DateFormateTest, CurrentTimeIsDeviceLocal) {
    EXPECT_EQ(DateFormate::GetCurrentTime("yyyyMMddHHmmss"), "20260302080000");
    // The zeros are not pattern letters and pass through as they stand, which yields the start of
    // the current day.
    EXPECT_EQ(DateFormate::GetCurrentTime("yyyy-MM-dd 00:00:00"), "2026-03-02 00:00:00");
    // 17 hours and 61 seconds after 08:00:00 is 01:01:01 on the next day. In UTC the same instant
    // is eight hours earlier, 17:01:01 on March 2.
    clock->advance(3600 * 17 + 61);
    EXPECT_EQ(DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"), "2026-03-03 01:01:01");
    clock->setTimeZone("UTC");
    EXPECT_EQ(DateFormate::GetCurrentTime("yyyyMMddHHmmss"), "20260302170101");
}

// The expected text is formatted from the clock's own time, so passing any value, or null, must
// still give the current day.
TEST_F(DateFormateTest, WeekdayIgnoresItsArgument) {
    const std::string text = DateFormate::GetWeedDay();
    EXPECT_EQ(text, fnd::DateFormatter("EEEE','MMMM dd").format(clock->now()));
    EXPECT_EQ(DateFormate::GetWeedDay(fnd::Value("anything")), text);
    EXPECT_EQ(DateFormate::GetWeedDay(fnd::Value::null()), text);
}

TEST_F(DateFormateTest, UtcReadingAndDeviceReadingDifferByTheOffset) {
    const auto utc = DateFormate::NSStringDateToNSDate("2015-05-12 10:30:00");
    const auto device = DateFormate::ChangeStrToDate("12.05.2015 10:30");
    ASSERT_TRUE(utc && device);
    // 10:30 read as UTC is 18:30 in Shanghai, so it lies eight hours after 10:30 read in the
    // device's zone.
    EXPECT_EQ(*utc - *device, std::chrono::hours(8));
    EXPECT_EQ(*device, local(2015, 5, 12, 10, 30));
    // Each parser needs its whole layout: here the time of day is missing, and in the next case
    // the separators differ as well.
    EXPECT_EQ(DateFormate::NSStringDateToNSDate("2015-05-12"), std::nullopt);
    EXPECT_EQ(DateFormate::ChangeStrToDate("12/05/2015"), std::nullopt);
}

TEST_F(DateFormateTest, LayoutRewrites) {
    EXPECT_EQ(DateFormate::ChangeTimeFormat("2015-05-12 10:30:00"), "12.05.15");
    EXPECT_EQ(DateFormate::ChangeTimeFormatWithMonth("2015-05-12 10:30:00"), "May 12,2015");
    // A date without a time is enough for this layout, and no space follows the comma.
    // GetDateByString reads the same form back.
    EXPECT_EQ(DateFormate::ChangeTimeFormatWithMonth("2015-12-01"), "December 01,2015");
    EXPECT_EQ(DateFormate::ChangeTimeFormat2("12.05.2015 10:30"), "2015-05-12 10:30:00");
}

TEST_F(DateFormateTest, MonthNameDateRoundTrip) {
    EXPECT_EQ(DateFormate::GetDateByString(DateFormate::ChangeTimeFormatWithMonth("2015-05-12")), local(2015, 5, 12));
    EXPECT_EQ(DateFormate::GetDateByString("October 03,2014"), local(2014, 10, 3));
    // Month names must be English with their capital letter, and the day and year are both
    // required.
    for (const char* bad : {"may 12,2015", "Mai 12,2015", "May", "May 12", ""})
        EXPECT_EQ(DateFormate::GetDateByString(bad), std::nullopt) << bad;
}

TEST_F(DateFormateTest, TodayIsWrittenHeute) {
    const std::string shortTime = fnd::DateFormatter::formatStyled(local(2026, 3, 2, 10, 30), false, true);
    // The expected time comes from the formatter, so this guards against comparing with a text
    // that holds no hour at all.
    ASSERT_NE(shortTime.find("10"), std::string::npos) << shortTime;
    // The date equals the clock's day, so the word replaces it. One day earlier the date is kept.
    EXPECT_EQ(DateFormate::ChangeTimeFormat3("02.03.2026 10:30"), "heute " + shortTime);
    EXPECT_EQ(DateFormate::ChangeTimeFormat3("01.03.2026 10:30"), "01.03.2026 " + shortTime);
}

TEST_F(DateFormateTest, ZoneShiftUsesTodaysOffset) {
    // Without summer time the text comes back unchanged.
    EXPECT_EQ(DateFormate::BuildStringTimeByZoneTimeZone("2015-07-01 12:00:00", "Asia/Shanghai"),
              "2015-07-01 12:00:00");
    // Berlin is at +01:00 now (March 2); a July text is read at +02:00 and moved by +01:00.
    EXPECT_EQ(DateFormate::BuildStringTimeByZoneTimeZone("2015-07-01 12:00:00", "Europe/Berlin"),
              "2015-07-01 11:00:00");
    // A January text is read at +01:00 and moved by the same +01:00, so nothing changes.
    EXPECT_EQ(DateFormate::BuildStringTimeByZoneTimeZone("2015-01-01 12:00:00", "Europe/Berlin"),
              "2015-01-01 12:00:00");
    EXPECT_EQ(DateFormate::BuildStringTimeByZoneTimeZone("2015-07-01", "Europe/Berlin"), std::nullopt);
}
