#include "screens/campus/RouteDrawing.h"

#include <filesystem>

#include "MapScreensTestSupport.h"
#include "platform/foundation/Paths.h"

namespace {

using maptest::route;

// A map screen reduced to its route: the map asks the drawing for marker and line views
// and hands it the selections.
struct Host : mapkit::MapViewDelegate {
    mapkit::AnnotationViewPtr mapViewViewForAnnotation(mapkit::MapView& map, const mapkit::AnnotationPtr& a) override {
        asked.push_back(a);
        return drawing.getRouteAnnotationView(map, a);
    }
    mapkit::OverlayViewPtr mapViewViewForOverlay(mapkit::MapView&, const mapkit::OverlayPtr& o) override {
        return RouteDrawing::lineView(o);
    }
    void mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& view) override {
        drawing.didSelect(view);
    }
    void draw(const mapkit::RouteLine& line) {
        mapscreensClear();
        drawing.setTransitRoutePlan(line);
        drawing.mapWithTransitRoutePlan(*map);
    }
    void mapscreensClear() {
        map->removeAnnotations(map->annotations());
        map->removeOverlays(map->overlays());
        drawing.reset();
    }
    // The marker at the stepping position, by its title.
    std::string current() const {
        return drawing.viewsArray().at(static_cast<std::size_t>(drawing.viewsIndex()))->annotation()->title();
    }
    std::string selected() const {
        const auto s = map->selectedAnnotations();
        return s.empty() ? std::string("<none>") : s.front()->title();
    }

    RouteDrawing drawing = RouteDrawing::of<RouteAnnotation>();
    std::shared_ptr<mapkit::MapView> map = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, 320, 480});
    std::vector<mapkit::AnnotationPtr> asked;
};

std::shared_ptr<Host> host() {
    auto h = std::make_shared<Host>();
    h->map->setDelegate(h.get());
    h->map->setZoomLevel(17);
    return h;
}

std::vector<std::string> titles(const std::vector<mapkit::AnnotationPtr>& annotations) {
    std::vector<std::string> out;
    for (const auto& a : annotations) out.push_back(a->title());
    return out;
}

std::vector<std::string> listed(const RouteDrawing& d) {
    std::vector<std::string> out;
    for (const auto& v : d.viewsArray()) out.push_back(v->annotation()->title());
    return out;
}

TEST(RouteDrawing, MarksTheStartEveryStepAndTheEndWithOneLine) {
    ui::test::UiEnvironment ui;
    struct Case {
        std::vector<std::string> steps;
        std::vector<std::string> added;  // titles, in the order the map gets them
        std::vector<int> kinds;
        std::vector<std::string> order;  // the stepping order
    };
    const Case cases[] = {
        {{"a"}, {"a", "a"}, {0, 3}, {"a", "a"}},
        {{"a", "b", "c"}, {"a", "a", "b", "c", "c"}, {0, 3, 3, 1, 3}, {"a", "a", "b", "c", "c"}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto h = host();
        const auto line = route(c.steps);
        h->draw(line);
        const auto& on = h->map->annotations();
        EXPECT_EQ(titles(on), c.added) << c.steps.size();
        std::vector<int> kinds;
        for (const auto& a : on) kinds.push_back(std::dynamic_pointer_cast<RouteMarker>(a)->type());
        EXPECT_EQ(kinds, c.kinds);
        // The start at the route's start, the end at its end, each step's at its entrance.
        for (const auto& a : on) {
            const int kind = std::dynamic_pointer_cast<RouteMarker>(a)->type();
            if (kind == 0) {
                EXPECT_EQ(a->coordinate(), line.starting.location);
            }
            if (kind == 1) {
                EXPECT_EQ(a->coordinate(), line.terminal.location);
            }
        }
        if (c.steps.size() == 3) {
            EXPECT_EQ(on[2]->coordinate(), line.steps[1].entrance);
            EXPECT_EQ(on[4]->coordinate(), line.steps[2].entrance);
        }
        // Stepped in route order: start, the steps, end.
        auto order = listed(h->drawing);
        EXPECT_EQ(order, c.order);
        if (c.steps.size() == 3) {
            EXPECT_EQ(std::dynamic_pointer_cast<RouteMarker>(h->drawing.viewsArray()[4]->annotation())->type(), 1);
        }
        // One line through every step's points, step after step.
        ASSERT_EQ(h->map->overlays().size(), 1u);
        auto polyline = std::dynamic_pointer_cast<mapkit::Polyline>(h->map->overlays()[0]);
        EXPECT_EQ(polyline->points(), mapkit::routePoints(line));
        EXPECT_EQ(polyline->pointCount(), 3 * c.steps.size());
        auto look = std::dynamic_pointer_cast<mapkit::PolylineView>(h->map->viewForOverlay(polyline));
        EXPECT_EQ(look->strokeColor(), (ui::Color{0, 0, 1, 0.7}));
        EXPECT_EQ(look->fillColor(), (ui::Color{0, 1, 1, 1}));
        EXPECT_EQ(look->lineWidth(), 3);
        // The map is left where it was.
        EXPECT_EQ(h->map->centerCoordinate(), (mapkit::Coordinate{}));
        EXPECT_EQ(h->map->zoomLevel(), 17.0f);
    }
}

TEST(RouteDrawing, MarkerViewsCarryTheKindsIconAndAreReused) {
    ui::test::UiEnvironment ui;
    auto h = host();
    h->draw(route({"起", "中", "终"}));
    const auto& views = h->drawing.viewsArray();
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[0]->reuseIdentifier(), "start_node");
    EXPECT_EQ(views[1]->reuseIdentifier(), "rail_node");
    EXPECT_EQ(views[4]->reuseIdentifier(), "end_node");
    for (const auto& v : views) {
        ASSERT_TRUE(v->image());
        EXPECT_NE(v->image()->path.find("mapkit.bundle/images/route_"), std::string::npos);
        EXPECT_TRUE(v->canShowCallout());
    }
    EXPECT_EQ(views[0]->centerOffset(), (ui::Point{0, -views[0]->frame().height() / 2}));
    EXPECT_EQ(views[4]->centerOffset(), (ui::Point{0, -views[4]->frame().height() / 2}));
    EXPECT_EQ(views[1]->centerOffset(), (ui::Point{0, 0}));

    // The next route takes the same views from the map's queue.
    const std::vector<mapkit::AnnotationViewPtr> first = views;
    h->draw(route({"甲", "乙", "丙"}));
    for (const auto& v : h->drawing.viewsArray()) EXPECT_NE(std::find(first.begin(), first.end(), v), first.end());
    EXPECT_EQ(listed(h->drawing), (std::vector<std::string>{"甲", "甲", "乙", "丙", "丙"}));

    // Kinds the routes never make: turned icons; no view beyond them nor for another class.
    for (int kind : {2, 4, 5, 6}) {
        auto marker = std::make_shared<RouteAnnotation>();
        marker->setType(kind);
        marker->setDegree(90);
        auto view = h->drawing.getRouteAnnotationView(*h->map, marker);
        if (kind == 6) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->image());
        EXPECT_EQ(view->image()->hasPixels(), kind != 2) << kind;  // turned ones are drawn anew
    }
    EXPECT_EQ(h->drawing.getRouteAnnotationView(*h->map, std::make_shared<RouteAnnotation2>()), nullptr);
    EXPECT_EQ(h->drawing.getRouteAnnotationView(*h->map, std::make_shared<mapkit::PointAnnotation>()), nullptr);
}

TEST(RouteDrawing, WithoutTheFacilitysBundleMarkersHaveNoPicture) {
    ui::test::UiEnvironment ui;
    const std::string resources = fnd::Paths::resources();
    const auto empty = std::filesystem::temp_directory_path() / "campus-no-bundle";
    std::filesystem::create_directories(empty);
    fnd::Paths::setResources(empty.string());
    EXPECT_EQ(RouteDrawing::getMyBundlePath("images/route_start.png"), std::nullopt);
    auto h = host();
    h->draw(route({"a", "b"}));
    fnd::Paths::setResources(resources);
    ASSERT_EQ(h->drawing.viewsArray().size(), 4u);
    for (const auto& v : h->drawing.viewsArray()) EXPECT_EQ(v->image(), nullptr);
    EXPECT_EQ(RouteDrawing::getMyBundlePath(""), std::nullopt);
    EXPECT_EQ(*RouteDrawing::getMyBundlePath("images/x.png"), resources + "/images/mapkit.bundle/images/x.png");
}

TEST(RouteDrawing, StepsFromMarkerToMarkerWithinTheList) {
    ui::test::UiEnvironment ui;
    auto h = host();
    // Nothing to step through yet.
    h->drawing.rightButtonClick(*h->map);
    h->drawing.leftButtonClick(*h->map);
    EXPECT_EQ(h->drawing.viewsIndex(), 0);

    h->draw(route({"步行到学府路口站", "乘坐331路", "到达"}));
    h->drawing.leftButtonClick(*h->map);  // at the first: nothing
    EXPECT_EQ(h->drawing.viewsIndex(), 0);
    EXPECT_EQ(h->selected(), "<none>");
    h->drawing.rightButtonClick(*h->map);
    EXPECT_EQ(h->drawing.viewsIndex(), 1);
    EXPECT_EQ(h->selected(), "步行到学府路口站");
    // Centred on it and in front of the others; the map's report only cleared the flag.
    EXPECT_NEAR(h->map->centerCoordinate().latitude, maptest::kHome.latitude, 1e-9);
    EXPECT_EQ(h->map->subviews().back(), h->drawing.viewsArray()[1]);
    EXPECT_FALSE(h->drawing.isBtnClick());
    EXPECT_EQ(h->drawing.viewsIndex(), 1);
    for (int i = 0; i < 5; ++i) h->drawing.rightButtonClick(*h->map);
    EXPECT_EQ(h->drawing.viewsIndex(), 4);  // the end, and no further
    EXPECT_EQ(h->current(), "到达");
    EXPECT_EQ(std::dynamic_pointer_cast<RouteMarker>(h->drawing.viewsArray()[4]->annotation())->type(), 1);
    h->drawing.leftButtonClick(*h->map);
    EXPECT_EQ(h->drawing.viewsIndex(), 3);

    // A finger on a listed marker moves the position there; the next step goes on from it.
    ui.window()->addSubview(h->map);
    h->map->layoutIfNeeded();
    const auto target = h->drawing.viewsArray()[2];
    ASSERT_TRUE(ui::test::tap(target));
    EXPECT_EQ(h->drawing.viewsIndex(), 2);
    h->drawing.rightButtonClick(*h->map);
    EXPECT_EQ(h->drawing.viewsIndex(), 3);

    // A second route starts over: only its own markers, from its start.
    h->draw(route({"新的一步", "再一步"}));
    EXPECT_EQ(h->drawing.viewsIndex(), 0);
    EXPECT_EQ(listed(h->drawing), (std::vector<std::string>{"新的一步", "新的一步", "再一步", "再一步"}));
    for (int i = 0; i < 6; ++i) h->drawing.rightButtonClick(*h->map);
    EXPECT_EQ(h->current(), "再一步");
    EXPECT_EQ(h->drawing.viewsIndex(), 3);
}

TEST(RouteDrawing, RotationTurnsClockwiseOnACanvasOfTheSameSize) {
    ui::Image source(4, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = source.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(10 * y);
            p[3] = 255;
        }
    const auto same = imageRotatedByDegrees(source, 0);
    EXPECT_EQ(same->rgba, source.rgba);
    EXPECT_EQ(same->scale, 2);

    ui::Image square(3, 3);
    square.pixel(2, 0)[3] = 255;  // top right
    square.pixel(1, 0)[3] = 128;  // top middle
    const auto turned = imageRotatedByDegrees(square, 90);
    ASSERT_EQ(turned->width, 3);
    EXPECT_EQ(turned->pixel(2, 2)[3], 255);  // top right → bottom right
    EXPECT_EQ(turned->pixel(2, 1)[3], 128);  // top middle → right middle
    EXPECT_EQ(turned->pixel(2, 0)[3], 0);

    // A wide picture turned upright is cut to its own canvas.
    const auto cut = imageRotatedByDegrees(source, 90);
    EXPECT_EQ(cut->width, 4);
    EXPECT_EQ(cut->height, 2);
    EXPECT_EQ(cut->pixel(0, 0)[3], 0);
}

}  // namespace
