#include <set>

#include "MapTestSupport.h"
#include "platform/render/Renderer.h"

namespace {

using maptest::MapTest;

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
    const auto* px = picture.pixel(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
    return {px[0], px[1], px[2]};
}

TEST_F(MapTest, TheMapIsDrawnWithItsLinesMarkersAndTheUser) {
    auto lines = std::make_shared<Lines>();
    auto map = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, 320, 480});
    map->setDelegate(lines.get());
    map->setZoomLevel(17);
    const mapkit::Coordinate centre{39.9490, 116.3440};
    map->setCenterCoordinate(centre);
    map->setShowMapScaleBar(true);
    map->setMapScaleBarPosition({260, 10});
    map->setCompassPosition({15, 10});
    // A line across the map, 100 points below the centre.
    const auto left = map->convertPointToCoordinate({20, 340}), right = map->convertPointToCoordinate({300, 340});
    const mapkit::MapPoint points[] = {mapkit::mapPointForCoordinate(left), mapkit::mapPointForCoordinate(right)};
    map->addOverlay(mapkit::Polyline::polylineWithPoints(points, 2));
    auto place = std::make_shared<mapkit::PointAnnotation>();
    place->setCoordinate(map->convertPointToCoordinate({160, 120}));
    place->setTitle("街角咖啡厅");
    map->addAnnotation(place);
    map->selectAnnotation(place, false);
    map->setShowsUserLocation(true);
    mapkit::UserLocation here;
    here.location = centre;
    map->updateLocationData(here);
    ui.window()->addSubview(map);

    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(at(picture, {160, 340}), (std::array<int, 3>{0, 0, 255}));  // the line
    EXPECT_EQ(at(picture, {160, 240}), (std::array<int, 3>{30, 136, 229}));  // the user's dot
    EXPECT_EQ(at(picture, {160 + 2, 120 - 36 + 9}), (std::array<int, 3>{229, 57, 53}));  // the pin's head
    EXPECT_EQ(at(picture, {100, 420}), (std::array<int, 3>{243, 241, 236}));  // the ground
    // The callout stands above the pin, white around its title.
    EXPECT_EQ(at(picture, {160, 120 - 36 - 8 - 3}), (std::array<int, 3>{255, 255, 255}));
}

}  // namespace
