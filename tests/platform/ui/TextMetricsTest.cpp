// The text-metrics model that views and the renderer share.
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace {

using namespace ui;

TEST(TextMetricsTest, WidthsByCharacterClass) {
    Font f = Font::systemFont(10);
    struct Case {
        const char* text;
        double width;
    } cases[] = {
        {"", 0}, {"a", 5}, {"A", 6.5}, {"1", 5.5}, {" ", 2.8}, {".", 3.3}, {"中", 10}, {"。", 10}, {"é", 6}, {"ab中", 20},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextMetrics::widthOf(c.text, f), c.width) << c.text;
    EXPECT_DOUBLE_EQ(TextMetrics::widthOf("中", Font::boldSystemFont(10)), 10.5);
    EXPECT_DOUBLE_EQ(TextMetrics::widthOf("中", Font::named("Helvetica-Bold", 10)), 10.5);
    EXPECT_EQ(TextMetrics::lineHeight(Font::systemFont(14)), 17);
}

TEST(TextMetricsTest, WrappingBreaksWordsAtSpacesAndCjkAnywhere) {
    Font f = Font::systemFont(10);
    EXPECT_EQ(TextMetrics::lines("aaaa bbbb", f, 30), (std::vector<std::string>{"aaaa", "bbbb"}));
    EXPECT_EQ(TextMetrics::lines("中文字符测试", f, 35), (std::vector<std::string>{"中文字", "符测试"}));
    EXPECT_EQ(TextMetrics::lines("aaaaaaaaaa", f, 20), (std::vector<std::string>{"aaaa", "aaaa", "aa"}));
    EXPECT_EQ(TextMetrics::lines("a\n\nb", f, 100), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TextMetrics::measure("中文字符测试", f, 35), (Size{30, 24}));
    EXPECT_EQ(TextMetrics::measure("中文字符测试", f, 35, 1), (Size{30, 12}));
    EXPECT_EQ(TextMetrics::sizeWithFontConstrainedToSize("中文字符测试", f, Size{35, 20}), (Size{30, 12}));
    EXPECT_EQ(TextMetrics::truncate("abcdefgh", f, 26), "abcd\u2026");
    EXPECT_EQ(TextMetrics::truncate("abcdefgh", f, 26, LineBreakMode::TruncatingHead), "\u2026efgh");
    EXPECT_EQ(TextMetrics::truncate("abc", f, 26), "abc");
}

TEST(TextMetricsTest, LabelSizesToFitItsLines) {
    Label l(Rect(0, 0, 35, 100));
    l.setFont(Font::systemFont(10));
    l.setText("中文字符测试");
    EXPECT_EQ(l.sizeThatFits(Size{35, 0}), (Size{60, 12}));  // one line by default
    l.setNumberOfLines(0);
    EXPECT_EQ(l.sizeThatFits(Size{35, 0}), (Size{30, 24}));
    EXPECT_EQ(l.displayedLines(), (std::vector<std::string>{"中文字", "符测试"}));
}

TEST(TextMetricsTest, Utf16RangesAsTheTextInputsCount) {
    EXPECT_EQ(utf16Length("a中😀"), 4u);
    EXPECT_EQ(replaceUtf16Range("a中😀b", Range{2, 2}, "x"), "a中xb");
    EXPECT_EQ(replaceUtf16Range("ab", Range{5, 3}, "c"), "abc");
    EXPECT_EQ(decodeUtf8("\xff" "a"), std::u32string(U"\uFFFDa"));
    // A backspace takes both units of a character beyond the basic plane.
    EXPECT_EQ(lastCharacterRange("a中😀"), (Range{2, 2}));
    EXPECT_EQ(lastCharacterRange("a中"), (Range{1, 1}));
    EXPECT_EQ(lastCharacterRange(""), (Range{0, 0}));
}

}  // namespace
