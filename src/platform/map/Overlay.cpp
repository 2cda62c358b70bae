#include "platform/map/Overlay.h"

namespace mapkit {

std::shared_ptr<Polyline> Polyline::polylineWithPoints(const MapPoint* points, std::size_t count) {
    auto line = std::make_shared<Polyline>();
    if (points && count) line->points_.assign(points, points + count);
    line->boundingMapRect_ = mapkit::boundingMapRect(line->points_);
    return line;
}

}  // namespace mapkit
