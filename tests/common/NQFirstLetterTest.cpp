/*
 * Checks how Chinese text is turned into pinyin initials, full pinyin and section titles, and then
 * checks the tables behind them. Initials are looked up by Unicode code point, while full pinyin
 * goes through the text's GB18030 bytes and a row-and-cell code. The table tests verify order,
 * range and coverage, which hand edits to the tables must preserve.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/NQFirstLetter.h"
#include "common/NQFirstLetterTables.h"

// Letters of neighbouring Chinese characters join into one item, while each other character is an
// item of its own after a space. ASCII letters stay and the rest becomes #, so "张三 abc" gives "zs
// # a b c". A Chinese letter follows a # without a space, as in "#h".
TEST(NQFirstLetter, FirstLetters) {
    const std::pair<std::string, std::string> cases[] = {
        {"张三", "zs"},
        {"张三abc", "zs a b c"},
        {"张三 abc", "zs # a b c"},
        {"Anna", "A n n a"},
        {"1号", "#h"},
        {"王小明", "wxm"},
        {"Zoe", "Z o e"},
        {"", ""},
        {"曾单解仇区朴查", "zsxqopz"},  // surname readings
        {"䷿龦", "# #"},                // U+4DFF and U+9FA6, just outside the table
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NQFirstLetter::firstLetters(text), expected) << text;
    EXPECT_EQ(NQFirstLetter::firstLetterUsingSeperateChineseString(" ", "张三abc"), "zs a b c");
}

// The result ends at the first separator: "zs # a b c" is cut to "zs".
TEST(NQFirstLetter, FirstLetterIsTheFirstItem) {
    EXPECT_EQ(NQFirstLetter::firstLetter("张三 abc"), "zs");
    EXPECT_EQ(NQFirstLetter::firstLetter("Anna"), "A");
    EXPECT_EQ(NQFirstLetter::firstLetter(""), "");
}

// Double-byte codes are looked up as syllables, and single bytes are kept, with 0x60 and above
// lowered by 0x20, so "a" becomes "A". Codes without a syllable add nothing, which can leave an
// empty string.
TEST(NQFirstLetter, PinyinWalksGb18030Bytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"张三", "ZHANGSAN"},
        {"张三abc", "ZHANGSANABC"},
        {"李 Anna", "LI ANNA"},
        {"1号", "1HAO"},
        {"a`{|}~", "A@[\\]^"},       // bytes 0x60..0x7F are lowered by 0x20
        {"王小明", "WANGXIAOMING"},  // level-1 runs
        {"亍兀", "CHUWU"},           // level-2 codes
        {"😀", "96"},                 // a four-byte character leaves its two digit bytes
        {"丂", "@"},                 // GBK 0x81 0x40: the lead is skipped, 0x40 kept
        {"仭张", ""},                // GBK 0x81 0xA1: 0xA1 pairs with the next lead (a symbol code)
        {"，", ""},                  // a GB2312 symbol row
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString(text), expected) << text;
    // Empty and absent text both give no value, which is different from the empty string returned
    // for text without readings.
    EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString(std::string()), std::nullopt);
    EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString(std::nullopt), std::nullopt);
}

// The title is the first character's initial as a capital. Digits, empty text and characters
// outside the table all go under #.
TEST(NQFirstLetter, SortSectionTitle) {
    const std::pair<std::string, char> cases[] = {
        {"张三", 'Z'}, {"anna", 'A'}, {"Bob", 'B'}, {"1abc", '#'}, {"", '#'}, {"䷿", '#'}, {"龦", '#'}, {"阿", 'A'},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NQFirstLetter::sortSectionTitle(text), expected) << text;
}

TEST(NQFirstLetterTables, FirstLetterTable) {
    // One letter for each code point from U+4E00 to U+9FA5: 0x9FA5 - 0x4E00 + 1 = 20902. A missing
    // or extra letter would shift all the entries after it.
    EXPECT_EQ(std::string(nqtables::kFirstLetters).size(), 20902u);
    const std::pair<char32_t, char> telling[] = {{U'一', 'y'}, {U'丁', 'd'}, {U'三', 's'}, {U'张', 'z'},
                                                 {U'王', 'w'}, {U'阿', 'a'}, {U'龥', 'y'}};
    for (const auto& [c, letter] : telling)
        EXPECT_EQ(NQFirstLetter::firstLetterOf(c), letter) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(NQFirstLetter::firstLetterOf(0x4DFF), '\0');
    EXPECT_EQ(NQFirstLetter::firstLetterOf(0x9FA6), '\0');
    // The letters i, u and v are left out because no pinyin syllable begins with them.
    for (char c : std::string(nqtables::kFirstLetters))
        ASSERT_TRUE(std::string("abcdefghjklmnopqrstwxyz").find(c) != std::string::npos) << c;
}

TEST(NQFirstLetterTables, LevelOneRunsCoverTheAreaInSyllableOrder) {
    // One run per syllable, ascending in both code and spelling, no gaps between runs.
    std::set<std::string> syllables;
    // Codes are row * 100 + cell, so 1601 is row 16, cell 1.
    int expectedFirst = 1601;
    for (const auto& run : nqtables::kLevelOneRuns) {
        EXPECT_EQ(run.first, expectedFirst);
        EXPECT_LE(run.first, run.last);
        EXPECT_TRUE(run.first % 100 >= 1 && run.first % 100 <= 94);
        if (!syllables.empty()) {
            // The set is sorted, so its last element is the greatest spelling so far and the new
            // one must come after it.
            EXPECT_LT(*syllables.rbegin(), std::string(run.syllable));
        }
        syllables.insert(run.syllable);
        // A row ends at cell 94, so the code after 1694 is 1694 + 7 = 1701. Elsewhere the next run
        // starts one code later.
        expectedFirst = run.last % 100 == 94 ? run.last + 7 : run.last + 1;
    }
    EXPECT_EQ(syllables.size(), nqtables::kLevelOneRunCount);
    EXPECT_EQ(nqtables::kLevelOneRuns[nqtables::kLevelOneRunCount - 1].last, 5589);

    struct Telling {
        int first, last;
        const char* syllable;
    } telling[] = {{1601, 1602, "A"},     {1603, 1615, "AI"}, {1616, 1624, "AN"},  {1625, 1627, "ANG"},
                   {1690, 1712, "BAO"},   {3269, 3308, "LI"}, {4093, 4102, "SAN"}, {4584, 4593, "WANG"},
                   {5333, 5347, "ZHANG"}, {5582, 5589, "ZUO"}};
    // Both ends of a run must give its syllable and the codes just outside must not. BAO, 1690 to
    // 1712, also crosses a row end. The first run has no cell before it.
    for (const Telling& t : telling) {
        EXPECT_EQ(NQFirstLetter::syllableOfCode(t.first), t.syllable);
        EXPECT_EQ(NQFirstLetter::syllableOfCode(t.last), t.syllable);
        if (t.first > 1601) {
            EXPECT_NE(NQFirstLetter::syllableOfCode(t.first - 1), t.syllable);
        }
        EXPECT_NE(NQFirstLetter::syllableOfCode(t.last + 1), t.syllable);
    }
    // ü is written U.
    EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString("驴女略虐"), "LUNULUENUE");
    // A run's place in the code order wins over a reading that disagrees with it.
    EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString("佛否勒卜"), "FOFOULEBU");
}

TEST(NQFirstLetterTables, LevelTwoCodesAndEmptyAreas) {
    const std::pair<int, const char*> telling[] = {
        {5601, "CHU"}, {5603, "WU"}, {5604, "GAI"}, {5605, "NIAN"}, {5606, "SA"}};
    for (const auto& [code, syllable] : telling) EXPECT_EQ(NQFirstLetter::syllableOfCode(code), syllable) << code;
    std::set<std::string> syllables;
    int previous = 0;
    for (const auto& entry : nqtables::kLevelTwoCodes) {
        // Strictly ascending codes also rule out duplicates.
        EXPECT_GT(entry.code, previous);
        EXPECT_GE(entry.code, 5601);
        EXPECT_LE(entry.code, 8794);
        previous = entry.code;
        syllables.insert(entry.syllable);
    }
    EXPECT_EQ(syllables.size(), 372u);
    // Surname readings reach the level-2 codes too.
    EXPECT_EQ(NQFirstLetter::pinyinFromChiniseString("覃阚隗缪"), "QINKANWEIMIAO");
    // These codes lie before the first run, in the gap between 5589 and 5601, or after 8794, and
    // the lookup must return an empty syllable for them.
    for (int code : {101, 1594, 5590, 5594, 5600, 8795, 8801, 9494, 0})
        EXPECT_EQ(NQFirstLetter::syllableOfCode(code), "") << code;
}
