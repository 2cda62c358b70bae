/*
 * Builds a whole map view, renders the window to an image and compares single pixels with expected
 * colours, so projection, layout and drawing are checked together. The Lines delegate supplies the
 * view for each overlay, and at() turns a position in points into a pixel. The second case feeds
 * the map, a polyline and the location service places that are not on the earth, then renders
 * again to show that the last good state survived. In both, the centre must be set before anything
 * is read from the picture, because expected positions are worked out from it.
 */
#include <limits>
#include <set>

#include "MapTestSupport.h"
#include "platform/render/Renderer.h"

namespace {

using maptest::MapTest;

// Only polylines are added in these tests. The cast would give a null pointer for another kind of
// overlay, so a test adding one needs its own branch here.
struct Lines : mapkit::MapViewDelegate {
    mapkit::OverlayViewPtr mapViewViewForOverlay(mapkit::MapView&, const mapkit::OverlayPtr& o) override {
        auto view = std::make_shared<mapkit::PolylineView>(std::dynamic_pointer_cast<mapkit::Polyline>(o));
        view->setStrokeColor(ui::Color::rgb(0, 0, 255));
        view->setLineWidth(6);
        return view;
    }
};

// The colour at a point of the picture (scale 2).
std::array<int, 3> at(const ui::Image& picture, ui::Point p) {
    // Positions are in points and the picture has two pixels to a point, so {160, 340} reads pixel
    // (320, 680).
    const auto* px = picture.pixel(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
    return {px[0], px[1], px[2]};
}

TEST_F(MapTest, TheMapIsDrawnWithItsLinesMarkersAndTheUser) {
    auto lines = std::make_shared<Lines>();
    auto map = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, 320, 480});
    // The map gets a raw pointer, so the test keeps the delegate alive in lines until the picture
    // is drawn.
    map->setDelegate(lines.get());
    map->setZoomLevel(17);
    const mapkit::Coordinate centre{39.9490, 116.3440};
    map->setCenterCoordinate(centre);
    map->setShowMapScaleBar(true);
    map->setMapScaleBarPosition({260, 10});
    map->setCompassPosition({15, 10});
    // A line across the map, 100 points below the centre.
    const auto left = map->convertPointToCoordinate({20, 340}), right = map->convertPointToCoordinate({300, 340});
    // The ends were converted from view points with the zoom and centre set above. Moving either
    // afterwards would shift the line away from the height of 340 that is sampled below.
    const mapkit::MapPoint points[] = {mapkit::mapPointForCoordinate(left), mapkit::mapPointForCoordinate(right)};
    map->addOverlay(mapkit::Polyline::polylineWithPoints(points, 2));
    auto place = std::make_shared<mapkit::PointAnnotation>();
    // This place is 120 points above the centre, which keeps the pin and its callout clear of the
    // user's dot and the line.
    place->setCoordinate(map->convertPointToCoordinate({160, 120}));
    place->setTitle("街角咖啡厅");
    map->addAnnotation(place);
    map->selectAnnotation(place, false);
    map->setShowsUserLocation(true);
    mapkit::UserLocation here;
    // The user stands at the map's centre, so the dot is expected in the middle of the 320 by 480
    // view, at (160, 240).
    here.location = centre;
    map->updateLocationData(here);
    ui.window()->addSubview(map);

    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty());
    // The line is 6 points wide and covers heights 337 to 343, so the sample falls in its middle.
    EXPECT_EQ(at(picture, {160, 340}), (std::array<int, 3>{0, 0, 255}));                 // the line
    EXPECT_EQ(at(picture, {160, 240}), (std::array<int, 3>{30, 136, 229}));              // the user's dot
    // The pin rises 36 points from its place at height 120, so its top is at 84 and the sample at
    // 93, two points right of the axis.
    EXPECT_EQ(at(picture, {160 + 2, 120 - 36 + 9}), (std::array<int, 3>{229, 57, 53}));  // the pin's head
    EXPECT_EQ(at(picture, {100, 420}), (std::array<int, 3>{243, 241, 236}));             // the ground
    // The callout stands above the pin, white around its title.
    EXPECT_EQ(at(picture, {160, 120 - 36 - 8 - 3}), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(MapTest, PlacesOffTheEarthAreRefusedAndTheFrameStillComes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    auto lines = std::make_shared<Lines>();
    auto map = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, 320, 480});
    map->setDelegate(lines.get());
    const mapkit::Coordinate centre{39.9490, 116.3440};
    map->setCenterCoordinate(centre);
    map->setShowsUserLocation(true);
    mapkit::UserLocation here;
    here.location = centre;
    map->updateLocationData(here);
    // While following, an accepted position also moves the centre, so a bad one that slipped
    // through would show in both checks below.
    map->setUserTrackingMode(mapkit::UserTrackingMode::Follow);
    ui.window()->addSubview(map);

    // Each entry has one fault: a latitude or longitude that is not a number, an infinite
    // latitude, a latitude past the pole, a longitude past -180.
    const mapkit::Coordinate bad[] = {{nan, 116.3}, {39.9, nan}, {inf, 0}, {91, 116.3}, {39.9, -181}};
    for (const auto& c : bad) {
        SCOPED_TRACE(testing::PrintToString(c));
        map->setCenterCoordinate(c);
        map->setRegion({c, {0.01, 0.01}});
        mapkit::UserLocation there;
        there.location = c;
        map->updateLocationData(there);  // the position is refused...
        auto place = std::make_shared<mapkit::PointAnnotation>();
        place->setCoordinate(c);
        map->addAnnotation(place);
        // NaN is unequal even to itself, so this comparison of a value with itself fails exactly
        // when the centre has become NaN.
        EXPECT_EQ(map->centerCoordinate().latitude, map->centerCoordinate().latitude) << "not NaN";
        EXPECT_NEAR(map->centerCoordinate().latitude, centre.latitude, 1e-9);
        EXPECT_EQ(map->userCoordinate(), std::optional(centre));
        EXPECT_TRUE(map->annotations().empty());
    }
    // Here the centre is good and only the span is not a number, so the span has to be checked
    // apart from the centre.
    map->setRegion({centre, {nan, 0.01}});
    EXPECT_NEAR(map->centerCoordinate().longitude, centre.longitude, 1e-9);
    // A line keeps only the points on the world's plane.
    const mapkit::MapPoint points[] = {
        mapkit::mapPointForCoordinate(centre), {nan, 1}, {-5, 1}, mapkit::mapPointForCoordinate({39.95, 116.35})};
    // The second point is not a number and the third lies left of the plane's edge at 0, which
    // leaves the first and the last.
    EXPECT_EQ(mapkit::Polyline::polylineWithPoints(points, 4)->pointCount(), 2u);

    // A location service hears such a fix as a report without a position.
    struct Heard : mapkit::LocationServiceDelegate {
        void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& l) override {
            reports.push_back(l.location);
        }
        std::vector<std::optional<mapkit::Coordinate>> reports;
    };
    auto heard = std::make_shared<Heard>();
    auto service = std::make_shared<mapkit::LocationService>();
    service->setDelegate(heard.get());
    service->startUserLocationService();
    provider->deliverFix({nan, nan});
    ui::test::runUntilIdle();
    // One entry holding nullopt shows that the bad fix was neither passed on nor silently dropped.
    EXPECT_EQ(heard->reports, (std::vector<std::optional<mapkit::Coordinate>>{std::nullopt}));

    // ...and the frame comes.
    const ui::Image picture = render::renderView(ui.window());
    EXPECT_EQ(at(picture, {160, 240}), (std::array<int, 3>{30, 136, 229}));  // the user's dot, in the centre
}

}  // namespace
