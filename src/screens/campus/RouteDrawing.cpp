/*
 * Draws one transit route on a map and lets two buttons walk through its markers.
 * mapWithTransitRoutePlan() comes first: it clears the old state, fixes the markers' order and
 * adds them with the line. As the map asks for views, getRouteAnnotationView() lists them in that
 * order, and the buttons move an index along the list. didSelect() brings the index back in line
 * when the user picks a marker directly.
 */
#include "screens/campus/RouteDrawing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/foundation/Paths.h"
#include "platform/image/ImageCodec.h"

namespace {

// What each kind of marker looks like and is reused as.
struct Kind {
    const char* identifier;
    const char* icon;  // in the facility's bundle
};
// Indexed by marker type, so the order must match the constants below. Types up to kRail have a
// fixed picture; those after it are turned to the marker's degree.
constexpr Kind kKinds[] = {
    {"start_node", "images/route_start.png"},     {"end_node", "images/route_end.png"},
    {"bus_node", "images/route_bus.png"},         {"rail_node", "images/route_rail.png"},
    {"route_node", "images/route_direction.png"}, {"waypoint_node", "images/route_waypoint.png"},
};
constexpr std::int32_t kStart = 0, kEnd = 1, kRail = 3, kLastKind = 5;

ui::ImagePtr icon(const char* name) {
    const auto path = RouteDrawing::getMyBundlePath(name);
    return path ? ui::Image::withContentsOfFile(*path) : nullptr;
}

}  // namespace

void RouteDrawing::mapWithTransitRoutePlan(mapkit::MapView& map,
                                           const std::function<std::string(const std::string&)>& title) {
    // Cleared even when there is no plan, so the buttons cannot step through a former route's
    // views.
    reset();
    if (!transitRoutePlan_) return;
    const mapkit::RouteLine& route = *transitRoutePlan_;
    const auto marker = [&](std::int32_t type, mapkit::Coordinate at, const std::string& instruction) {
        auto m = make_();
        m->setType(type);
        m->setCoordinate(at);
        m->setTitle(title ? title(instruction) : instruction);
        return m;
    };
    // Made first, so that the route's order is known whenever the map asks for a view.
    const std::size_t n = route.steps.size();
    std::shared_ptr<RouteMarker> start, end;
    std::vector<std::shared_ptr<RouteMarker>> steps;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) start = marker(kStart, route.starting.location, route.steps[i].instruction);
        else if (i == n - 1) end = marker(kEnd, route.terminal.location, route.steps[i].instruction);
        steps.push_back(marker(kRail, route.steps[i].entrance, route.steps[i].instruction));
    }
    // The order used for stepping differs from the order of adding below. Three steps give start,
    // s0, s1, s2, end here, while the map receives start, s0, s1, end, s2.
    if (start) order_.push_back(start);
    order_.insert(order_.end(), steps.begin(), steps.end());
    if (end) order_.push_back(end);
    // The map gets them as the steps go: the start before the first step's, the end before the last's.
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) map.addAnnotation(start);
        else if (i == n - 1) map.addAnnotation(end);
        map.addAnnotation(steps[i]);
    }
    const std::vector<mapkit::MapPoint> points = mapkit::routePoints(route);
    map.addOverlay(mapkit::Polyline::polylineWithPoints(points.data(), points.size()));
}

mapkit::AnnotationViewPtr RouteDrawing::getRouteAnnotationView(mapkit::MapView& map,
                                                               const mapkit::AnnotationPtr& annotation) {
    // Null tells the caller that the annotation is not one of this route's markers or has a type
    // outside the table.
    auto marker = annotation && isOwn_(*annotation) ? std::dynamic_pointer_cast<RouteMarker>(annotation) : nullptr;
    if (!marker || marker->type() < 0 || marker->type() > kLastKind) return nullptr;
    const Kind& kind = kKinds[marker->type()];
    auto view = map.dequeueReusableAnnotationViewWithIdentifier(kind.identifier);
    if (marker->type() <= kRail) {
        if (!view) {
            view = std::make_shared<mapkit::AnnotationView>(annotation, kind.identifier);
            view->setImage(icon(kind.icon));
            // Comes after the image, since the offset needs the view's height: at 40 high it is
            // -20, which lifts the view so that its bottom edge, not its middle, marks the point.
            if (marker->type() <= kEnd) view->setCenterOffset({0, -view->frame().height() / 2});
            view->setCanShowCallout(true);
        }
    } else {
        if (view) view->redraw();
        else {
            view = std::make_shared<mapkit::AnnotationView>(annotation, kind.identifier);
            view->setCanShowCallout(true);
        }
        // Set on each request, even for a reused view, because the degree belongs to the marker
        // and not to the kind.
        const auto base = icon(kind.icon);
        view->setImage(base ? imageRotatedByDegrees(*base, marker->degree()) : nullptr);
    }
    view->setAnnotation(annotation);
    // Listed once, where its marker stands in the route.
    if (std::find(viewsArray_.begin(), viewsArray_.end(), view) == viewsArray_.end()) {
        const auto place = [&](const mapkit::AnnotationPtr& a) {
            return std::find(order_.begin(), order_.end(), a) - order_.begin();
        };
        // Views may be requested in any order, so each goes before the first one whose marker
        // comes later: with markers 0 and 3 listed, marker 1 lands between them. The view needs
        // its annotation by now, as later searches read it.
        const auto at = std::find_if(viewsArray_.begin(), viewsArray_.end(),
                                     [&](const auto& v) { return place(v->annotation()) > place(annotation); });
        viewsArray_.insert(at, view);
    }
    return view;
}

mapkit::OverlayViewPtr RouteDrawing::lineView(const mapkit::OverlayPtr& overlay) {
    auto line = std::dynamic_pointer_cast<mapkit::Polyline>(overlay);
    if (!line) return nullptr;
    auto view = std::make_shared<mapkit::PolylineView>(line);
    view->setFillColor(ui::Color{0, 1, 1, 1});
    view->setStrokeColor(ui::Color{0, 0, 1, 0.7});
    view->setLineWidth(3);
    return view;
}

void RouteDrawing::rightButtonClick(mapkit::MapView& map) { step(map, 1); }
void RouteDrawing::leftButtonClick(mapkit::MapView& map) { step(map, -1); }

// At either end the click does nothing. After a reset the index is 0, so the first click to the
// right goes to the second view.
void RouteDrawing::step(mapkit::MapView& map, std::int32_t by) {
    const std::int32_t to = viewsIndex_ + by;
    if (to < 0 || to >= static_cast<std::int32_t>(viewsArray_.size())) return;
    viewsIndex_ = to;
    const auto& view = viewsArray_[static_cast<std::size_t>(to)];
    const auto annotation = view->annotation();
    if (!annotation) return;
    // The map reports the selection it is asked for unless it is already the selected one.
    const auto selected = map.selectedAnnotations();
    // Set before the selection is requested, so that didSelect() can tell this report from a
    // user's tap. Were it set when no report follows, the next real tap would be taken for a
    // button's.
    isBtnClick_ = std::find(selected.begin(), selected.end(), annotation) == selected.end();
    map.setCenterCoordinate(annotation->coordinate());
    map.bringSubviewToFront(view);
    map.mapForceRefresh();
    map.selectAnnotation(annotation, true);
}

// A button has already moved the index, so its report only uses up the flag; a tap on the view at
// 4 sets the index to 4, and the next step right goes to 5. Views not listed give false and change
// nothing.
bool RouteDrawing::didSelect(mapkit::AnnotationView& view) {
    const auto it = std::find_if(viewsArray_.begin(), viewsArray_.end(),
                                 [&](const auto& v) { return v.get() == &view; });
    if (it == viewsArray_.end()) return false;
    if (isBtnClick_) isBtnClick_ = false;
    else viewsIndex_ = static_cast<std::int32_t>(it - viewsArray_.begin());
    return true;
}

void RouteDrawing::reset() {
    order_.clear();
    viewsArray_.clear();
    viewsIndex_ = 0;
    isBtnClick_ = false;
}

// Checks the bundle's directory but not the named file, so a path may still lead to no file. The
// error code form keeps a failed check from throwing.
std::optional<std::string> RouteDrawing::getMyBundlePath(const std::string& name) {
    const std::filesystem::path bundle = std::filesystem::path(fnd::Paths::resources()) / mapkit::kResourceBundle;
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_directory(bundle, ec)) return std::nullopt;
    return (bundle / name).string();
}

// The result keeps the source's size, so corners turned beyond the edge are cut off. An image
// known only by its path is decoded first; if no pixels can be had, the new image is returned
// unfilled.
ui::ImagePtr imageRotatedByDegrees(const ui::Image& image, double degrees) {
    std::optional<ui::Image> decoded;
    if (!image.hasPixels() && !image.path.empty()) {
        std::string bytes;
        if (fnd::readFile(image.path, bytes)) decoded = net::decodeImage(bytes);
        if (decoded) decoded->scale = image.scale;
    }
    const ui::Image& source = decoded ? *decoded : image;
    auto out = std::make_shared<ui::Image>(source.width, source.height, source.scale);
    if (!source.hasPixels()) return out;
    const double turn = degrees * std::numbers::pi / 180, c = std::cos(turn), s = std::sin(turn);
    const double cx = source.width / 2.0, cy = source.height / 2.0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            // Each pixel of the canvas shows the source's pixel that the turn brings there.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Looking backwards from the canvas leaves no holes, and the 0.5 measures from pixel
            // centres. For 4 by 4 at 90 degrees, canvas pixel (3, 0) has dx 1.5 and dy -1.5, which
            // gives source (0, 0): the top left moves to the top right, a clockwise turn.
            const int sx = static_cast<int>(std::floor(c * dx + s * dy + cx));
            const int sy = static_cast<int>(std::floor(-s * dx + c * dy + cy));
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            std::copy_n(source.pixel(sx, sy), 4, out->pixel(x, y));
        }
    return out;
}
