// The map without tiles: a plain ground with a light grid that moves with the map, the
// overlays as their views say, the markers (pictures, or the default pin), the user's
// position, the selected marker's callout, the scale bar and the compass.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/map/MapView.h"
#include "platform/render/TreePainter.h"

namespace render::detail {

namespace {

// The base colour of the whole map area, painted before anything else in drawMapGround.
constexpr ui::Color kGround = ui::Color::rgb(243, 241, 236);
constexpr ui::Color kGrid = ui::Color::rgb(228, 225, 218);
constexpr ui::Color kUserBlue = ui::Color::rgb(30, 136, 229);
constexpr ui::Color kPinRed = ui::Color::rgb(229, 57, 53);
constexpr ui::Color kPinGreen = ui::Color::rgb(67, 160, 71);
constexpr ui::Color kPinPurple = ui::Color::rgb(142, 36, 170);
// Outlines both the callout and the compass disc, so the two change together.
constexpr ui::Color kCalloutLine = ui::Color::rgb(200, 199, 204);
constexpr ui::Color kInk = ui::Color::rgb(51, 51, 51);
constexpr double kGridPoints = 64;  // about this far apart on screen
constexpr double kCalloutFont = 13;
// Limits the title's text, not the bubble: with 10 points of padding on each side the bubble is at
// most 240 wide.
constexpr double kCalloutWidest = 220;

// `alpha` multiplies the colour's own alpha, so a half-transparent colour at 0.6 is laid at 0.3.
void setSource(cairo_t* cr, ui::Color c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

// Starts a new path because cairo_arc would otherwise join a line from the current point to the
// start of the arc.
void circle(cairo_t* cr, ui::Point c, double r, ui::Color fill, double alpha = 1) {
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    setSource(cr, fill, alpha);
    cairo_fill(cr);
}

}  // namespace

// Painted from the bottom up: ground, grid, polylines, then the user's position, so each covers
// what came before it.
void TreePainter::drawMapGround(mapkit::MapView& map, ui::Rect b) {
    cairo_t* cr = p_.cr();
    p_.fillRect(b, kGround);
    // Grid lines a power of two of map points apart, so that they stay put on the ground.
    // However the map stands, no more lines are drawn than fit across the view.
    const double perPoint = 1 / mapkit::pointsPerMapPoint(map.zoomLevel());
    // Rounding the exponent keeps the lines between about 45 and 91 screen points apart. At 10 map
    // points per screen point, 640 has the logarithm 9.32, which rounds to 9: lines every 512 map
    // points, 51.2 screen points apart.
    const double spacing = std::exp2(std::round(std::log2(kGridPoints * perPoint)));
    const mapkit::MapPoint topLeft = mapkit::mapPointForCoordinate(map.convertPointToCoordinate({b.minX(), b.minY()}));
    const double apart = spacing / perPoint;  // screen points between two lines
    // Without finite numbers and a gap of at least one point, the line counts below could not be
    // cast to int or could grow far beyond the view's size; the grid is then left out.
    if (std::isfinite(topLeft.x) && std::isfinite(topLeft.y) && std::isfinite(apart) && apart >= 1) {
        cairo_set_line_width(cr, 1);
        setSource(cr, kGrid);
        // Snaps down to a multiple of the spacing, which ties the lines to the ground and not to
        // the view's edge. With the left edge at 1300 and a spacing of 512 the first line is at
        // 1024, just outside the view.
        const double firstX = std::floor(topLeft.x / spacing) * spacing,
                     firstY = std::floor(topLeft.y / spacing) * spacing;
        // The two extra lines make up for the first one lying left of the edge and for the
        // fraction the cast drops: 320 points at 51.2 apart give 6 + 2 = 8.
        for (int i = 0, lines = static_cast<int>(b.width() / apart) + 2; i < lines; ++i) {
            const double at = map.pointForMapPoint({firstX + i * spacing, topLeft.y}).x;
            // Written as a negation so that a NaN position ends the loop too.
            if (!(at <= b.maxX())) break;
            // The half point centres a line of width 1 between two whole coordinates, so at scale
            // 1 it fills one pixel column instead of blurring over two.
            cairo_move_to(cr, std::round(at) + 0.5, b.minY());
            cairo_line_to(cr, std::round(at) + 0.5, b.maxY());
        }
        for (int i = 0, lines = static_cast<int>(b.height() / apart) + 2; i < lines; ++i) {
            const double at = map.pointForMapPoint({topLeft.x, firstY + i * spacing}).y;
            if (!(at <= b.maxY())) break;
            cairo_move_to(cr, b.minX(), std::round(at) + 0.5);
            cairo_line_to(cr, b.maxX(), std::round(at) + 0.5);
        }
        cairo_stroke(cr);
    }

    for (const auto& overlay : map.overlays()) {
        // An overlay whose view is not a PolylineView gives null here and is skipped by the test
        // below.
        auto view = std::dynamic_pointer_cast<mapkit::PolylineView>(map.viewForOverlay(overlay));
        auto line = view ? view->polyline() : nullptr;
        if (!line || line->pointCount() < 2 || !view->strokeColor() || view->lineWidth() <= 0) continue;
        cairo_new_path(cr);
        for (const auto& p : line->points()) {
            const ui::Point at = map.pointForMapPoint(p);
            // After cairo_new_path there is no current point, so the first call only moves there
            // and the others draw segments.
            cairo_line_to(cr, at.x, at.y);
        }
        cairo_set_line_width(cr, view->lineWidth());
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setSource(cr, *view->strokeColor());
        cairo_stroke(cr);
        // Cap and join stay set on the context after the stroke, so cairo's defaults are put back
        // for whatever is drawn next.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }

    if (map.showsUserLocation() && map.userCoordinate()) {
        const ui::Point at = map.convertCoordinateToPoint(*map.userCoordinate());
        // Largest first: a faint halo, then a white disc of radius 8 under a blue one of 6, which
        // leaves a white ring 2 points wide.
        circle(cr, at, 22, kUserBlue, 0.12);
        circle(cr, at, 8, ui::Color::white());
        circle(cr, at, 6, kUserBlue);
    }
}

// A pin is drawn from shapes and its image is not looked at; any other marker shows its image, or
// nothing when it has none.
void TreePainter::drawAnnotationView(mapkit::AnnotationView& marker, ui::Rect b) {
    if (auto* pin = dynamic_cast<mapkit::PinAnnotationView*>(&marker)) {
        cairo_t* cr = p_.cr();
        const ui::Color head = pin->pinColor() == mapkit::PinColor::Green    ? kPinGreen
                               : pin->pinColor() == mapkit::PinColor::Purple ? kPinPurple
                                                                             : kPinRed;
        // The head shrinks with a narrow view: a width of 32 gives the full radius of 8, a width
        // of 16 gives 6.
        const double cx = b.midX(), r = std::min(b.width() / 2 - 2, 8.0);
        // The needle goes first and starts 2 points inside the white disc, which then hides its
        // upper end. Its lower end is the middle of the view's bottom edge.
        p_.line({cx, b.minY() + 2 * r}, {cx, b.maxY()}, kInk, 2);
        circle(cr, {cx, b.minY() + r + 1}, r + 1, ui::Color::white());
        circle(cr, {cx, b.minY() + r + 1}, r, head);
        circle(cr, {cx - r / 3, b.minY() + r * 2 / 3 + 1}, r / 3, ui::Color::white(), 0.6);
        return;
    }
    if (const auto& image = marker.image()) p_.drawImage(image, b);
}

// Callout, scale bar and compass are drawn in that order, so the compass lies on top where they
// meet.
void TreePainter::drawMapOverContent(mapkit::MapView& map, ui::Rect b) {
    cairo_t* cr = p_.cr();
    // The selected marker's callout, above it.
    if (auto view = map.selectedAnnotationView(); view && view->canShowCallout() && !view->isHidden()) {
        // A marker without an annotation counts as one with an empty title, and neither gets a
        // callout.
        const std::string title = view->annotation() ? view->annotation()->title() : std::string();
        if (!title.empty()) {
            const TextStyle style(ui::Font::systemFont(kCalloutFont), kInk, ui::TextAlignment::Center);
            const ui::Size text = ui::TextMetrics::measure(title, style.font, kCalloutWidest);
            // The padding is 10 points at the sides and 6 above and below, and must match the
            // offsets in drawWrapped below. A text of 100 by 16 gives a bubble of 120 by 28.
            const double w = text.width + 20, h = text.height + 12, tip = 8;
            const ui::Rect f = view->frame();
            // Keeps the bubble 4 points inside the view while the tip stays over the marker's
            // middle. The inner max is needed because std::clamp requires its upper bound not to
            // be below the lower one: in a view 200 wide a bubble of 240 would give -44, so it
            // starts at 4.
            double x = std::clamp(f.midX() - w / 2, b.minX() + 4, std::max(b.minX() + 4, b.maxX() - 4 - w));
            const double bottom = f.minY() - 2;
            const ui::Rect bubble(x, bottom - tip - h, w, h);
            cairo_new_path(cr);
            p_.roundedRectPath(bubble, 6);
            // The tip's base lies half a point inside the bubble, so the two fills join without a
            // gap.
            cairo_move_to(cr, f.midX() - tip, bubble.maxY() - 0.5);
            cairo_line_to(cr, f.midX(), bottom);
            cairo_line_to(cr, f.midX() + tip, bubble.maxY() - 0.5);
            cairo_close_path(cr);
            setSource(cr, ui::Color::white());
            // Keeps the path, which the outline below strokes.
            cairo_fill_preserve(cr);
            setSource(cr, kCalloutLine);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // Both outlines run across the tip's base; this white strip paints them over, stopping
            // a point short of each side so that the slanted edges stay.
            p_.fillRect(ui::Rect(f.midX() - tip + 1, bubble.maxY() - 1.5, 2 * tip - 2, 2), ui::Color::white());
            p_.drawWrapped(title, style, ui::Rect(bubble.x() + 10, bubble.y() + 6, text.width, text.height));
        }
    }

    if (map.showsMapScaleBar()) {
        const auto bar = map.scaleBar();
        const ui::Point at = map.mapScaleBarPosition();
        const TextStyle style(ui::Font::systemFont(11), kInk);
        p_.drawLine(bar.text, style, at.x, at.y);
        const double y = at.y + ui::TextMetrics::lineHeight(style.font) + 3;
        // The same bracket twice: the wide white stroke first, then the ink, leaving a white rim
        // of one point that sets it off from the map.
        for (const auto& [colour, width] : {std::pair{ui::Color::white(), 4.0}, std::pair{kInk, 2.0}}) {
            cairo_new_path(cr);
            cairo_move_to(cr, at.x, y - 4);
            cairo_line_to(cr, at.x, y);
            cairo_line_to(cr, at.x + bar.length, y);
            cairo_line_to(cr, at.x + bar.length, y - 4);
            cairo_set_line_width(cr, width);
            setSource(cr, colour);
            cairo_stroke(cr);
        }
    }

    // The compass: a white disc with the needle pointing north.
    const ui::Point c{map.compassPosition().x + 16, map.compassPosition().y + 16};
    // The compass position is the top left corner of a 32-point square, hence the centre 16 points
    // in. The fill uses up the path, so the outline below builds the circle again.
    circle(cr, c, 16, ui::Color::white(), 0.9);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, 16, 0, 2 * M_PI);
    setSource(cr, kCalloutLine);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // With y growing downwards, -1 is the red half pointing up and 1 the grey half pointing down.
    for (const auto& [dir, colour] : {std::pair{-1.0, kPinRed}, std::pair{1.0, ui::Color::rgb(158, 158, 158)}}) {
        cairo_new_path(cr);
        cairo_move_to(cr, c.x - 5, c.y);
        cairo_line_to(cr, c.x, c.y + dir * 12);
        cairo_line_to(cr, c.x + 5, c.y);
        cairo_close_path(cr);
        setSource(cr, colour);
        cairo_fill(cr);
    }
}

}  // namespace render::detail
