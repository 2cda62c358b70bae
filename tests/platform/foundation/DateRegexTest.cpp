/*
 * Checks date formatting and parsing, regular expressions and wildcard matching against fixed
 * inputs with known answers. The date tests start from one known instant, fix the zone by argument
 * or through a manual clock, and mostly go both ways between text and time. Parsing yields an
 * optional, so each test asserts that it holds a value before dereferencing it. The regex and
 * wildcard tests pin down where a pattern must cover the whole text and where a part is enough.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Predicate.h"
#include "platform/foundation/Regex.h"

using namespace fnd;

TEST(DateFormatter, FormatsAndParsesInShanghaiAndUtc) {
    const WallTime t = ManualClock::defaultStart();  // 2026-03-02 00:00:00 UTC
    struct Case {
        const char* zone;
        const char* text;
    } cases[] = {
        {"Asia/Shanghai", "2026-03-02 08:00:00"}, {"UTC", "2026-03-02 00:00:00"}, {"GMT", "2026-03-02 00:00:00"}};
    for (const auto& c : cases) {
        // The zone alone decides the text: midnight UTC reads 08:00 in Shanghai, eight hours
        // ahead, and parsing in the same zone must undo that shift.
        DateFormatter f("yyyy-MM-dd HH:mm:ss", "zh_CN", c.zone);
        EXPECT_EQ(f.format(t), c.text) << c.zone;
        auto back = f.parse(c.text);
        ASSERT_TRUE(back) << c.zone;
        EXPECT_EQ(*back, t) << c.zone;
        EXPECT_FALSE(f.parse(std::string(c.text) + "x")) << "trailing text";
        EXPECT_FALSE(f.parse("2026-13-02 08:00:00")) << "month 13";
    }
}

TEST(DateFormatter, WeekdayNamesAndTheDeviceZone) {
    ScopedManualClock clock;  // device zone Asia/Shanghai
    EXPECT_EQ(DateFormatter("EEEE", "zh_CN").format(clock->now()), "星期一");
    EXPECT_EQ(DateFormatter("EEEE", "en_US_POSIX").format(clock->now()), "Monday");
    DateFormatter device("HH:mm");
    EXPECT_EQ(device.format(clock->now()), "08:00");
    // The formatter built above named no zone, so it must look up the device zone at each call;
    // one that kept the zone from its construction would still print 08:00.
    clock->setTimeZone("UTC");
    EXPECT_EQ(device.format(clock->now()), "00:00");
    // The device zone is UTC by now, so hour 8 shows that the zone passed in wins over it.
    const DateParts p = dateParts(clock->now(), "Asia/Shanghai");
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 2);
    EXPECT_EQ(p.hour, 8);
    // Monday is 2, counting from Sunday as 1.
    EXPECT_EQ(p.weekday, 2);
    EXPECT_EQ(fromDateParts(p, "Asia/Shanghai"), clock->now());
}

TEST(Regex, MatchesIsWholeString) {
    EXPECT_TRUE(regexMatches("[0-9]{11}", "13800138000"));
    EXPECT_FALSE(regexMatches("[0-9]{11}", "138001380001"));
    EXPECT_FALSE(regexMatches("[0-9]{11}", "x13800138000"));
    EXPECT_TRUE(Regex("[0-9]+").find("ab12"));
    EXPECT_TRUE(Regex("abc", true).matches("ABC"));
    EXPECT_EQ(Regex("\\s+").replaceAll("a  b\tc", " "), "a b c");
    EXPECT_THROW(Regex("("), std::invalid_argument);
    // The same broken pattern that makes the constructor throw is simply no match here.
    EXPECT_FALSE(regexMatches("(", "("));
    EXPECT_TRUE(regexMatches("[\\u4e00-\\u9fa5]+", "校园"));
}

TEST(DateFormatter, ParseIsStrictAndTakesMissingFieldsFromTheYear2000) {
    const DateFormatter full("yyyy-MM-dd HH:mm:ss", "zh_CN", "Asia/Shanghai");
    const auto t = DateFormatter("HH:mm", "zh_CN", "Asia/Shanghai").parse("08:30");
    ASSERT_TRUE(t);
    EXPECT_EQ(full.format(*t), "2000-01-01 08:30:00");
    // In turn: a day February lacks, an hour past 23, a missing time, empty text and a trailing
    // space.
    for (const char* bad : {"2026-02-30 08:00:00", "2026-03-02 24:00:01", "2026-03-02", "", "2026-03-02 08:00:00 "})
        EXPECT_FALSE(full.parse(bad)) << bad;
}

TEST(DateFormatter, FarDatesAreHeldToTheClocksEnds) {
    const DateFormatter utc("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
    // Both ends lie 9,200,000,000 seconds from 1970, one on each side; a date beyond them parses
    // to the nearer end instead of failing or wrapping round.
    struct Case {
        const char* text;
        const char* held;
    } cases[] = {
        {"9999-12-31 23:59:59", "2261-07-15 11:33:20"},
        {"123456-01-01 00:00:00", "2261-07-15 11:33:20"},  // ICU reads longer years too
        {"0001-01-01 00:00:00", "1678-06-18 12:26:40"},
    };
    for (const auto& c : cases) {
        const auto t = utc.parse(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(utc.format(*t), c.held) << c.text;
    }
    EXPECT_EQ(fromSecondsSince1970(1e300), fromSecondsSince1970(kWallTimeLimitSeconds));
    EXPECT_EQ(fromSecondsSince1970(-1e300), fromSecondsSince1970(-kWallTimeLimitSeconds));
    // NaN is neither above nor below a limit, so it has a result of its own: the default WallTime.
    EXPECT_EQ(fromSecondsSince1970(std::nan("")), WallTime{});
}

TEST(Predicate, LikeMatchesTheWholeTextWithStarAndQuestionMark) {
    struct Case {
        const char* text;
        const char* pattern;
        bool caseless, plain;  // with [cd], and without
    };
    // A question mark takes exactly one character: "l?si" fits "lisi", but "z?s" fits neither "zs"
    // nor "zhangs". A star may take none, so "**" matches empty text.
    const Case cases[] = {
        {"zs ZHANGSAN 张三", "*zs*", true, true},
        {"zs ZHANGSAN 张三", "*ZS*", true, false},
        {"zs ZHANGSAN 张三", "*zhang*", true, false},
        {"zs ZHANGSAN 张三", "*张*", true, true},
        {"zs ZHANGSAN 张三", "*z?s*", false, false},
        {"ls LISI 李四", "*l?si*", true, false},
        {"ls LISI 李四", "ls*", true, true},
        {"ls LISI 李四", "LISI", false, false},  // the whole text, not a part
        {"Émile", "*emile*", true, false},       // without regard to diacritics
        {"it's", "*'*", true, true},             // quotes and backslashes are plain characters
        {"a\\b", "*\\*", true, true},
        {"abc", "*\\*", false, false},
        {"", "**", true, true},
        {"abc", "a*c*", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::likeMatches(c.text, c.pattern, {.caseInsensitive = true, .diacriticInsensitive = true}),
                  c.caseless)
            << c.text << " like " << c.pattern;
        EXPECT_EQ(fnd::likeMatches(c.text, c.pattern), c.plain) << c.text << " like " << c.pattern;
    }
}
