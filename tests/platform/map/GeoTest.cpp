#include "platform/map/Geo.h"

#include <gtest/gtest.h>

namespace {

using mapkit::Coordinate;

// GeographicLib's reference values on the WGS84 ellipsoid: a degree of the equator, a
// quarter meridian, and JFK to LHR as its documentation gives it.
TEST(Geo, DistancesAreGeodesicsOnTheEllipsoid) {
    struct Case {
        Coordinate a, b;
        double meters;
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, 111319.490793},
        {{0, 0}, {90, 0}, 10001965.729313},
        {{40.6, -73.8}, {51.6, -0.5}, 5551759.400319},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(mapkit::metersBetweenCoordinates(c.a, c.b), c.meters, 1e-5) << c.a << " " << c.b;
        EXPECT_NEAR(mapkit::metersBetweenCoordinates(c.b, c.a), c.meters, 1e-5);
    }
    EXPECT_EQ(mapkit::metersBetweenCoordinates({39.95, 116.34}, {39.95, 116.34}), 0);
    EXPECT_NEAR(mapkit::initialBearing({0, 0}, {0, 1}), 90, 1e-9);
    EXPECT_NEAR(mapkit::initialBearing({0, 0}, {1, 0}), 0, 1e-9);
}

TEST(Geo, TheProjectionGoesBothWays) {
    const mapkit::MapPoint centre = mapkit::mapPointForCoordinate({0, 0});
    EXPECT_DOUBLE_EQ(centre.x, mapkit::kWorldSize / 2);
    EXPECT_NEAR(centre.y, mapkit::kWorldSize / 2, 1e-6);
    // North is up: a place further north lies higher on the plane.
    EXPECT_LT(mapkit::mapPointForCoordinate({40, 116}).y, mapkit::mapPointForCoordinate({39, 116}).y);
    for (const Coordinate c : {Coordinate{39.9490, 116.3440}, Coordinate{-33.86, 151.21}, Coordinate{85, -179.9}}) {
        const Coordinate back = mapkit::coordinateForMapPoint(mapkit::mapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9) << c;
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9) << c;
    }
    // At zoom 20 a map point is a screen point; each level halves it.
    EXPECT_DOUBLE_EQ(mapkit::pointsPerMapPoint(20), 1);
    EXPECT_DOUBLE_EQ(mapkit::pointsPerMapPoint(17), 0.125);
    // A map point on the ground: the equator's length over the world's width, less away from it.
    EXPECT_NEAR(mapkit::metersPerMapPointAtLatitude(0) * mapkit::kWorldSize, 40075016.686, 1e-3);
    EXPECT_NEAR(mapkit::metersPerMapPointAtLatitude(60), mapkit::metersPerMapPointAtLatitude(0) / 2, 1e-12);
}

}  // namespace
