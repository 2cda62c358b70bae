// The pictures of the academic screens: the course cards' small line icons, card and header
// grounds, the selection entry's row badges, the phone dialog's parts, and the evaluation
// form's header, buttons and check marks.
#include <cmath>
#include <string>
#include <tuple>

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
const char* const kYellow = "#ffc927";

// ---- the course cards' line icons (12 points, theme green)

void termIcon(cairo_t* cr) {  // a calendar page
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 1, 2, 10, 9, g, 1.5);
    fillRect(cr, 2.5, 5, 7, 4.5, hex(kWhite), 0.5);
    for (double x : {3.5, 8.5}) strokeLine(cr, x, 1, x, 3, 1.2, g);
}

void teacherIcon(cairo_t* cr) {  // a person
    const Rgb g = hex(kThemeGreen);
    fillCircle(cr, 6, 3.8, 2.6, g);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 6, 11.5, 5, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
}

void timeIcon(cairo_t* cr) {  // a clock
    const Rgb g = hex(kThemeGreen);
    strokeCircle(cr, 6, 6, 4.8, 1.2, g);
    strokeLine(cr, 6, 6, 6, 3.2, 1.1, g);
    strokeLine(cr, 6, 6, 8.2, 7, 1.1, g);
}

void limitIcon(cairo_t* cr) {  // people
    const Rgb g = hex(kThemeGreen);
    for (double x : {4.0, 8.5}) {
        fillCircle(cr, x, 3.8, 2.1, g);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 10.5, 3.6, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        setColour(cr, g);
        cairo_fill(cr);
    }
}

void courseIcon(cairo_t* cr) {  // a book
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 2, 1.5, 8, 9, g, 1);
    fillRect(cr, 3.5, 1.5, 1, 9, hex(kWhite));
    strokeLine(cr, 6, 4.5, 8.5, 4.5, 0.9, hex(kWhite));
}

void natureIcon(cairo_t* cr) {  // a tag
    const Rgb g = hex(kThemeGreen);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 6.5, 1);
    cairo_line_to(cr, 11, 5.5);
    cairo_line_to(cr, 6.5, 11);
    cairo_line_to(cr, 1, 5.5);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
    fillCircle(cr, 3.6, 3.6, 1.1, hex(kWhite));
}

void moneyIcon(cairo_t* cr) {  // a coin with the yuan sign
    fillCircle(cr, 6, 6, 5.4, hex(kThemeGreen));
    centredText(cr, "¥", 8, true, 6, 6.2, hex(kWhite));
}

void stateIcon(cairo_t* cr) {  // a page with a tick
    const Rgb g = hex(kThemeGreen);
    fillRect(cr, 1.5, 1, 9, 10, g, 1.5);
    cairo_move_to(cr, 3.5, 6);
    cairo_line_to(cr, 5.3, 8);
    cairo_line_to(cr, 8.7, 3.8);
    setColour(cr, hex(kWhite));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

// The marker at the right of a course card (15 points): a round way in.
void marker(cairo_t* cr) {
    fillCircle(cr, 7.5, 7.5, 7, hex(kThemeGreen));
    cairo_move_to(cr, 6.2, 4.3);
    cairo_line_to(cr, 9.4, 7.5);
    cairo_line_to(cr, 6.2, 10.7);
    strokeRound(cr, hex(kWhite), 1.6);
}

// A white card with a hairline edge (stretched over the cards and form rows).
void card(cairo_t* cr, double w, double h) {
    roundedRect(cr, kHalfHair, kHalfHair, w - kHair, h - kHair, 4);
    setColour(cr, hex(kWhite));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
}

// The stage header's ground (304 by 85) with its picture (42.5 points).
void stageGround(cairo_t* cr) {
    roundedRect(cr, 0, 0, 304, 85, 5);
    setColour(cr, hex(kWeekGreen));
    cairo_fill(cr);
    fillRect(cr, 0, 81, 304, 4, hex(kThemeGreen));
}

// The header's texts start at the picture's right edge: the badge keeps clear of them.
void stagePicture(cairo_t* cr) {
    constexpr double kClear = 4, w = 42.5 - kClear;
    roundedRectCorners(cr, 0, 0, w, 42.5, 8, true, false, true, false);
    setColour(cr, hex(kThemeGreen));
    cairo_fill(cr);
    centredText(cr, "选", 22, true, w / 2, 21.25, hex(kWhite));
}

// ---- the selection entry's row badges (40 points)

Picture rowBadge(const char* name, const char* colour, const char* mark) {
    return Picture{name, 40, 40, [colour, mark](cairo_t* cr) {
                       roundedRect(cr, 1, 1, 38, 38, 9);
                       setColour(cr, hex(colour));
                       cairo_fill(cr);
                       centredText(cr, mark, 19, true, 20, 20, hex(kWhite));
                   }};
}

void chosenBadge(cairo_t* cr) {  // a list with a tick
    roundedRect(cr, 1, 1, 38, 38, 9);
    setColour(cr, hex(kThemeGreen));
    cairo_fill(cr);
    for (double y : {13.0, 20.0, 27.0}) strokeLine(cr, 19, y, 30, y, 2.2, hex(kWhite));
    cairo_move_to(cr, 9, 20);
    cairo_line_to(cr, 12, 23.5);
    cairo_line_to(cr, 16.5, 15.5);
    setColour(cr, hex(kWhite));
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void openBadge(cairo_t* cr) {  // a plus
    roundedRect(cr, 1, 1, 38, 38, 9);
    setColour(cr, hex(kBlue));
    cairo_fill(cr);
    strokeLine(cr, 20, 11, 20, 29, 3, hex(kWhite));
    strokeLine(cr, 11, 20, 29, 20, 3, hex(kWhite));
}

void chevron(cairo_t* cr, double x, double y, double w, double h, const char* colour, double width) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x, y + h);
    strokeRound(cr, hex(colour), width);
}

// ---- the phone dialog

void dialogButton(cairo_t* cr) {  // 129 by 25
    roundedRect(cr, kHalfHair, kHalfHair, 129 - kHair, 25 - kHair, 4);
    setColour(cr, hex(kBackground));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
}

// ---- the evaluation form

// The green header (320 by 80): a few pale rings on the theme green.
void formHeader(cairo_t* cr) {
    fillRect(cr, 0, 0, 320, 80, hex(kThemeGreen));
    for (const auto& [x, y, r] :
         {std::tuple{34.0, 70.0, 40.0}, std::tuple{290.0, 6.0, 34.0}, std::tuple{250.0, 86.0, 22.0}})
        strokeCircle(cr, x, y, r, 6, hex(kWhite, 0.12));
}

void tickBox(cairo_t* cr, bool ticked) {  // 18 points
    roundedRect(cr, 1.5, 1.5, 15, 15, 3);
    if (ticked) {
        setColour(cr, hex(kThemeGreen));
        cairo_fill(cr);
    } else {
        setColour(cr, hex(kTextLow));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    if (!ticked) return;
    cairo_move_to(cr, 5, 9);
    cairo_line_to(cr, 8, 12);
    cairo_line_to(cr, 13, 6);
    setColour(cr, hex(kWhite));
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void submitGround(cairo_t* cr) {  // 160 by 30
    fillRect(cr, 0, 0, 160, 30, hex(kThemeGreen));
    fillRect(cr, 0, 0, 160, 1, hex(kWhite, 0.25));
}

void optionMark(cairo_t* cr, bool chosen) {  // 19 points
    strokeCircle(cr, 9.5, 9.5, 8, 1.4, hex(chosen ? kThemeGreen : kTextLow));
    if (chosen) fillCircle(cr, 9.5, 9.5, 4.6, hex(kThemeGreen));
}

void stepButton(cairo_t* cr, bool plus) {  // 28 points
    strokeCircle(cr, 14, 14, 12.5, 1.5, hex(kThemeGreen));
    strokeLine(cr, 8.5, 14, 19.5, 14, 2.2, hex(kThemeGreen));
    if (plus) strokeLine(cr, 14, 8.5, 14, 19.5, 2.2, hex(kThemeGreen));
}

// The course and project list's tick (27 points): a green disc with a white tick, or an
// empty ring.
void roundTick(cairo_t* cr, bool ticked) {
    if (!ticked) {
        strokeCircle(cr, 13.5, 13.5, 10, 1.5, hex(kTextLow));
        return;
    }
    fillCircle(cr, 13.5, 13.5, 10.75, hex(kThemeGreen));
    cairo_move_to(cr, 8.5, 13.8);
    cairo_line_to(cr, 12, 17.2);
    cairo_line_to(cr, 18.5, 10);
    strokeRound(cr, hex(kWhite), 2.2);
}

// The list's row ground, stretched within caps of 5: white with a line at the foot, since
// the list draws no separators.
void rowGround(cairo_t* cr) {
    fillRect(cr, 0, 0, 11, 11, hex(kWhite));
    fillRect(cr, 0, 10.5, 11, 0.5, hex(kLine));
}

// The course card's small icons (10 by 15): a star for the mark, a stack for the total, a
// tick for the chosen count, a dot-and-bar for each line of details.
void cardIcon(cairo_t* cr, char kind) {
    const Rgb g = hex(kThemeGreen);
    switch (kind) {
    case 'm':
        cairo_move_to(cr, 5, 3);
        for (int i = 1; i < 10; ++i) {
            const double r = i % 2 ? 1.8 : 4.5, a = -M_PI / 2 + i * M_PI / 5;
            cairo_line_to(cr, 5 + r * std::cos(a), 7.5 + r * std::sin(a));
        }
        cairo_close_path(cr);
        setColour(cr, g);
        cairo_fill(cr);
        break;
    case 't':
        for (double y : {4.0, 7.5, 11.0}) fillRect(cr, 1, y - 1, 8, 2, g, 1);
        break;
    case 's':
        strokeLine(cr, 1.5, 7.5, 4, 10.5, 1.6, g);
        strokeLine(cr, 4, 10.5, 8.5, 4.5, 1.6, g);
        break;
    default: fillCircle(cr, 5, 7.5, 2.2, g); break;
    }
}

// The card's tick button (25 points): an empty box or a green one with a white tick.
void cardTick(cairo_t* cr, bool ticked) {
    roundedRect(cr, 2.5, 2.5, 20, 20, 4);
    if (!ticked) {
        setColour(cr, hex(kTextLow));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        return;
    }
    setColour(cr, hex(kThemeGreen));
    cairo_fill(cr);
    strokeLine(cr, 7.5, 12.5, 11, 16, 2.2, hex(kWhite));
    strokeLine(cr, 11, 16, 17.5, 9, 2.2, hex(kWhite));
}

}  // namespace

std::vector<Picture> academicPictures() {
    return {
        // Course cards.
        {"xueqi", 12, 12, termIcon},
        {"xkjiaoshi", 12, 12, teacherIcon},
        {"xkshijian", 12, 12, timeIcon},
        {"xkxianxuan", 12, 12, limitIcon},
        {"xkkecheng", 12, 12, courseIcon},
        {"xkxingzhi", 12, 12, natureIcon},
        {"xkjine", 12, 12, moneyIcon},
        {"xkjiaofeizhuangtai", 12, 12, stateIcon},  // the exam-deferral rows
        {"chenjidan1", 15, 15, marker},
        {"xkbackground_1", 304, 100, [](cairo_t* cr) { card(cr, 304, 100); }},
        {"vqxkxzbg", 304, 85, stageGround},
        {"vqxkxz", 42.5, 42.5, stagePicture},
        // The selection entry.
        {"vqxuanke11", 40, 40, chosenBadge},
        {"vqxuanke8", 40, 40, openBadge},
        rowBadge("vqxuanke3", kOrange, "2"),
        rowBadge("vqxuanke2", kPurple, "3"),
        rowBadge("vqxuanke7", kRed, "4"),
        rowBadge("vqxuanke6", kYellow, "5"),
        rowBadge("vqxuanke10", kBlue, "6"),
        rowBadge("vqxuanke9", kThemeGreen, "7"),
        {"xkarrow", 12, 23, [](cairo_t* cr) { chevron(cr, 3, 5, 6, 13, kTextLow, 1.6); }},
        // The phone dialog.
        {"xkbackground_topline", 260, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 260, 1, hex(kThemeGreen)); }},
        {"xkxzdian", 5, 5, [](cairo_t* cr) { fillCircle(cr, 2.5, 2.5, 2.5, hex(kThemeGreen)); }},
        {"xksousuo-bg", 129, 25, dialogButton},
        // The evaluation form and result.
        {"vqpingjialvse", 320, 80, formHeader},
        {"vqpingjiadgou1", 18, 18, [](cairo_t* cr) { tickBox(cr, true); }},
        {"vqpingjiadgou", 18, 18, [](cairo_t* cr) { tickBox(cr, false); }},
        {"vqpingjiapingjia", 160, 30, submitGround},
        {"vqpingjiabg1", 304, 72, [](cairo_t* cr) { card(cr, 304, 72); }},
        {"vqpingjiagou", 19, 19, [](cairo_t* cr) { optionMark(cr, false); }},
        {"vqpingjiagou1", 19, 19, [](cairo_t* cr) { optionMark(cr, true); }},
        {"vqpingjiajian", 28, 28, [](cairo_t* cr) { stepButton(cr, false); }},
        {"vqpingjiajia", 28, 28, [](cairo_t* cr) { stepButton(cr, true); }},
        // The course and project list.
        {"mqz_gift_send_option_check", 27, 27, [](cairo_t* cr) { roundTick(cr, true); }},
        {"mqz_gift_send_option_uncheck", 27, 27, [](cairo_t* cr) { roundTick(cr, false); }},
        {"cellBack", 11, 11, rowGround},
        // The course card.
        {"cellBg", 320, 145, [](cairo_t* cr) { fillRect(cr, 0, 0, 320, 145, hex(kBackground)); }},
        {"cell_marks_new", 10, 15, [](cairo_t* cr) { cardIcon(cr, 'm'); }},
        {"cell_total_new", 10, 15, [](cairo_t* cr) { cardIcon(cr, 't'); }},
        {"cell_select_new", 10, 15, [](cairo_t* cr) { cardIcon(cr, 's'); }},
        {"cell_info_new", 10, 15, [](cairo_t* cr) { cardIcon(cr, 'i'); }},
        {"cell_select_no", 25, 25, [](cairo_t* cr) { cardTick(cr, false); }},
        {"cell_select_yes", 25, 25, [](cairo_t* cr) { cardTick(cr, true); }},
        {"cellDistance", 290, 15,
         [](cairo_t* cr) {
             fillRect(cr, 0, 0, 290, 15, hex(kBackground));
             fillRect(cr, 0, 0, 290, 0.5, hex(kLine));
         }},
    };
}

}  // namespace artwork
