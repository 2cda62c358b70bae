#pragma once
// What the map draws over its ground: overlays (a polyline of map points) and the views
// that say how an overlay looks. Overlay views are drawn by the map, not laid out as views.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/map/Geo.h"
#include "platform/ui/Color.h"
#include "platform/ui/Display.h"
#include "platform/ui/Object.h"

namespace mapkit {

class Overlay : public virtual ui::Object {
public:
    virtual MapRect boundingMapRect() const = 0;
};

using OverlayPtr = std::shared_ptr<Overlay>;

class Polyline : public Overlay {
public:
    // A line through count points, in their order (no points: an empty line); points that
    // are not on the world's plane are left out.
    static std::shared_ptr<Polyline> polylineWithPoints(const MapPoint* points, std::size_t count);

    const std::vector<MapPoint>& points() const { return points_; }
    std::size_t pointCount() const { return points_.size(); }
    MapRect boundingMapRect() const override { return boundingMapRect_; }

private:
    std::vector<MapPoint> points_;
    MapRect boundingMapRect_;
};

class OverlayView : public virtual ui::Object {
public:
    explicit OverlayView(OverlayPtr overlay) : overlay_(std::move(overlay)) {}
    const OverlayPtr& overlay() const { return overlay_; }

private:
    OverlayPtr overlay_;
};

using OverlayViewPtr = std::shared_ptr<OverlayView>;

// How a polyline is drawn: its stroke (colour and width in points); the fill colour is
// kept for closed shapes and not drawn for a line.
class PolylineView : public OverlayView {
public:
    explicit PolylineView(std::shared_ptr<Polyline> polyline) : OverlayView(std::move(polyline)) {}
    std::shared_ptr<Polyline> polyline() const { return std::dynamic_pointer_cast<Polyline>(overlay()); }

    std::optional<ui::Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<ui::Color> c) { ui::display::change(strokeColor_, c); }
    std::optional<ui::Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<ui::Color> c) { ui::display::change(fillColor_, c); }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { ui::display::change(lineWidth_, w); }

private:
    std::optional<ui::Color> strokeColor_, fillColor_;
    double lineWidth_ = 1;
};

}  // namespace mapkit
