// The pictures of the map screens: the zoom and step buttons, the nearby list's row
// background, separators and call icons, the paging arrows of its tool bar (white, on the
// green bar), and the map facility's route icons, which live in its own resource bundle
// (mapkit.bundle/images).
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

const char* const kBlue = "#58b3dd";
const char* const kOrange = "#f5a623";
const char* const kDisabled = "#c8c8c8";
const char* const kEdge = "#c8c7cc";

// A white rounded key that floats over the map.
void mapKey(cairo_t* cr, double size) {
    roundedRect(cr, 1, 1, size - 2, size - 2, 6);
    setColour(cr, hex(kWhite, 0.95));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kEdge));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void plusMinus(cairo_t* cr, bool plus) {
    mapKey(cr, 40);
    const Rgb ink = hex(kTextCenter);
    strokeLine(cr, 12, 20, 28, 20, 2.5, ink);
    if (plus) strokeLine(cr, 20, 12, 20, 28, 2.5, ink);
}

void arrow(cairo_t* cr, double cx, double cy, double h, bool left, double width, Rgb c) {
    const double w = h / 2, dir = left ? 1 : -1;
    cairo_move_to(cr, cx + dir * w / 2, cy - h / 2);
    cairo_line_to(cr, cx - dir * w / 2, cy);
    cairo_line_to(cr, cx + dir * w / 2, cy + h / 2);
    strokeRound(cr, c, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

void stepKey(cairo_t* cr, bool left) {
    mapKey(cr, 40);
    arrow(cr, 20, 20, 16, left, 3, hex(kThemeGreen));
}

// The row's card: white with a hairline edge, stretched from 2-point caps.
void cardBackground(cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, 5, 5, 1.5);
    setColour(cr, hex(kWhite));
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

// A telephone handset: a thick bow with the ear and mouth pieces at its ends.
void handset(cairo_t* cr, const char* colour) {
    const Rgb c = hex(colour);
    const double cx = 12.5, cy = 3.5, r = 9.5, from = M_PI * 0.55, to = M_PI * 1.05;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, from, to);
    setColour(cr, c);
    cairo_set_line_width(cr, 3.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (double a : {from, to}) fillCircle(cr, cx + r * std::cos(a), cy + r * std::sin(a), 2.6, c);
}

// A way there: a dotted path to a pin.
void goThere(cairo_t* cr) {
    const Rgb blue = hex(kBlue);
    for (int i = 0; i < 4; ++i) fillCircle(cr, 2.5 + i * 2.4, 14 - i * 1.6, 0.9, blue);
    fillCircle(cr, 11.5, 5, 3.5, blue);
    cairo_move_to(cr, 8.5, 6.5);
    cairo_line_to(cr, 11.5, 12);
    cairo_line_to(cr, 14.5, 6.5);
    cairo_fill(cr);
    fillCircle(cr, 11.5, 5, 1.4, hex(kWhite));
}

// The route's start and end: a pin with one character.
void routePin(cairo_t* cr, const char* colour, const char* character) {
    const Rgb c = hex(colour);
    cairo_new_path(cr);
    cairo_arc(cr, 15, 14, 13, M_PI * 0.8, M_PI * 2.2);
    cairo_line_to(cr, 15, 41);
    cairo_close_path(cr);
    setColour(cr, hex(kWhite));
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColour(cr, c);
    cairo_fill(cr);
    centredText(cr, character, 14, true, 15, 14, hex(kWhite));
}

// A step's round badge with a vehicle drawn in white.
void stepBadge(cairo_t* cr, bool bus) {
    fillCircle(cr, 11, 11, 10.5, hex(kWhite));
    fillCircle(cr, 11, 11, 9, hex(kBlue));
    const Rgb w = hex(kWhite);
    if (bus) {
        fillRect(cr, 6, 5.5, 10, 10, w, 2);
        fillRect(cr, 7.5, 7, 7, 3.5, hex(kBlue), 0.8);
        fillCircle(cr, 8, 15.5, 1.3, w);
        fillCircle(cr, 14, 15.5, 1.3, w);
    } else {
        fillRect(cr, 7, 5, 8, 10, w, 2.5);
        fillRect(cr, 8.5, 6.5, 5, 3, hex(kBlue), 0.8);
        strokeLine(cr, 8.5, 15, 7, 17.5, 1.3, w);
        strokeLine(cr, 13.5, 15, 15, 17.5, 1.3, w);
    }
}

// A direction: an arrow pointing up (turned by the marker's degrees).
void directionArrow(cairo_t* cr) {
    fillCircle(cr, 10, 10, 9.5, hex(kWhite));
    fillCircle(cr, 10, 10, 8, hex(kBlue));
    cairo_move_to(cr, 10, 4);
    cairo_line_to(cr, 14.5, 14);
    cairo_line_to(cr, 10, 11.5);
    cairo_line_to(cr, 5.5, 14);
    cairo_close_path(cr);
    setColour(cr, hex(kWhite));
    cairo_fill(cr);
}

void waypoint(cairo_t* cr) {
    fillCircle(cr, 10, 10, 8, hex(kWhite));
    fillCircle(cr, 10, 10, 6, hex(kOrange));
    fillCircle(cr, 10, 10, 2.2, hex(kWhite));
}

}  // namespace

std::vector<Picture> mapPictures() {
    const std::string bundle = "mapkit.bundle/images/";
    return {
        // The map screens' keys.
        {"zoomin", 40, 40, [](cairo_t* cr) { plusMinus(cr, true); }},
        {"zoomout", 40, 40, [](cairo_t* cr) { plusMinus(cr, false); }},
        {"left", 40, 40, [](cairo_t* cr) { stepKey(cr, true); }},
        {"right", 40, 40, [](cairo_t* cr) { stepKey(cr, false); }},
        // The nearby list.
        {"nearby_cell_bg", 6, 6, cardBackground},
        {"nearby_cell_separator", 4, 1, [](cairo_t* cr) { fillRect(cr, 0, 0.25, 4, 0.5, hex(kLine)); }},
        {"nearby_SearchResult_SeparatorLine_Vertical", 1, 30,
         [](cairo_t* cr) { fillRect(cr, 0.25, 0, 0.5, 30, hex(kLine)); }},
        {"POICell_Tel_Background", 16, 16, [](cairo_t* cr) { handset(cr, kThemeGreen); }},
        {"POICell_Tel_Background_Disabled", 16, 16, [](cairo_t* cr) { handset(cr, kDisabled); }},
        {"POICell_GoThere_Background", 16, 16, goThere},
        {"page_back", 24, 24, [](cairo_t* cr) { arrow(cr, 12, 12, 16, true, 3, hex(kWhite)); }},
        {"page_forward", 24, 24, [](cairo_t* cr) { arrow(cr, 12, 12, 16, false, 3, hex(kWhite)); }},
        // The map facility's route icons.
        {bundle + "route_start", 30, 42, [](cairo_t* cr) { routePin(cr, kThemeGreen, "起"); }},
        {bundle + "route_end", 30, 42, [](cairo_t* cr) { routePin(cr, kOrange, "终"); }},
        {bundle + "route_bus", 22, 22, [](cairo_t* cr) { stepBadge(cr, true); }},
        {bundle + "route_rail", 22, 22, [](cairo_t* cr) { stepBadge(cr, false); }},
        {bundle + "route_direction", 20, 20, directionArrow},
        {bundle + "route_waypoint", 20, 20, waypoint},
    };
}

}  // namespace artwork
