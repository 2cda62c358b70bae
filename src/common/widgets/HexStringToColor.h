#pragma once
// The system's colour palette and the reader of hexadecimal colour texts.
#include <string>

#include "platform/ui/Color.h"

// Trims white space at both ends and upper-cases; drops a leading "0X", then a leading "#";
// six hex digits give that opaque colour (each pair read up to its first non-hex digit),
// anything else black.
ui::Color hexStringToColor(const std::string& text);

ui::Color pelxThemeColor();                // "#8cbf3a", the same colour as the theme green
ui::Color pelxThemeGreenColor();           // "#8cbf3a"
ui::Color pelxThemeBlueColor();            // "#58b3dd"
ui::Color pelxThemeYellowColor();          // "#ffc927"
ui::Color pelxNaviColor();                 // "#FFFFFF"
ui::Color pelxTextHighColor();             // "#333333"
ui::Color pelxTextCenterColor();           // "#666666"
ui::Color pelxTextLowColor();              // "#999999"
ui::Color pelxThemeBackgroundColor();      // "#f8f8f8"
ui::Color pelxThemeLineColor();            // "#dfe0de"
ui::Color pelxZhouCiBackgroundColor();     // "#d3e7b5"
ui::Color pelxXinXiCenterColor();          // "#f9f8f6"
ui::Color pelxSettingHeaderGreenColor();   // "#80b825"
ui::Color pelxLowGrayColor();              // "#E3E3E3"
ui::Color pelxBackgroundColor();           // plain white
ui::Color pelxThemeGrayBackgroundColor();  // grey 245/255
