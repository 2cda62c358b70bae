// The pictures of the grades screen and the campus services' lists: the grades' term line
// and row icons, the directory's phone icon and call button, and the two empty-list
// drawings (nothing found; no network).
#include <cmath>
#include <tuple>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

const char* const kBlue = "#58b3dd";
const char* const kOrange = "#f5a623";

// ---- the grades

// The id, English-name and credit lines (20 points): a page with a turned corner.
void lineIcon(cairo_t* cr) {
    const Rgb c = hex(kBlue);
    cairo_move_to(cr, 4.5, 2.5);
    cairo_line_to(cr, 12, 2.5);
    cairo_line_to(cr, 16, 6.5);
    cairo_line_to(cr, 16, 17.5);
    cairo_line_to(cr, 4.5, 17.5);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
    cairo_move_to(cr, 12, 2.5);
    cairo_line_to(cr, 12, 6.5);
    cairo_line_to(cr, 16, 6.5);
    cairo_close_path(cr);
    setColour(cr, hex(kWhite, 0.6));
    cairo_fill(cr);
    for (double y : {9.5, 12.5, 15.0}) strokeLine(cr, 7, y, 13.5, y, 1.2, hex(kWhite), CAIRO_LINE_CAP_BUTT);
}

// The kind line (20 points): a tag.
void kindIcon(cairo_t* cr) {
    cairo_move_to(cr, 3, 4.5);
    cairo_line_to(cr, 10.5, 3);
    cairo_line_to(cr, 17.5, 10);
    cairo_line_to(cr, 10, 17.5);
    cairo_line_to(cr, 3, 10.5);
    cairo_close_path(cr);
    setColour(cr, hex(kOrange));
    cairo_fill(cr);
    fillCircle(cr, 7, 7, 1.6, hex(kWhite));
}

// ---- the telephone directory

// A handset, its ear at the top left and its mouth at the bottom right, in a box of side s
// whose top left corner is (x, y).
void handset(cairo_t* cr, double x, double y, double s, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s / 20, s / 20);
    // The grip: a thick quarter-turn from the ear to the mouth.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 15.5, 4.5, 11, M_PI * 0.55, M_PI * 0.95);
    setColour(cr, c);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Ear and mouth pieces, each turned across the grip's end.
    for (const auto& [px, py, angle] : {std::tuple{5.2, 5.5, -0.25 * M_PI}, std::tuple{14.5, 14.8, 0.75 * M_PI}}) {
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, angle);
        roundedRect(cr, -4, -2.4, 8, 4.8, 2);
        setColour(cr, c);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// The call button (50 points): a green disc with a white handset.
void callButton(cairo_t* cr) {
    fillCircle(cr, 25, 25, 17, hex(kThemeGreen));
    handset(cr, 15, 15, 20, hex(kWhite));
}

}  // namespace

// ---- empty lists (160 by 120), as the notices' empty pictures

// Nothing found: a magnifier over an empty page.
void nothingFound(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    roundedRect(cr, 55, 24, 42, 52, 4);
    setColour(cr, grey);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (double y : {36.0, 45.0}) strokeLine(cr, 63, y, 84, y, 3, grey);
    fillCircle(cr, 96, 64, 14, hex(kWhite));
    strokeCircle(cr, 96, 64, 11, 4, grey);
    strokeLine(cr, 104, 72, 112, 80, 5, grey);
    centredText(cr, "暂无相关数据", 14, false, 80, 104, grey);
}

// No network: a cloud with a cross.
void noNetwork(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    fillCircle(cr, 66, 56, 15, grey);
    fillCircle(cr, 84, 48, 19, grey);
    fillCircle(cr, 100, 60, 12, grey);
    fillRect(cr, 52, 56, 60, 16, grey, 8);
    strokeLine(cr, 75, 52, 89, 66, 3.5, hex(kWhite));
    strokeLine(cr, 89, 52, 75, 66, 3.5, hex(kWhite));
    centredText(cr, "网络不给力，请稍后再试", 13, false, 80, 104, grey);
}

std::vector<Picture> campusListsPictures() {
    return {
        {"noticeline", 80, 2, [](cairo_t* cr) { fillRect(cr, 0, 0, 80, 2, hex(kThemeGreen)); }},
        {"chenjidan4", 20, 20, lineIcon},
        {"chenjidan5", 20, 20, kindIcon},
        {"phoneNumber2", 20, 20, [](cairo_t* cr) { handset(cr, 2, 2, 16, hex(kTextLow)); }},
        {"phoneNumber3", 50, 50, callButton},
        {"night_search_empty", 160, 120, nothingFound},
        {"night_tb_error_bg", 160, 120, noNetwork},
    };
}

}  // namespace artwork
