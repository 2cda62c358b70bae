#pragma once
// Places on the earth and on the map's plane. The map is one projection, spherical Web
// Mercator, onto map points: the world is kWorldSize map points wide and as high, x grows
// to the east and y to the south. Distances are geodesics on the WGS84 ellipsoid
// (GeographicLib), never measured on the plane.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace mapkit {

struct Coordinate {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    bool operator==(const Coordinate&) const = default;
};

struct CoordinateSpan {
    double latitudeDelta = 0, longitudeDelta = 0;
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

struct MapPoint {
    double x = 0, y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width = 0, height = 0;
    bool operator==(const MapSize&) const = default;
};

struct MapRect {
    MapPoint origin;
    MapSize size;
    bool operator==(const MapRect&) const = default;
};

// Map points across the world (2^28): at zoom level 20 one map point is one screen point.
inline constexpr double kWorldSize = 268435456.0;
// The projection reaches this far north and south.
inline constexpr double kMaxLatitude = 85.05112877980659;

// A place on the earth: both degrees finite, the latitude within ±90 and the longitude
// within ±180. Nothing else enters the facility (a centre, a region, the user's position,
// an annotation, a search's place, a setting); a NaN would spread through every sum.
bool isValidCoordinate(Coordinate c);
// A point on the map's plane: finite and within the world.
bool isValidMapPoint(MapPoint p);
// The place two decimal texts name (as the settings and user defaults keep them), or
// nullopt when either is not a plain number or the place is not a valid one.
std::optional<Coordinate> coordinateFromTexts(std::string_view latitude, std::string_view longitude);

MapPoint mapPointForCoordinate(Coordinate c);
Coordinate coordinateForMapPoint(MapPoint p);
// The smallest map rectangle holding every point (empty for none).
MapRect boundingMapRect(const std::vector<MapPoint>& points);

// Screen points per map point at a zoom level: the world is 256 · 2^zoom points wide.
double pointsPerMapPoint(double zoomLevel);
// Metres on the ground per map point at a latitude.
double metersPerMapPointAtLatitude(double latitude);

// The geodesic between two places on the WGS84 ellipsoid: its length in metres and the
// bearing at the start (degrees clockwise from north, -180…180).
double metersBetweenCoordinates(Coordinate a, Coordinate b);
double initialBearing(Coordinate from, Coordinate to);

inline std::ostream& operator<<(std::ostream& os, const Coordinate& c) {
    return os << "(" << c.latitude << ", " << c.longitude << ")";
}
inline std::ostream& operator<<(std::ostream& os, const MapPoint& p) { return os << "[" << p.x << ", " << p.y << "]"; }

}  // namespace mapkit
