/*
 * Helpers that turn shapes, colour texts and words into cairo calls on a caller's context. The
 * path builders roundedRectCorners, roundedRect and circle only add to the current path, so the
 * caller decides whether to fill it, stroke it or both. The fill and stroke helpers use that path
 * up, including anything a caller left unfinished on it. Source colour and line width stay set on
 * the context between calls, while the stroke helpers that change the line cap put it back to
 * butt.
 */
#include "Shapes.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace artwork {

Rgb hex(const char* text, double alpha) {
    std::string s(text);
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    // Exactly six characters must remain once the optional # is gone, so short forms such as
    // "#fff" throw.
    if (s.size() != 6) throw std::invalid_argument("not a colour: " + std::string(text));
    // Each pair of digits becomes a fraction of 255: in "#8cbf3a" part(0) reads "8c", 140, which
    // gives about 0.549.
    auto part = [&](int i) {
        return std::strtol(s.substr(static_cast<std::size_t>(i) * 2, 2).c_str(), nullptr, 16) / 255.0;
    };
    return Rgb{part(0), part(1), part(2), alpha};
}

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void avatarSilhouette(cairo_t* cr, double side) {
    // The figure is laid out on a 40-unit square and k scales it, so a side of 80 doubles every
    // measure.
    const double k = side / 40;
    fillRect(cr, 0, 0, side, side, hex(colours::kWeekGreen));
    fillCircle(cr, 20 * k, 15.5 * k, 7 * k, hex(colours::kWhite));
    cairo_new_sub_path(cr);
    // The upper half of a circle makes the shoulders. Its centre lies at 41, one unit below the
    // square, so the flat closing edge falls outside the picture.
    cairo_arc(cr, 20 * k, 41 * k, 14.5 * k, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, hex(colours::kWhite));
    cairo_fill(cr);
}

void strokeRound(cairo_t* cr, Rgb c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Open paths stroked later without choosing a cap, such as a bare arc, would otherwise get
    // round ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void strokePolyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, double width, Rgb c) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    strokeRound(cr, c, width);
}

void roundedRectCorners(cairo_t* cr, double x, double y, double w, double h, double radius, bool topLeft, bool topRight,
                        bool bottomRight, bool bottomLeft) {
    // Two corners must fit along each side, so the radius is held to half the shorter one: a 20 by
    // 4 bar asked for 5 gets 2.
    radius = std::min({radius, w / 2, h / 2});
    // Adds one corner, either a quarter arc about (cx, cy) starting at angle from, or the sharp
    // point (px, py). No straight edges are drawn explicitly, because cairo joins the current
    // point to the next arc's start by itself.
    auto corner = [&](bool round, double cx, double cy, double from, double px, double py) {
        if (round && radius > 0) cairo_arc(cr, cx, cy, radius, from, from + M_PI / 2);
        else cairo_line_to(cr, px, py);
    };
    // Without a fresh sub-path the first corner would be joined to whatever point was current
    // before.
    cairo_new_sub_path(cr);
    // With y pointing down, angles grow clockwise, so the corners must follow in this order, each
    // starting a quarter turn after the last.
    corner(topRight, x + w - radius, y + radius, -M_PI / 2, x + w, y);
    corner(bottomRight, x + w - radius, y + h - radius, 0, x + w, y + h);
    corner(bottomLeft, x + radius, y + h - radius, M_PI / 2, x, y + h);
    corner(topLeft, x + radius, y + radius, M_PI, x, y);
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    roundedRectCorners(cr, x, y, w, h, radius, true, true, true, true);
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double radius) {
    roundedRect(cr, x, y, w, h, radius);
    setColour(cr, c);
    cairo_fill(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    // Drops the current point, which cairo_arc would otherwise join to the circle's rightmost
    // point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void fillCircle(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    circle(cr, cx, cy, r);
    setColour(cr, c);
    cairo_fill(cr);
}

void strokeCircle(cairo_t* cr, double cx, double cy, double r, double width, Rgb c) {
    circle(cr, cx, cy, r);
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c, cairo_line_cap_t cap) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void centredText(cairo_t* cr, const std::string& utf8, double size, bool bold, double cx, double cy, Rgb c) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The same unhinted glyphs on every machine that has the font.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout has to be told that its context changed, or it may keep measurements made with
    // the earlier font options.
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "WenQuanYi Micro Hei");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in the context's own units, here points, and does not depend on a font
    // resolution.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // Centred by the ink, so that the glyphs and not the line's leading sit in the middle.
    double x = cx - (ink.x + ink.width / 2.0) / PANGO_SCALE;
    // Pango measures in 1/PANGO_SCALE units, and the layout is drawn from its top left corner. If
    // the ink starts 2 points down and is 10 high, its middle is at 7, so a cy of 20 puts the
    // corner at 13.
    double y = cy - (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(cr, x, y);
    setColour(cr, c);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace artwork
