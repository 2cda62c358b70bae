// The pictures of the in-class quiz screens: the answering screen's dividers and code field
// (the lesson list shares the check-in lists' bar button, row mark and backgrounds).
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

// The dividers over the paper and every question (stretched across the width): a green
// rule fading out at both ends.
void divider(cairo_t* cr) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 300, 0);
    const Rgb g = hex(kThemeGreen);
    cairo_pattern_add_color_stop_rgba(fade, 0, g.r, g.g, g.b, 0.15);
    cairo_pattern_add_color_stop_rgba(fade, 0.2, g.r, g.g, g.b, 1);
    cairo_pattern_add_color_stop_rgba(fade, 0.8, g.r, g.g, g.b, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, g.r, g.g, g.b, 0.15);
    cairo_rectangle(cr, 0, 0.5, 300, 1);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
}

// The code field's ground (200 by 30): a white box with a grey border, round corners.
void codeField(cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, 199, 29, 5);
    setColour(cr, hex(kWhite));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace

std::vector<Picture> quizPictures() {
    return {
        {"benzhoukechen2", 300, 2, divider},
        {"chat_bottom_textfield", 200, 30, codeField},
    };
}

}  // namespace artwork
