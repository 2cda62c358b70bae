/*
 * Checks the small text helpers: clearing, splitting, cutting and hashing strings, treating null
 * and absent values, and URL and hex encoding. Most cases pin edge behaviour that callers can come
 * to rely on, such as which trailing piece is dropped or which index is inclusive. Positions and
 * enumeration count UTF-16 units, while hashing and URL escapes work on UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include "common/NullHelpers.h"
#include "common/StringBuilder.h"
#include "common/TextAdditions.h"
#include "platform/foundation/Log.h"

using fnd::Value;

// Spaces are removed inside the text as well as at its ends, but a tab stays. Line breaks go
// whether they are \r, \n or both, and addEnter appends one even if the text already ends with
// one.
TEST(StringBuilder, SpacesAndLineBreaks) {
    EXPECT_EQ(StringBuilder::clearSpace(" a b\tc "), "ab\tc");
    EXPECT_EQ(StringBuilder::clearEnter("a\r\nb\rc\n"), "abc");
    EXPECT_EQ(StringBuilder::addEnter("a"), "a\r\n");
    EXPECT_EQ(StringBuilder::addEnter("a\r\n"), "a\r\n\r\n");
}

TEST(StringBuilder, SplitSpaceReturnsOnlyPiecesClosedByThreeSpaces) {
    using L = std::vector<std::string>;
    // The "f" has no three spaces after it, so it is left out. Single and double spaces stay
    // inside a piece.
    EXPECT_EQ(StringBuilder::buildStringBySplitSpace("ab c   de   f"), (L{"ab c", "de"}));
    // The two leading spaces are dropped, and so is the fourth space before "z".
    EXPECT_EQ(StringBuilder::buildStringBySplitSpace("  x  y    z   "), (L{"x  y", "z"}));
    EXPECT_EQ(StringBuilder::buildStringBySplitSpace("张三   李四"), (L{"张三"}));
    EXPECT_EQ(StringBuilder::buildStringBySplitSpace(""), L{});
    EXPECT_EQ(StringBuilder::buildStringBySplitSpace("no run  here"), L{});
}

TEST(StringBuilder, ReplaceAndGroupByWord) {
    // The search text is taken literally: the dot does not match the x in "axb". An empty search
    // text leaves the input unchanged.
    EXPECT_EQ(StringBuilder::buildStringByReplaceToFromString("a.b", "-", "a.b a.b axb"), "- - axb");
    EXPECT_EQ(StringBuilder::buildStringByReplaceToFromString("", "-", "abc"), "abc");
    const std::vector<std::string> names{"张三", "李四", "张", "ab", "李张"};
    // Only the first character of the word counts, and the index says where it must stand in each
    // name. With index 1 the same character finds "李张".
    EXPECT_EQ(StringBuilder::buildStringIntoGroupByWordIndexFrom("张x", 0, names),
              (std::vector<std::string>{"张三", "张"}));
    EXPECT_EQ(StringBuilder::buildStringIntoGroupByWordIndexFrom("张", 1, names), (std::vector<std::string>{"李张"}));
    EXPECT_TRUE(StringBuilder::buildStringIntoGroupByWordIndexFrom("", 0, names).empty());
}

// With both positions given the end is included, so 2..3 of "2015-05" is "15". A start of -1 takes
// that many units from the front, so 4 gives "2015", and an end of -1 runs to the end of the text.
// An end past the text is clamped, and a start after the end gives nothing.
TEST(StringBuilder, CutByPositionsCountsUtf16Units) {
    struct Case {
        int start, end;
        std::string text, expected;
    } cases[] = {
        {2, 3, "2015-05", "15"},  {-1, 4, "2015-05", "2015"}, {5, -1, "2015-05", "05"},
        {-1, -1, "2015-05", ""},  {1, 2, "张三李四", "三李"}, {0, 1, "😀a", "😀"},
        {5, 20, "2015-05", "05"}, {4, 2, "2015-05", ""},      {-1, 0, "abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringBuilder::buildStringByStartIndexEndIndexFromString(c.start, c.end, c.text), c.expected)
            << c.start << ".." << c.end << " of " << c.text;
}

TEST(StringBuilder, Md5MatchesRfc1321Vectors) {
    // The published MD5 test suite, including the empty string and an 80-byte text that needs more
    // than one 64-byte block.
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors) EXPECT_EQ(StringBuilder::md5(input), digest) << input;
    // The text's UTF-8 bytes, up to the first U+0000.
    EXPECT_EQ(StringBuilder::md5(std::string("abc\0def", 7)), StringBuilder::md5("abc"));
}

// Null becomes an empty string or an absent value, depending on the helper, and absent stays
// absent in both conversions.
TEST(NullHelpers, NullAndAbsentStayApart) {
    const Value absent, null = Value::null(), empty(""), text("x"), number(7);
    EXPECT_EQ(NULLToString(null), Value(""));
    EXPECT_TRUE(NULLToString(absent).isAbsent());
    EXPECT_EQ(NULLToString(number), number);
    EXPECT_EQ(NULLToString(text), text);

    EXPECT_EQ(NULLOfString(text), "x");
    // Only a real string yields its text: a number or a list holding a string gives the empty
    // string and is not converted.
    for (const Value& v : {absent, null, empty, number, Value(true), Value(fnd::ValueList{Value("x")})})
        EXPECT_EQ(NULLOfString(v), "") << v.debugString();

    EXPECT_TRUE(NULLToNumber(null).isAbsent());
    EXPECT_TRUE(NULLToNumber(absent).isAbsent());
    EXPECT_EQ(NULLToNumber(number), number);
    EXPECT_EQ(NULLToNumber(text), text);
}

TEST(TextAdditions, HexBytes) {
    EXPECT_EQ(stringWithHexBytes({0x0A, 0xFF}), "0aff");
    EXPECT_EQ(stringWithHexBytes({}), "");
    EXPECT_EQ(stringWithHexBytes({0x00, 0x10, 0xab}), "0010ab");
}

TEST(TextAdditions, UrlEncodingKeepsSpaceAndPlus) {
    EXPECT_EQ(URLEncodedString("a b+c/d"), "a b+c%2Fd");
    // Decoding turns a plus into a space although encoding leaves it alone, so text with a plus
    // does not survive the round trip. The sample below has none.
    EXPECT_EQ(URLDecodedString("a b+c%2Fd"), "a b c/d");
    EXPECT_EQ(URLEncodedString("-._~!*'();:@&$,/?#[]=%\n"),
              "-._~%21%2A%27%28%29%3B%3A%40%26%24%2C%2F%3F%23%5B%5D%3D%25%0A");
    EXPECT_EQ(URLEncodedString("<a>张"), "%3Ca%3E%E5%BC%A0");
    EXPECT_EQ(URLDecodedString("%3Ca%3E%e5%bc%a0"), "<a>张");
    const std::string round = "<msg id=\"1\">张三 & co</msg>";
    EXPECT_EQ(URLDecodedString(URLEncodedString(round)), round);
}

TEST(TextAdditions, UrlDecodingRefusesBadEscapes) {
    // The escapes are incomplete, not hexadecimal, or decode to bytes that are not UTF-8: "%E5%BC"
    // lacks its third byte.
    for (const char* bad : {"%", "%4", "%zz", "a%G1", "%E5%BC", "%FF"})
        EXPECT_EQ(URLDecodedString(bad), std::nullopt) << bad;
}

TEST(TextAdditions, EnumerateWalksUnitsLogsThemAndStops) {
    fnd::LogCapture log;
    std::u16string seen;
    // The emoji arrives as two surrogate units, which appending one by one puts together again.
    enumerateCharaterUsingBlock("a张😀b", [&](char16_t unit, bool& stop) {
        seen += unit;
        if (unit == u'b') stop = true;
    });
    EXPECT_EQ(seen, u"a张😀b");
    EXPECT_TRUE(log.contains("letter1:a"));
    EXPECT_TRUE(log.contains("letter1:张"));

    // A new walk starts with its flag cleared, and a stop ends it at once.
    int calls = 0;
    // The flag was left true by the walk above. One call for three letters shows that the stop
    // takes effect before the second.
    enumerateCharaterUsingBlock("xyz", [&](char16_t, bool& stop) {
        ++calls;
        stop = true;
    });
    EXPECT_EQ(calls, 1);

    // A fresh capture holds no lines from the earlier walks, so it shows that an empty text
    // neither logs nor calls the block.
    fnd::LogCapture quiet;
    enumerateCharaterUsingBlock("", [&](char16_t, bool&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(quiet.lines().empty());
}
