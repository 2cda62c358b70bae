// The pictures of the notices and news screens: kind icons, the detail's row icons, check
// marks and buttons, the page buttons of the notices tab, the news placeholders and the
// pictures of empty lists.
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
const char* const kRed = "#e8543e";
const char* const kPurple = "#9b7ad8";

// ---- kind icons (40 points): a round badge with the kind's first character

Picture kindIcon(const char* name, const char* colour, const char* character) {
    return Picture{name, 40, 40, [colour, character](cairo_t* cr) {
                       fillCircle(cr, 20, 20, 19, hex(colour));
                       centredText(cr, character, 19, true, 20, 20, hex(kWhite));
                   }};
}

// ---- row icons of the detail (20 points, theme green)

void sourceIcon(cairo_t* cr) {  // a building
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 4, 6, 12, 12, g, 1);
    cairo_move_to(cr, 2, 7);
    cairo_line_to(cr, 10, 2);
    cairo_line_to(cr, 18, 7);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
    for (double x : {6.5, 11.5}) fillRect(cr, x, 9, 2, 3, hex(kWhite));
    fillRect(cr, 8.5, 13, 3, 5, hex(kWhite));
}

void clockIcon(cairo_t* cr, double size, const char* colour) {  // a clock face
    const double c = size / 2;
    strokeCircle(cr, c, c, c - size * 0.1, size * 0.1, hex(colour));
    strokeLine(cr, c, c, c, size * 0.28, size * 0.1, hex(colour));
    strokeLine(cr, c, c, size * 0.7, c, size * 0.1, hex(colour));
}

void synopsisIcon(cairo_t* cr) {  // a page of lines
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 3, 2, 14, 16, g, 2);
    for (double y : {6.0, 10.0, 14.0}) strokeLine(cr, 6, y, 14, y, 1.2, hex(kWhite));
}

void speakerIcon(cairo_t* cr) {  // a microphone
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 7, 2, 6, 10, g, 3);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10, 9, 5.5, 0, M_PI);
    setColour(cr, g);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    strokeLine(cr, 10, 14.5, 10, 18, 1.4, g);
    strokeLine(cr, 7, 18, 13, 18, 1.4, g);
}

void placeIcon(cairo_t* cr) {  // a map pin
    const Rgb g = hex(kThemeGreen);
    cairo_move_to(cr, 10, 19);
    cairo_curve_to(cr, 4, 12, 3.5, 10, 3.5, 8);
    cairo_arc(cr, 10, 8, 6.5, M_PI, 2 * M_PI);
    cairo_curve_to(cr, 16.5, 10, 16, 12, 10, 19);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
    fillCircle(cr, 10, 8, 2.5, hex(kWhite));
}

// ---- the choice mark (27 points)

// A white tick from (x0, y0) down to (x1, y1) and up to (x2, y2).
void tick(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    strokeRound(cr, hex(kWhite), width);
}

void checkMark(cairo_t* cr, const char* ring, const char* fill) {
    if (fill) fillCircle(cr, 13.5, 13.5, 11, hex(fill));
    strokeCircle(cr, 13.5, 13.5, 11, 1.5, hex(ring));
    if (fill) tick(cr, 8, 14, 12, 18, 19.5, 9.5, 2.2);
}

// ---- the plain poll screens' choices: a radio button (20 by 21) and a check box (17)

void radioButton(cairo_t* cr, bool on) {
    fillCircle(cr, 10, 10.5, 8.5, hex(kWhite));
    strokeCircle(cr, 10, 10.5, 8.5, 1.3, hex(on ? kThemeGreen : kTextLow));
    if (on) fillCircle(cr, 10, 10.5, 4.5, hex(kThemeGreen));
}

void checkBox(cairo_t* cr, bool on) {
    roundedRect(cr, 1, 1, 15, 15, 3);
    setColour(cr, hex(on ? kThemeGreen : kWhite));
    cairo_fill_preserve(cr);
    setColour(cr, hex(on ? kThemeGreen : kTextLow));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    if (on) tick(cr, 4.5, 8.5, 7.5, 11.5, 12.5, 5.5, 1.8);
}

// ---- buttons

// The detail's footer button (310 by 31): the title is the button's own.
void submitButton(cairo_t* cr, const char* fill, const char* border) {
    roundedRect(cr, kHalfHair, kHalfHair, 310 - kHair, 31 - kHair, 5);
    setColour(cr, hex(fill));
    cairo_fill_preserve(cr);
    setColour(cr, hex(border));
    cairo_set_line_width(cr, kHair * 2);
    cairo_stroke(cr);
}

// The event screens' receipt button (150 by 35), words included.
void readButton(cairo_t* cr, const char* fill, const char* words) {
    fillRect(cr, 0, 0, 150, 35, hex(fill), 6);
    centredText(cr, words, 16, true, 75, 17.5, hex(kWhite));
}

// The notices tab's page buttons (51 by 31): a strip of six, the ends rounded outwards.
// Selected pages are white with a green bar below; the others lie on the tab's grey.
void pageButton(cairo_t* cr, bool selected, bool left, bool right) {
    const double w = 51.5, h = 31;
    roundedRectCorners(cr, kHalfHair, kHalfHair, w - kHair, h - kHair, 5, left, right, right, left);
    setColour(cr, hex(selected ? kWhite : kBackground));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
    if (selected) fillRect(cr, left ? 3 : 0, h - 3, w - (left ? 3 : 0) - (right ? 3 : 0), 3, hex(kThemeGreen));
}

// ---- marks of a notification row

void newMark(cairo_t* cr) {
    fillCircle(cr, 9, 9, 8.5, hex(kRed));
    centredText(cr, "新", 10, true, 9, 9, hex(kWhite));
}

void replyMark(cairo_t* cr) {
    fillRect(cr, 0, 0, 36, 16, hex(kOrange), 3);
    centredText(cr, "需回执", 9.5, true, 18, 8, hex(kWhite));
}

// ---- empty lists (160 by 120): a soft drawing and a line of words

void emptyNotifications(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    // A bell.
    cairo_move_to(cr, 58, 70);
    cairo_curve_to(cr, 62, 64, 62, 50, 64, 42);
    cairo_curve_to(cr, 66, 30, 94, 30, 96, 42);
    cairo_curve_to(cr, 98, 50, 98, 64, 102, 70);
    cairo_close_path(cr);
    setColour(cr, grey);
    cairo_fill(cr);
    fillRect(cr, 54, 69, 52, 5, grey, 2.5);
    fillCircle(cr, 80, 79, 5, grey);
    fillCircle(cr, 80, 29, 3.5, grey);
    centredText(cr, "暂无通知", 14, false, 80, 104, grey);
}

void emptyNews(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    // A folded newspaper.
    fillRect(cr, 50, 28, 60, 52, grey, 4);
    fillRect(cr, 56, 34, 22, 16, hex(kWhite));
    for (double y : {37.0, 43.0, 49.0}) strokeLine(cr, 83, y, 104, y, 2, hex(kWhite));
    for (double y : {57.0, 64.0, 71.0}) strokeLine(cr, 56, y, 104, y, 2, hex(kWhite));
    centredText(cr, "暂无新闻，下拉刷新", 13, false, 80, 104, grey);
}

// ---- news placeholders: a calm landscape with the school's name

void landscape(cairo_t* cr, double w, double h, bool words) {
    fillRect(cr, 0, 0, w, h, hex(kWeekGreen));
    fillCircle(cr, w * 0.78, h * 0.3, h * 0.12, hex(kWhite, 0.9));
    cairo_move_to(cr, 0, h * 0.78);
    cairo_curve_to(cr, w * 0.25, h * 0.55, w * 0.45, h * 0.6, w * 0.6, h * 0.72);
    cairo_curve_to(cr, w * 0.75, h * 0.62, w * 0.9, h * 0.6, w, h * 0.7);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    setColour(cr, hex(kThemeGreen));
    cairo_fill(cr);
    if (words) centredText(cr, "校园新闻", h * 0.13, true, w * 0.5, h * 0.4, hex(kWhite));
}

void timeIcon(cairo_t* cr) { clockIcon(cr, 13, kTextLow); }

}  // namespace

std::vector<Picture> noticesPictures() {
    return {
        // Kinds: notice, survey, vote, lecture, meeting or activity.
        kindIcon("xinxizhongxin1", kThemeGreen, "通"),
        kindIcon("xinxizhongxin2", kBlue, "调"),
        kindIcon("xinxizhongxin3", kOrange, "投"),
        kindIcon("xinxizhongxin4", kPurple, "讲"),
        kindIcon("xinxizhongxin5", kRed, "活"),
        // Rows of the detail.
        {"notice_reply_source", 20, 20, sourceIcon},
        {"detailed_plan", 20, 20, [](cairo_t* cr) { clockIcon(cr, 20, kThemeGreen); }},
        {"notice_reply_synopsis", 20, 20, synopsisIcon},
        {"notice_reply_speaker", 20, 20, speakerIcon},
        {"notice_reply_place", 20, 20, placeIcon},
        {"vq_noticeline_xinxi", 300, 2, [](cairo_t* cr) { fillRect(cr, 0, 0, 300, 2, hex(kThemeGreen)); }},
        {"notify_vote_normal", 27, 27, [](cairo_t* cr) { checkMark(cr, kTextLow, nullptr); }},
        {"notify_vote_selected", 27, 27, [](cairo_t* cr) { checkMark(cr, kThemeGreen, kThemeGreen); }},
        {"notify_vote_disable", 27, 27, [](cairo_t* cr) { checkMark(cr, kLowGray, kLowGray); }},
        {"notify_vote_submit_btn_normal", 310, 31, [](cairo_t* cr) { submitButton(cr, kWhite, kLine); }},
        {"notify_vote_submit_btn_pressed", 310, 31, [](cairo_t* cr) { submitButton(cr, kLowGray, kLine); }},
        // Event screens.
        {"button_read_n", 150, 35, [](cairo_t* cr) { readButton(cr, kThemeGreen, "确认已读"); }},
        {"button_read_y", 150, 35, [](cairo_t* cr) { readButton(cr, kTextLow, "已读"); }},
        // The plain vote and survey screens, and the reply mark of the row laid out in code.
        {"RadioButton-Unselected", 20, 21, [](cairo_t* cr) { radioButton(cr, false); }},
        {"RadioButton-Selected", 20, 21, [](cairo_t* cr) { radioButton(cr, true); }},
        {"CheckBox-Unselected", 17, 17, [](cairo_t* cr) { checkBox(cr, false); }},
        {"CheckBox-selected", 17, 17, [](cairo_t* cr) { checkBox(cr, true); }},
        {"button_submit", 150, 35, [](cairo_t* cr) { readButton(cr, kThemeGreen, "提交"); }},
        {"cell_mark_back", 34, 16,
         [](cairo_t* cr) {
             fillRect(cr, 0, 0, 34, 16, hex(kOrange), 3);
             centredText(cr, "回执", 9.5, true, 17, 8, hex(kWhite));
         }},
        // Notices tab.
        {"benzhouzhibiao6S_left", 51.5, 31, [](cairo_t* cr) { pageButton(cr, false, true, false); }},
        {"benzhouzhibiao6S_center", 51.5, 31, [](cairo_t* cr) { pageButton(cr, false, false, false); }},
        {"benzhouzhibiao6S_right", 51.5, 31, [](cairo_t* cr) { pageButton(cr, false, false, true); }},
        {"benzhouzhibiao6_left", 51.5, 31, [](cairo_t* cr) { pageButton(cr, true, true, false); }},
        {"benzhouzhibiao6_center", 51.5, 31, [](cairo_t* cr) { pageButton(cr, true, false, false); }},
        {"benzhouzhibiao6_right", 51.5, 31, [](cairo_t* cr) { pageButton(cr, true, false, true); }},
        {"notice_new", 18, 18, newMark},
        {"notice_reply", 36, 16, replyMark},
        {"night_none_notification", 160, 120, emptyNotifications},
        // News list.
        {"night_info_empty_downloading", 160, 120, emptyNews},
        {"defaultnews", 308, 170, [](cairo_t* cr) { landscape(cr, 308, 170, true); }},
        {"defaultnewssmall", 96, 96, [](cairo_t* cr) { landscape(cr, 96, 96, false); }},
        {"news_time_icon", 13, 13, timeIcon},
        {"cell-press", 12, 12, [](cairo_t* cr) { fillRect(cr, 0, 0, 12, 12, hex(kLowGray)); }},
        {"sep_line", 306, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 306, 0.5, hex(kLine)); }},
    };
}

}  // namespace artwork
