/*
 * Converts between coordinates and map points, checks both, and measures distance and bearing.
 * Conversions use closed Mercator formulas on a sphere, while measurements go to GeographicLib's
 * ellipsoid. The functions share no state, and apart from coordinateFromTexts they do not validate
 * what they are given.
 */
#include "platform/map/Geo.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace mapkit {

namespace {

constexpr double kEarthRadius = 6378137.0;  // the sphere of the projection (WGS84's equator)

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The whole text must be one number once outer spaces are gone: "12.5" passes, "12.5N" and "+5" do
// not. from_chars ignores the locale but accepts "inf" and "nan", hence the isfinite test.
std::optional<double> plainNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

bool isValidCoordinate(Coordinate c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::abs(c.latitude) <= 90 &&
           std::abs(c.longitude) <= 180;
}

bool isValidMapPoint(MapPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.x <= kWorldSize && p.y >= 0 && p.y <= kWorldSize;
}

std::optional<Coordinate> coordinateFromTexts(std::string_view latitude, std::string_view longitude) {
    const auto lat = plainNumber(latitude), lon = plainNumber(longitude);
    if (!lat || !lon || !isValidCoordinate({*lat, *lon})) return std::nullopt;
    return Coordinate{*lat, *lon};
}

// Latitude 0, longitude 0 lands in the middle, at 134217728 both ways. The clamp keeps the poles,
// where the formula runs to infinity, on the edge of the world.
MapPoint mapPointForCoordinate(Coordinate c) {
    const double lat = radians(std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude));
    const double x = (c.longitude + 180.0) / 360.0 * kWorldSize;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * kWorldSize;
    return {x, y};
}

// The inverse: y = 0 gives n = pi and so the northern limit, about 85.05 degrees.
Coordinate coordinateForMapPoint(MapPoint p) {
    const double n = std::numbers::pi * (1.0 - 2.0 * p.y / kWorldSize);
    return {degrees(std::atan(std::sinh(n))), p.x / kWorldSize * 360.0 - 180.0};
}

// A single point gives a rectangle of zero size at that point.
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

// At zoom 18 this is 256 * 2^18 / 2^28 = 0.25.
double pointsPerMapPoint(double zoomLevel) { return 256.0 * std::exp2(zoomLevel) / kWorldSize; }

// Mercator stretches by 1 / cos(latitude), so a map point covers less ground away from the
// equator: about 0.149 m there, half that at 60 degrees.
double metersPerMapPointAtLatitude(double latitude) {
    return std::cos(radians(std::clamp(latitude, -kMaxLatitude, kMaxLatitude))) * 2.0 * std::numbers::pi *
           kEarthRadius / kWorldSize;
}

double metersBetweenCoordinates(Coordinate a, Coordinate b) {
    double s12 = 0;
    // Inverse returns the arc in degrees; the metres come back through s12.
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, s12);
    return s12;
}

double initialBearing(Coordinate from, Coordinate to) {
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, s12, azi1, azi2);
    // azi1 is the direction at the start; azi2, the one at the far end, generally differs on a
    // geodesic.
    return azi1;
}

}  // namespace mapkit
