// The pictures of the roll call and lecture check-in lists: the refresh button of their
// bars, the row mark, and the backgrounds of a list without network or without rows.
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

// The list's background under the bars: an empty-list drawing in the upper part.
constexpr double kListWidth = 320, kListHeight = 568 - 20 - 49;

Picture listBackground(const char* name, void (*drawing)(cairo_t*)) {
    return Picture{name, kListWidth, kListHeight, [drawing](cairo_t* cr) {
                       cairo_translate(cr, (kListWidth - 160) / 2, 110);
                       drawing(cr);
                   }};
}

// An arrow running round, its head at the top right.
void refreshArrow(cairo_t* cr) {
    const Rgb green = hex(kThemeGreen);
    const double cx = 12.5, cy = 12.5, r = 8;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, -0.25 * M_PI, 1.6 * M_PI);
    setColour(cr, green);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    const double hx = cx + r * std::cos(-0.25 * M_PI), hy = cy + r * std::sin(-0.25 * M_PI);
    cairo_move_to(cr, hx + 1.5, hy - 6);
    cairo_line_to(cr, hx + 2.5, hy + 2.5);
    cairo_line_to(cr, hx - 6, hy + 1.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A raised hand in a green disc: "here".
void rowMark(cairo_t* cr) {
    fillCircle(cr, 11, 11, 10, hex(kThemeGreen));
    const Rgb white = hex(kWhite);
    fillRect(cr, 7, 9, 8, 7, white, 2.5);
    for (double x : {7.6, 9.8, 12.0}) fillRect(cr, x - 0.9, 5, 1.8, 6, white, 0.9);
    fillRect(cr, 13.4, 6.2, 1.8, 5, white, 0.9);
    strokeLine(cr, 14.6, 12.5, 16.6, 10.4, 1.8, white);
}

}  // namespace

std::vector<Picture> checkInPictures() {
    return {
        {"vq_refresh", 25, 25, refreshArrow},
        {"ketangdianming", 22, 22, rowMark},
        listBackground("vq_no_net_error_bg", noNetwork),
        listBackground("vq_no_data_error_bg", nothingFound),
    };
}

}  // namespace artwork
