#pragma once
// Small drawing helpers over a cairo context whose units are points (the pictures are
// written at two pixels per point). Colours are the palette's hexadecimal texts.
#include <cairo.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace artwork {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

// "#8cbf3a" → the colour; alpha separately.
Rgb hex(const char* text, double alpha = 1);

// The palette the screens use (common/HexStringToColor), plus the login screen's grey.
namespace colours {
inline const char* const kThemeGreen = "#8cbf3a";
inline const char* const kHeaderGreen = "#80b825";
inline const char* const kTextHigh = "#333333";
inline const char* const kTextCenter = "#666666";
inline const char* const kTextLow = "#999999";
inline const char* const kLine = "#dfe0de";
inline const char* const kLowGray = "#e3e3e3";
inline const char* const kBackground = "#f8f8f8";
inline const char* const kWeekGreen = "#d3e7b5";
inline const char* const kLoginGrey = "#ededed";  // 237/255, the login view's grey
inline const char* const kWhite = "#ffffff";
inline const char* const kThemeBlue = "#58b3dd";
inline const char* const kThemeYellow = "#ffc927";
inline const char* const kAccentOrange = "#f5a623";
}  // namespace colours

void setColour(cairo_t* cr, Rgb c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A rectangle with only some corners rounded.
void roundedRectCorners(cairo_t* cr, double x, double y, double w, double h, double radius, bool topLeft, bool topRight,
                        bool bottomRight, bool bottomLeft);
void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double radius = 0);
void circle(cairo_t* cr, double cx, double cy, double r);
void fillCircle(cairo_t* cr, double cx, double cy, double r, Rgb c);
void strokeCircle(cairo_t* cr, double cx, double cy, double r, double width, Rgb c);
void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c,
                cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND);
// Strokes the current path with round ends and corners.
void strokeRound(cairo_t* cr, Rgb c, double width);
// A line through the points with round ends and corners (marks, arrows, ticks).
void strokePolyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, double width, Rgb c);
// The avatar before a student's own picture: a white figure on light green, `side` points square.
void avatarSilhouette(cairo_t* cr, double side);
// One line of text centred on (cx, cy), in the screens' CJK font.
void centredText(cairo_t* cr, const std::string& utf8, double size, bool bold, double cx, double cy, Rgb c);

}  // namespace artwork
