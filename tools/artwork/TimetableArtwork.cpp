// The pictures of the timetable screens: the kind icons of the today list, its disclosure
// mark and empty-list drawing, the course detail's chat button and row icons, and the small
// row's line and the progress panel's button.
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

constexpr double kHair = 0.5;
constexpr double kHalfHair = kHair / 2;
const char* const kBlue = "#58b3dd";
const char* const kOrange = "#f5a623";

// ---- the today list's kind icons (40 points): a round badge with one character, as the
// notification rows beside them have

Picture badge(const char* name, const char* colour, const char* character) {
    return Picture{name, 40, 40, [colour, character](cairo_t* cr) {
                       fillCircle(cr, 20, 20, 19, hex(colour));
                       centredText(cr, character, 19, true, 20, 20, hex(kWhite));
                   }};
}

// The disclosure mark at the right of a course row.
void chevron(cairo_t* cr, double x, double y, double w, double h, const char* colour) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x, y + h);
    strokeRound(cr, hex(colour), 1.6);
}

// Nothing today or tomorrow (160 by 120): a calendar page with a crescent, and the words.
void emptyDays(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    roundedRect(cr, 52, 26, 56, 52, 5);
    setColour(cr, grey);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRectCorners(cr, 52, 26, 56, 13, 5, true, true, false, false);
    cairo_fill(cr);
    for (double x : {65.0, 95.0}) strokeLine(cr, x, 20, x, 31, 3, grey);
    // A moon: the night before a free day.
    fillCircle(cr, 80, 58, 11, grey);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    fillCircle(cr, 86, 53, 10, grey);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    centredText(cr, "今明两天暂无安排", 14, false, 80, 104, grey);
}

// ---- the course detail

// The chat buttons (300 by 45): a light box with the way in at its right end.
void chatButton(cairo_t* cr) {
    roundedRect(cr, kHalfHair, kHalfHair, 300 - kHair, 45 - kHair, 6);
    setColour(cr, hex(kBackground));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair * 2);
    cairo_stroke(cr);
    chevron(cr, 282, 16, 6, 13, kTextLow);
}

// Row icons (21 by 25, theme green): a book, a teacher, a clock.
void bookIcon(cairo_t* cr) {
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 2.5, 4, 16, 18, g, 2);
    fillRect(cr, 5, 4, 1.5, 18, hex(kWhite));
    for (double y : {9.0, 13.0}) strokeLine(cr, 9, y, 15.5, y, 1.3, hex(kWhite));
}

void teacherIcon(cairo_t* cr) {
    const Rgb g = hex(kThemeGreen);
    fillCircle(cr, 10.5, 8.5, 4.5, g);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10.5, 22.5, 8.5, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
}

void clockIcon(cairo_t* cr) {
    const Rgb g = hex(kThemeGreen);
    strokeCircle(cr, 10.5, 12.5, 8, 2, g);
    strokeLine(cr, 10.5, 12.5, 10.5, 7.5, 1.8, g);
    strokeLine(cr, 10.5, 12.5, 14, 14.5, 1.8, g);
}

}  // namespace

std::vector<Picture> timetablePictures() {
    return {
        // The today list: a course, a course tomorrow, an exam.
        badge("benzhoukechen4", kThemeGreen, "课"),
        badge("mingri7", kBlue, "明"),
        badge("kaoshi7", kOrange, "考"),
        {"schedule_arrow", 8, 14, [](cairo_t* cr) { chevron(cr, 1.5, 1.5, 5, 11, kTextLow); }},
        {"night_timeline", 160, 120, emptyDays},
        // The course detail.
        {"kechengxiangqing1", 300, 45, chatButton},
        {"kechengxiangqing2", 21, 25, bookIcon},
        {"kechengxiangqing3", 21, 25, teacherIcon},
        {"kechengxiangqing4", 21, 25, clockIcon},
        // The small timetable row's line (stretched down the row) and the progress panel's
        // closing button.
        {"benzhoukechen3", 4, 44, [](cairo_t* cr) { fillRect(cr, 0, 0, 4, 44, hex(kWeekGreen)); }},
        {"ok", 96, 34,
         [](cairo_t* cr) {
             fillRect(cr, 0, 0, 96, 34, hex(kThemeGreen), 6);
             centredText(cr, "确定", 16, true, 48, 17, hex(kWhite));
         }},
    };
}

}  // namespace artwork
