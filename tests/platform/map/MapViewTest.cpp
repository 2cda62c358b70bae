/*
 * Drives a map view through its public calls and checks zoom limits, marker views, selection, user
 * tracking, regions and the scale bar. The Screen delegate stands in for an application screen: it
 * supplies marker views from the map's reuse pool and logs the selection and failure calls it
 * gets, so tests can compare their exact order. marker() builds annotations whose subtitle doubles
 * as the reuse identifier. Location failures come through the fixture's scripted provider and
 * reach the log only after the event loop has run.
 */
#include "platform/map/MapView.h"

#include <cmath>

#include "MapTestSupport.h"

namespace {

using maptest::MapTest;

// A screen's part of the map: route markers of its own, reused by identifier, and a log
// of the selections reported.
struct Screen : mapkit::MapViewDelegate {
    // Returning null for the title "pin" leaves the choice of view to the map. Otherwise a waiting
    // view with the same identifier is taken first, and made counts just the views built new,
    // which lets a test tell reuse from creation.
    mapkit::AnnotationViewPtr mapViewViewForAnnotation(mapkit::MapView& map, const mapkit::AnnotationPtr& a) override {
        if (a->title() == "pin") return nullptr;
        const std::string id = a->subtitle();
        auto view = map.dequeueReusableAnnotationViewWithIdentifier(id);
        if (!view) {
            view = std::make_shared<mapkit::AnnotationView>(a, id);
            ++made;
        }
        // A view from the pool was last used for another annotation, so it must be pointed at this
        // one before it is shown.
        view->setAnnotation(a);
        // 40 by 60 pixels at scale 2 make a marker of 20 by 30 points.
        view->setImage(std::make_shared<ui::Image>(40, 60, 2.0));
        // Moving the centre up by 15, half the marker's height, puts its bottom edge on the
        // coordinate.
        view->setCenterOffset({0, -15});
        return view;
    }
    void mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& v) override {
        log.push_back("select " + v.annotation()->title());
    }
    void mapViewDidDeselectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& v) override {
        log.push_back("deselect " + v.annotation()->title());
    }
    void mapViewDidFailToLocateUserWithError(mapkit::MapView&, const ui::Error& e) override {
        log.push_back("fail " + std::to_string(e.code));
    }
    int made = 0;
    std::vector<std::string> log;
};

// The kind goes into the subtitle, which Screen uses as the reuse identifier. Markers with equal
// kinds can therefore share views.
std::shared_ptr<mapkit::PointAnnotation> marker(const std::string& title, const std::string& kind,
                                                mapkit::Coordinate at = {39.95, 116.34}) {
    auto a = std::make_shared<mapkit::PointAnnotation>();
    a->setTitle(title);
    a->setSubtitle(kind);
    a->setCoordinate(at);
    return a;
}

TEST_F(MapTest, ZoomStaysBetweenThreeAndNineteen) {
    mapkit::MapView map({0, 0, 320, 480});
    map.setZoomLevel(17);
    EXPECT_TRUE(map.zoomIn());
    EXPECT_TRUE(map.zoomIn());
    EXPECT_EQ(map.zoomLevel(), 19.0f);
    EXPECT_FALSE(map.zoomIn());
    EXPECT_EQ(map.zoomLevel(), 19.0f);
    // From 18.5 a full step would pass the upper limit. The call still returns true because the
    // level changed, and it ends on 19 itself.
    map.setZoomLevel(18.5f);
    EXPECT_TRUE(map.zoomIn());
    EXPECT_EQ(map.zoomLevel(), 19.0f);  // held at the end, exactly
    for (float asked : {2.0f, -40.0f}) {
        map.setZoomLevel(asked);
        EXPECT_EQ(map.zoomLevel(), 3.0f);
    }
    EXPECT_FALSE(map.zoomOut());
    // NaN compares false with both limits, so a clamp made of comparisons alone would let it
    // through. The level has to remain a number, here the 3 it already had.
    map.setZoomLevel(std::nanf(""));
    EXPECT_EQ(map.zoomLevel(), 3.0f);
    map.setZoomLevel(40);
    EXPECT_EQ(map.zoomLevel(), 19.0f);
}

TEST_F(MapTest, MarkersAreAskedForOnceAndReusedByIdentifier) {
    auto screen = std::make_shared<Screen>();
    mapkit::MapView map({0, 0, 320, 480});
    map.setDelegate(screen.get());
    map.setZoomLevel(17);
    map.setCenterCoordinate({39.95, 116.34});
    auto start = marker("start", "start_node"), rail = marker("rail", "rail_node", {39.951, 116.34});
    // start is passed twice, yet it counts as one annotation and its view is asked for once.
    map.addAnnotations({start, rail, start});
    EXPECT_EQ(map.annotations().size(), 2u);
    EXPECT_EQ(screen->made, 2);
    auto startView = map.viewForAnnotation(start), railView = map.viewForAnnotation(rail);
    ASSERT_TRUE(startView && railView);
    EXPECT_EQ(startView->superview().get(), &map);

    // Placed at their places, the picture's size, moved by the centre offset.
    map.layoutIfNeeded();
    // The coordinate is the map's centre, at (160, 240) in the view. Half the width of 20 gives x
    // = 150, and half the height of 30 plus the offset of 15 gives y = 210.
    EXPECT_EQ(startView->frame(), ui::Rect(160 - 10, 240 - 15 - 15, 20, 30));
    const double up = (mapkit::mapPointForCoordinate({39.95, 116.34}).y -
                       mapkit::mapPointForCoordinate({39.951, 116.34}).y) *
                      mapkit::pointsPerMapPoint(17);
    // Map points grow downwards, so the more northern marker has the smaller y. The gap between
    // the two places, scaled to zoom 17, is the distance between the frames.
    EXPECT_NEAR(railView->frame().y(), startView->frame().y() - up, 1e-9);

    // Removed, the views wait under their identifiers and serve the next markers of their kind.
    map.removeAnnotations(map.annotations());
    EXPECT_TRUE(map.annotations().empty());
    EXPECT_EQ(startView->superview(), nullptr);
    auto rail2 = marker("rail 2", "rail_node"), end = marker("end", "end_node");
    map.addAnnotations({rail2, end});
    // rail2 has the identifier of a removed marker and gets that very view, while "end_node" has
    // none waiting and raises made from 2 to 3.
    EXPECT_EQ(map.viewForAnnotation(rail2), railView);
    EXPECT_EQ(railView->annotation(), rail2);
    EXPECT_NE(map.viewForAnnotation(end), startView);
    EXPECT_EQ(screen->made, 3);
    EXPECT_EQ(map.dequeueReusableAnnotationViewWithIdentifier("start_node"), startView);
    // Dequeuing takes the view out of the pool, so a second request finds nothing and one view
    // cannot serve two annotations.
    EXPECT_EQ(map.dequeueReusableAnnotationViewWithIdentifier("start_node"), nullptr);

    // Without an answer the map's pin marks the place.
    auto pinned = marker("pin", "");
    map.addAnnotation(pinned);
    EXPECT_EQ(map.viewForAnnotation(pinned)->className(), "PinAnnotationView");
}

TEST_F(MapTest, EveryChangeOfSelectionIsReportedOnce) {
    auto screen = std::make_shared<Screen>();
    auto map = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, 320, 480});
    map->setDelegate(screen.get());
    map->setCenterCoordinate({39.95, 116.34});
    map->setZoomLevel(17);
    auto a = marker("a", "rail_node", {39.95, 116.339}), b = marker("b", "rail_node", {39.95, 116.341});
    map->addAnnotations({a, b});
    map->selectAnnotation(a, true);
    map->selectAnnotation(a, true);
    // Selecting the annotation that is already selected adds no second entry.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"select a"}));
    map->selectAnnotation(b, true);
    // The old selection is closed before the new one is reported, so a delegate does not see two
    // annotations selected at once.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"select a", "deselect a", "select b"}));
    EXPECT_TRUE(map->viewForAnnotation(b)->isSelected());
    EXPECT_FALSE(map->viewForAnnotation(a)->isSelected());
    // An annotation not on the map is not selected.
    map->selectAnnotation(marker("elsewhere", "rail_node"), true);
    // The refused request must also leave the earlier selection of b untouched.
    EXPECT_EQ(map->selectedAnnotations(), std::vector<mapkit::AnnotationPtr>{b});

    // A finger: on a marker it selects it, on the ground it clears the selection.
    ui.window()->addSubview(map);
    // The markers need their frames before a tap can be aimed at one of them.
    map->layoutIfNeeded();
    screen->log.clear();
    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(map, "a")));
    EXPECT_EQ(screen->log, (std::vector<std::string>{"deselect b", "select a"}));
    // This point is far down and to the left of both markers, which lie at the height of the
    // centre, so the tap meets bare ground.
    ASSERT_TRUE(ui::test::tap(map, ui::Point{20, 400}));
    EXPECT_EQ(screen->log.back(), "deselect a");
    EXPECT_TRUE(map->selectedAnnotations().empty());

    // Removing the selected annotation leaves nothing selected.
    map->selectAnnotation(b, false);
    map->removeAnnotation(b);
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

TEST_F(MapTest, FollowingKeepsTheUserInTheCentreAndFailuresReachTheMapShowingThem) {
    auto screen = std::make_shared<Screen>();
    mapkit::MapView map({0, 0, 320, 480});
    map.setDelegate(screen.get());
    map.setShowsUserLocation(true);
    // Showing the user makes the map a client of the provider, and hiding the user below gives
    // that up again.
    EXPECT_EQ(provider->locatingClients(), 1u);
    mapkit::UserLocation here;
    here.location = mapkit::Coordinate{39.9490, 116.3440};
    map.updateLocationData(here);
    // Without tracking, a new position does not move the map, which still has its default centre.
    EXPECT_EQ(map.centerCoordinate(), mapkit::Coordinate{});
    map.setUserTrackingMode(mapkit::UserTrackingMode::Follow);
    // Switching to Follow uses the position already received, without waiting for the next update.
    EXPECT_NEAR(map.centerCoordinate().latitude, 39.9490, 1e-9);
    here.location = mapkit::Coordinate{39.9500, 116.3450};
    map.updateLocationData(here);
    map.updateLocationData(mapkit::UserLocation{});  // a report without a position moves nothing
    EXPECT_NEAR(map.centerCoordinate().longitude, 116.3450, 1e-9);

    provider->failLocating(mapkit::kLocationErrorDenied);
    EXPECT_TRUE(screen->log.empty());  // on the next turn
    ui::test::runUntilIdle();
    EXPECT_EQ(screen->log, (std::vector<std::string>{"fail 4"}));
    map.setShowsUserLocation(false);
    EXPECT_EQ(provider->locatingClients(), 0u);
    provider->failLocating(mapkit::kLocationErrorNetwork);
    ui::test::runUntilIdle();
    // The map is no longer a client, so the second failure adds nothing to the one entry logged
    // before.
    EXPECT_EQ(screen->log.size(), 1u);
}

TEST_F(MapTest, RegionsAndTheScaleBar) {
    mapkit::MapView map({0, 0, 320, 480});
    const mapkit::CoordinateRegion asked{{39.95, 116.34}, {0.02, 0.02}};
    const auto fit = map.regionThatFits(asked);
    EXPECT_EQ(fit.center, asked.center);
    // The view is taller than wide: the width holds the span, the height shows more.
    EXPECT_NEAR(fit.span.longitudeDelta, 0.02, 1e-9);
    // 0.02 degrees across 320 points make 0.03 degrees of longitude scale over 480 points. At
    // latitude 39.95 that is multiplied by the cosine, about 0.77, giving roughly 0.023 degrees of
    // latitude, still more than the 0.02 asked for.
    EXPECT_GT(fit.span.latitudeDelta, 0.02);
    map.setRegion(asked, true);
    EXPECT_NEAR(map.region().span.longitudeDelta, 0.02, 1e-7);
    EXPECT_NEAR(map.centerCoordinate().latitude, 39.95, 1e-9);

    map.setZoomLevel(17);
    const auto bar = map.scaleBar();
    // The bar stands for a round distance and its length follows from that, so text and length
    // have to agree at the current scale.
    EXPECT_NEAR(bar.length, bar.meters / map.metersPerPoint(), 1e-9);
    EXPECT_LE(bar.length, 50);
    EXPECT_GT(bar.length, 20);
    EXPECT_EQ(bar.text, "20米");
    map.setZoomLevel(6);
    // Eleven levels further out, a point covers 2^11 = 2048 times as much ground, so the bar picks
    // a new round distance and its text changes from metres to kilometres.
    EXPECT_EQ(map.scaleBar().text, "50公里");
}

}  // namespace
