#pragma once
// A planned route on a map screen: a marker at its start, at the entrance of every step and
// at its end, each with the facility's route icon and a callout of its step's instruction,
// one line along all the steps' points, and two buttons that step the map from marker to
// marker in route order. The way-to-school, transit and nearby-map screens each hold one,
// with their own marker class.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/map/MapView.h"
#include "platform/map/Search.h"

// A route marker: a point annotation with its kind (0 start, 1 end, 2 bus, 3 rail,
// 4 direction, 5 waypoint) and the turn of its icon in degrees.
class RouteMarker : public mapkit::PointAnnotation {
public:
    std::int32_t type() const { return type_; }
    void setType(std::int32_t t) { type_ = t; }
    std::int32_t degree() const { return degree_; }
    void setDegree(std::int32_t d) { degree_ = d; }

private:
    std::int32_t type_ = 0, degree_ = 0;
};

// The markers of the three route screens, one class each: a screen's view maker takes only its own.
class RouteAnnotation final : public RouteMarker {};
class RouteAnnotation2 final : public RouteMarker {};
class RouteAnnotation4 final : public RouteMarker {};

class RouteDrawing {
public:
    template <class Marker>
    static RouteDrawing of() {
        return RouteDrawing([] { return std::make_shared<Marker>(); },
                            [](const mapkit::Annotation& a) { return dynamic_cast<const Marker*>(&a) != nullptr; });
    }

    // The route on the map (the first route of the last answer that had one).
    const std::optional<mapkit::RouteLine>& transitRoutePlan() const { return transitRoutePlan_; }
    void setTransitRoutePlan(mapkit::RouteLine route) { transitRoutePlan_ = std::move(route); }

    // Adds the markers (start titled with the first step's instruction, then each step's
    // at its entrance, the end with the last step's after the others: a route of one step
    // has no end marker) and one line through all the steps' points; the map stays where
    // it is. `title` makes a marker's title of an instruction (as it is by default).
    void mapWithTransitRoutePlan(mapkit::MapView& map,
                                 const std::function<std::string(const std::string&)>& title = {});

    // The view of one of this route's markers (null for any other annotation): the kind's
    // icon from the facility's bundle, the start and end standing on their point, a callout.
    mapkit::AnnotationViewPtr getRouteAnnotationView(mapkit::MapView& map, const mapkit::AnnotationPtr& annotation);
    // The route line's look: blue at 0.7, 3 points wide.
    static mapkit::OverlayViewPtr lineView(const mapkit::OverlayPtr& overlay);

    // One marker forward or back: centred, in front, selected with its callout.
    void rightButtonClick(mapkit::MapView& map);
    void leftButtonClick(mapkit::MapView& map);
    // A selected marker view: true when it is one of the route's (a tap moves the stepping
    // to it; the selection a step button made only clears the button's flag).
    bool didSelect(mapkit::AnnotationView& view);
    // The map has lost its markers: stepping starts over with the next route.
    void reset();

    const std::vector<mapkit::AnnotationViewPtr>& viewsArray() const { return viewsArray_; }
    std::int32_t viewsIndex() const { return viewsIndex_; }
    bool isBtnClick() const { return isBtnClick_; }

    // The full path of a file in the facility's resource bundle, or nothing when there is
    // no bundle or no name.
    static std::optional<std::string> getMyBundlePath(const std::string& name);

private:
    RouteDrawing(std::function<std::shared_ptr<RouteMarker>()> make,
                 std::function<bool(const mapkit::Annotation&)> isOwn)
        : make_(std::move(make)), isOwn_(std::move(isOwn)) {}
    void step(mapkit::MapView& map, std::int32_t by);

    std::function<std::shared_ptr<RouteMarker>()> make_;
    std::function<bool(const mapkit::Annotation&)> isOwn_;
    std::optional<mapkit::RouteLine> transitRoutePlan_;
    // The route's markers in route order, and the views of those the map has asked for, in
    // the same order: one view per marker, never one of an earlier route.
    std::vector<mapkit::AnnotationPtr> order_;
    std::vector<mapkit::AnnotationViewPtr> viewsArray_;
    std::int32_t viewsIndex_ = 0;
    bool isBtnClick_ = false;
};

// The picture turned about its centre by the degrees (clockwise on screen), on a canvas of
// its own size: what the turn moves outside is cut off. A named picture is read from its file.
ui::ImagePtr imageRotatedByDegrees(const ui::Image& image, double degrees);
