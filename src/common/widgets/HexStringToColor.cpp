/*
 * Turns hexadecimal colour texts into opaque colours and defines the palette on top of that
 * reader. A text is trimmed, upper-cased and stripped of its prefixes, and its six remaining units
 * are then read as three pairs scaled to 0..1. The functions share no state, and the named colours
 * parse their literal again at each call, except the white and grey backgrounds.
 */
#include "common/widgets/HexStringToColor.h"

#include <unicode/uchar.h>

#include "common/Utf16.h"

namespace {

constexpr const char* kThemeGreen = "#8cbf3a";

// Components are computed in single precision, as the palette's readers expect.
double component(float numerator) { return static_cast<double>(numerator / 255.0f); }

// A pair read as hex from its first unit up to the first unit that is no hex digit.
unsigned readPair(char16_t a, char16_t b) {
    // "1G" gives 1, not 16, and "G1" gives 0, because the loop stops at the first unit that is no
    // digit.
    unsigned value = 0;
    for (char16_t c : {a, b}) {
        unsigned digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    return value;
}

bool isSpace(char16_t c) { return u_isUWhiteSpace(c); }

}  // namespace

ui::Color hexStringToColor(const std::string& text) {
    std::u16string s = common::toUtf16(text);
    size_t begin = 0, end = s.size();
    while (begin < end && isSpace(s[begin])) ++begin;
    while (end > begin && isSpace(s[end - 1])) --end;
    s = s.substr(begin, end - begin);
    // Only a to z are changed, so "0x" also matches the prefix test below and readPair needs just
    // the upper-case range.
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // The length is tested before the prefixes go, so "#8CB" ends here as black.
    if (s.size() <= 5) return ui::Color::black();
    // The order matters: "0X#8CBF3A" loses both prefixes, while "#0X8CBF3A" keeps its "0X", is
    // eight units long and gives black.
    if (s.starts_with(u"0X")) s.erase(0, 2);
    if (s.starts_with(u"#")) s.erase(0, 1);
    if (s.size() != 6) return ui::Color::black();
    // "#8cbf3a" gives the pairs 140, 191 and 58, so red is 140/255, about 0.549.
    return ui::Color{component(static_cast<float>(readPair(s[0], s[1]))),
                     component(static_cast<float>(readPair(s[2], s[3]))),
                     component(static_cast<float>(readPair(s[4], s[5]))), 1.0};
}

ui::Color pelxThemeColor() { return hexStringToColor(kThemeGreen); }
ui::Color pelxThemeGreenColor() { return hexStringToColor(kThemeGreen); }
ui::Color pelxThemeBlueColor() { return hexStringToColor("#58b3dd"); }
ui::Color pelxThemeYellowColor() { return hexStringToColor("#ffc927"); }
ui::Color pelxNaviColor() { return hexStringToColor("#FFFFFF"); }
ui::Color pelxTextHighColor() { return hexStringToColor("#333333"); }
ui::Color pelxTextCenterColor() { return hexStringToColor("#666666"); }
ui::Color pelxTextLowColor() { return hexStringToColor("#999999"); }
ui::Color pelxThemeBackgroundColor() { return hexStringToColor("#f8f8f8"); }
ui::Color pelxThemeLineColor() { return hexStringToColor("#dfe0de"); }
ui::Color pelxZhouCiBackgroundColor() { return hexStringToColor("#d3e7b5"); }
ui::Color pelxXinXiCenterColor() { return hexStringToColor("#f9f8f6"); }
ui::Color pelxSettingHeaderGreenColor() { return hexStringToColor("#80b825"); }
ui::Color pelxLowGrayColor() { return hexStringToColor("#E3E3E3"); }
ui::Color pelxBackgroundColor() { return ui::Color::white(); }
ui::Color pelxThemeGrayBackgroundColor() {
    const double grey = component(245.0f);
    return ui::Color{grey, grey, grey, 1.0};
}
