/*
 * Checks the parsing of six-digit hex colours and the fixed palette. Text that does not have the
 * accepted form gives black, and does not report an error.
 */
#include <gtest/gtest.h>

#include "common/widgets/HexStringToColor.h"

namespace {

// The division is done in float and then widened. Dividing in double would give a slightly
// different component for values such as 0x8c.
ui::Color rgbFloat(int r, int g, int b) {
    return ui::Color{static_cast<double>(r / 255.0f), static_cast<double>(g / 255.0f), static_cast<double>(b / 255.0f),
                     1.0};
}

}  // namespace

// Surrounding white space is dropped, then an optional 0x or 0X, then an optional #, in that
// order. Digits may be of either case.
TEST(HexStringToColor, AcceptedForms) {
    const ui::Color green = rgbFloat(0x8c, 0xbf, 0x3a);
    for (const char* text : {"#8cbf3a", " #8cbf3a\n", "0x8CBF3A", "8cbf3a", "0X#8cbf3a", "\t#8CBF3A  "})
        EXPECT_EQ(hexStringToColor(text), green) << text;
}

// Exactly six characters must remain after the prefixes. "#0X8cbf3a" fails because the # comes
// first and leaves eight.
TEST(HexStringToColor, EverythingElseIsBlack) {
    for (const char* text : {"#FFF", "#8cbf3a7", "", "     ", "#0X8cbf3a", "#8cbf", "8cbf3a3a"})
        EXPECT_EQ(hexStringToColor(text), ui::Color::black()) << text;
}

// Each pair is read by itself: "8Z" gives 8, "ZZ" gives 0 and "fG" gives 15, without turning the
// whole colour black.
TEST(HexStringToColor, PairStopsAtFirstNonHexDigit) {
    EXPECT_EQ(hexStringToColor("#8Z0000"), rgbFloat(8, 0, 0));
    EXPECT_EQ(hexStringToColor("#00ZZ00"), rgbFloat(0, 0, 0));
    EXPECT_EQ(hexStringToColor("#0000fG"), rgbFloat(0, 0, 15));
}

TEST(HexStringToColor, Palette) {
    struct Entry {
        ui::Color (*colour)();
        ui::Color expected;
    } palette[] = {
        {pelxThemeColor, rgbFloat(0x8c, 0xbf, 0x3a)},
        {pelxThemeGreenColor, rgbFloat(0x8c, 0xbf, 0x3a)},
        {pelxThemeBlueColor, rgbFloat(0x58, 0xb3, 0xdd)},
        {pelxThemeYellowColor, rgbFloat(0xff, 0xc9, 0x27)},
        {pelxNaviColor, rgbFloat(255, 255, 255)},
        {pelxTextHighColor, rgbFloat(0x33, 0x33, 0x33)},
        {pelxTextCenterColor, rgbFloat(0x66, 0x66, 0x66)},
        {pelxTextLowColor, rgbFloat(0x99, 0x99, 0x99)},
        {pelxThemeBackgroundColor, rgbFloat(0xf8, 0xf8, 0xf8)},
        {pelxThemeLineColor, rgbFloat(0xdf, 0xe0, 0xde)},
        {pelxZhouCiBackgroundColor, rgbFloat(0xd3, 0xe7, 0xb5)},
        {pelxXinXiCenterColor, rgbFloat(0xf9, 0xf8, 0xf6)},
        {pelxSettingHeaderGreenColor, rgbFloat(0x80, 0xb8, 0x25)},
        {pelxLowGrayColor, rgbFloat(0xe3, 0xe3, 0xe3)},
        {pelxBackgroundColor, ui::Color{1, 1, 1, 1}},
        {pelxThemeGrayBackgroundColor, rgbFloat(245, 245, 245)},
    };
    for (const Entry& e : palette) EXPECT_EQ(e.colour(), e.expected);
    // 245 / 255 is about 0.9607843, which ties the palette to a written number as well as to the
    // helper above.
    EXPECT_FLOAT_EQ(static_cast<float>(pelxThemeGrayBackgroundColor().red), 0.9607843f);
}
