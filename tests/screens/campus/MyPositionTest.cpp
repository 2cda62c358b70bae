#include "screens/campus/MyPositionViewController.h"

#include "MapScreensTestSupport.h"

namespace {

using maptest::kHome;

class MyPositionTest : public maptest::MapScreensTest {
protected:
    std::shared_ptr<MyPositionViewController> open() {
        auto screen = std::make_shared<MyPositionViewController>();
        screen->setTitle(MyPositionViewController::kTitle);
        return push(screen);
    }
    std::shared_ptr<ui::Button> key(const std::shared_ptr<MyPositionViewController>& s, long tag) {
        return std::dynamic_pointer_cast<ui::Button>(s->contentView()->viewWithTag(tag));
    }
};

TEST_F(MyPositionTest, FollowsTheUserFromTheFirstPositionAndZoomsBetweenThreeAndNineteen) {
    auto screen = open();
    const auto& mapView = screen->vqMapView();
    EXPECT_EQ(mapView->zoomLevel(), 17.0f);
    EXPECT_EQ(mapView->mapScaleBarPosition(), (ui::Point{320 - 60, 10}));
    EXPECT_EQ(mapView->compassPosition(), (ui::Point{15, 10}));
    EXPECT_TRUE(mapView->showsMapScaleBar());
    EXPECT_EQ(mapView->userTrackingMode(), mapkit::UserTrackingMode::Follow);
    EXPECT_TRUE(mapView->showsUserLocation());
    EXPECT_EQ(mapkit::LocationService::distanceFilter(), 100);
    EXPECT_FALSE(nav->canDragBack());
    EXPECT_EQ(key(screen, 11)->frame(), (ui::Rect{320 - 45, 504 - 200, 40, 40}));
    EXPECT_EQ(key(screen, 12)->frame(), (ui::Rect{320 - 45, 504 - 140, 40, 40}));

    // Until the first position the overlay holds the map's keys, but not the way back.
    EXPECT_TRUE(overlayShown(*screen));
    EXPECT_TRUE(console.contains("start locate"));
    ui::test::tapText(ui.window(), "放大");
    EXPECT_EQ(mapView->zoomLevel(), 17.0f);
    EXPECT_TRUE(nav->navigationBar()->showsBackButton());
    fix();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_NEAR(mapView->centerCoordinate().latitude, kHome.latitude, 1e-9);
    // A second position only moves the mark (and the map that follows it).
    const mapkit::Coordinate further{kHome.latitude + 0.01, kHome.longitude};
    fix(further);
    EXPECT_EQ(mapView->userCoordinate(), further);
    EXPECT_NEAR(mapView->centerCoordinate().latitude, further.latitude, 1e-9);

    struct Step {
        const char* key;
        int times;
        float level;
        bool inEnabled, outEnabled;
    };
    for (const Step& s :
         {Step{"放大", 2, 19, false, true}, Step{"缩小", 1, 18, true, true}, Step{"放大", 1, 19, false, true},
          Step{"缩小", 16, 3, true, false}, Step{"放大", 1, 4, true, true}}) {
        for (int i = 0; i < s.times; ++i) ASSERT_TRUE(ui::test::tapText(ui.window(), s.key)) << s.key;
        EXPECT_EQ(mapView->zoomLevel(), s.level) << s.key << " " << s.times;
        EXPECT_EQ(key(screen, 11)->isEnabled(), s.inEnabled) << s.level;
        EXPECT_EQ(key(screen, 12)->isEnabled(), s.outEnabled) << s.level;
    }
}

TEST_F(MyPositionTest, SaysSoWhenThePositionCannotBeFoundAndStaysOnTheMap) {
    auto screen = open();
    map->failLocating(mapkit::kLocationErrorDenied);
    ui::test::runUntilIdle();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(alertText(), "提示/定位服务未开启");
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(ui::test::tapText(ui.window(), "缩小"));
}

TEST_F(MyPositionTest, HearsTheMapServicesOnlyWhileShown) {
    auto screen = open();
    EXPECT_EQ(screen->locService()->delegate().get(), screen.get());
    EXPECT_EQ(screen->vqMapView()->delegate().get(), screen.get());
    EXPECT_EQ(map->locatingStarts(), 2);  // the service, and the map showing the user

    // Covered by another screen: the delegates are cleared and the gesture is back; the
    // service goes on, and what it finds meanwhile is not shown.
    push(std::make_shared<NormalBaseViewController>());
    EXPECT_EQ(screen->locService()->delegate(), nullptr);
    EXPECT_EQ(screen->vqMapView()->delegate(), nullptr);
    EXPECT_TRUE(nav->canDragBack());
    EXPECT_TRUE(screen->locService()->isLocating());
    fix();
    EXPECT_EQ(screen->vqMapView()->userCoordinate(), std::nullopt);

    // Back on top it locates again under the overlay.
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    EXPECT_EQ(screen->locService()->delegate().get(), screen.get());
    EXPECT_TRUE(overlayShown(*screen));
    fix();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(screen->vqMapView()->userCoordinate(), kHome);

    // The back button works while the overlay waits for a position that never comes.
    push(std::make_shared<MyPositionViewController>());
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), screen);
}

}  // namespace
