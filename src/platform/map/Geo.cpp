#include "platform/map/Geo.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapkit {

namespace {

constexpr double kEarthRadius = 6378137.0;  // the sphere of the projection (WGS84's equator)

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

}  // namespace

MapPoint mapPointForCoordinate(Coordinate c) {
    const double lat = radians(std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude));
    const double x = (c.longitude + 180.0) / 360.0 * kWorldSize;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * kWorldSize;
    return {x, y};
}

Coordinate coordinateForMapPoint(MapPoint p) {
    const double n = std::numbers::pi * (1.0 - 2.0 * p.y / kWorldSize);
    return {degrees(std::atan(std::sinh(n))), p.x / kWorldSize * 360.0 - 180.0};
}

MapRect boundingMapRect(const std::vector<MapPoint>& points) {
    if (points.empty()) return {};
    double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

double pointsPerMapPoint(double zoomLevel) { return 256.0 * std::exp2(zoomLevel) / kWorldSize; }

double metersPerMapPointAtLatitude(double latitude) {
    return std::cos(radians(std::clamp(latitude, -kMaxLatitude, kMaxLatitude))) * 2.0 * std::numbers::pi *
           kEarthRadius / kWorldSize;
}

double metersBetweenCoordinates(Coordinate a, Coordinate b) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, s12);
    return s12;
}

double initialBearing(Coordinate from, Coordinate to) {
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, s12, azi1,
                                             azi2);
    return azi1;
}

}  // namespace mapkit
