#include "platform/map/Overlay.h"

namespace mapkit {

std::shared_ptr<Polyline> Polyline::polylineWithPoints(const MapPoint* points, std::size_t count) {
    auto line = std::make_shared<Polyline>();
    // Points off the world's plane are left out: the line runs through the others.
    for (std::size_t i = 0; points && i < count; ++i)
        if (isValidMapPoint(points[i])) line->points_.push_back(points[i]);
    line->boundingMapRect_ = mapkit::boundingMapRect(line->points_);
    return line;
}

}  // namespace mapkit
