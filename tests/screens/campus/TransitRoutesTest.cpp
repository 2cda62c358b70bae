/*
 * Drives the way-to-school screen and the two-place transit screen by taps and typing, while the
 * test itself plays the map service and delivers positions, places and routes. A request is
 * recorded on the fixture's map object; the test reads its options, answers it and runs the loop
 * until idle before it looks at the screen. What one visit leaves in the user defaults is what a
 * later visit starts from, so some tests write those keys before they open a screen. The last test
 * compares a rendered frame with a reference picture.
 */
#include "screens/campus/TransitRouteViewController.h"

#include <limits>
#include <set>

#include "MapScreensTestSupport.h"
#include "platform/render/Renderer.h"
#include "support/render/ImageCompare.h"

namespace {

using maptest::kHome;
using maptest::page;
using maptest::place;
using maptest::routes;

// The stored texts 39.957500 and 116.348000 used below stand for this same place, so a change here
// has to be made in those texts too.
const mapkit::Coordinate kGate{39.9575, 116.3480};

class TransitRoutesTest : public maptest::MapScreensTest {
protected:
    // Builds a new screen on each call, so a second open within a test starts like a later visit:
    // it knows only what was stored outside the earlier screen.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        return push(std::make_shared<Screen>());
    }
    // Types into a row and taps a key, as the student does.
    void typeInto(const std::string& placeholder, const std::string& text) {
        ASSERT_TRUE(ui::test::tapText(ui.window(), placeholder)) << placeholder;
        ui::test::type(std::dynamic_pointer_cast<ui::TextField>(ui::View::currentFirstResponder()), text);
    }
    void tapKey(const TransitRouteViewController& s, long tag) {
        // Keys are found by tag, not by title, because two search keys can share one title: 1
        // searches for the start row, 2 for the end row and 3 plans the route.
        ASSERT_TRUE(ui::test::tap(s.contentView()->viewWithTag(tag))) << tag;
        ui::test::runUntilIdle();
    }
    // Running until idle lets the markers, the centring and the selection that follow an answer
    // finish before the caller checks them.
    void answerPlaces(std::vector<mapkit::PoiInfo> places) {
        map->answerNearby(page(std::move(places)));
        ui::test::runUntilIdle();
    }
    std::vector<std::string> titlesOnMap(const TransitRouteViewController& s) const {
        std::vector<std::string> out;
        for (const auto& a : s.vqMapView()->annotations()) out.push_back(a->title());
        return out;
    }
    // Tags 13 and 14 are the two step keys. Both must exist in the content view, and one hidden
    // key is enough to make this false.
    bool stepKeysShown(const TransitRouteViewController& s) const {
        return !s.contentView()->viewWithTag(13)->isHidden() && !s.contentView()->viewWithTag(14)->isHidden();
    }
    std::size_t searchKeys() const {
        std::size_t n = 0;
        // The comparison adds 1 for a matching title and 0 otherwise. The whole window is
        // searched, so the way to school gives 1 and the two-place screen 2.
        for (const auto& b : ui::findViews<ui::Button>(ui.window())) n += b->currentTitle() == "搜索";
        return n;
    }
    // Coordinates are remembered as text with six decimals too, so 39.9575 is compared as
    // "39.957500".
    std::string defaults(const char* key) const { return fnd::UserDefaults::standard().string(key); }
};

TEST_F(TransitRoutesTest, TheWayToSchoolFindsTheSchoolRemembersItAndPlansFromThePosition) {
    auto screen = open<MySchoolViewController>();
    EXPECT_EQ(screen->vqMapView()->mapScaleBarPosition(), (ui::Point{260, 110}));
    EXPECT_EQ(searchKeys(), 1u);  // the start row has none
    EXPECT_EQ(screen->endTextField()->text(), "");
    EXPECT_TRUE(overlayShown(*screen));

    // The first position only fills the start row: no school is known yet.
    fix();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(screen->startTextField()->text(), "我的位置");
    // One position is enough for this screen, so locating has ended once it arrived.
    EXPECT_FALSE(screen->locService()->isLocating());
    EXPECT_TRUE(map->transitRequests().empty());

    // Planning without a school gives the school row the keyboard.
    tapKey(*screen, 3);
    // The focus matters for the next step as well: the school's name is typed straight into this
    // row.
    EXPECT_TRUE(screen->endTextField()->isFirstResponder());
    EXPECT_TRUE(map->transitRequests().empty());

    // The text just typed is searched, around the position, fifteen to a page.
    ui::test::type(screen->endTextField(), "京西科技大学");
    tapKey(*screen, 2);
    ASSERT_EQ(map->nearbyRequests().size(), 1u);
    const auto& asked = map->nearbyRequests()[0].option;
    EXPECT_EQ(asked.keyword, "京西科技大学");
    EXPECT_EQ(asked.pageIndex, 0);
    EXPECT_EQ(asked.pageCapacity, 15);
    EXPECT_EQ(asked.location, kHome);
    EXPECT_FALSE(overlayShown(*screen));

    // The answer's places are marked; the first is centred and selected, which chooses it.
    answerPlaces(
        {place("京西科技大学(南门)", kGate, "", "", "北京市"), place("京西科技大学(东门)", {39.9570, 116.3490})});
    EXPECT_EQ(titlesOnMap(*screen), (std::vector<std::string>{"京西科技大学(南门)", "京西科技大学(东门)"}));
    EXPECT_NEAR(screen->vqMapView()->centerCoordinate().latitude, kGate.latitude, 1e-9);
    EXPECT_EQ(screen->endTextField()->text(), "京西科技大学(南门)");
    EXPECT_EQ(screen->endPTT(), kGate);
    // Choosing a place writes its name, both coordinates and the city at once; a later visit needs
    // them together to plan without a new search.
    EXPECT_EQ(defaults("schoolPosition"), "京西科技大学(南门)");
    EXPECT_EQ(defaults("schoolPtLatitude"), "39.957500");
    EXPECT_EQ(defaults("schoolPtLongitude"), "116.348000");
    EXPECT_EQ(defaults("cityStr"), "北京市");

    // A tap on the other place chooses it instead; choosing plans nothing.
    ASSERT_TRUE(ui::test::tap(screen->vqMapView()->viewForAnnotation(screen->vqMapView()->annotations()[1])));
    EXPECT_EQ(defaults("schoolPosition"), "京西科技大学(东门)");
    EXPECT_TRUE(map->transitRequests().empty());

    tapKey(*screen, 3);
    // This is the first plan of the test: neither the position, nor the search, nor the two
    // selections sent one. It starts at the delivered position and ends at the place chosen last,
    // not at the first answer.
    ASSERT_EQ(map->transitRequests().size(), 1u);
    const auto& plan = map->transitRequests()[0].option;
    EXPECT_EQ(plan.city, "北京市");
    EXPECT_EQ(plan.transitPolicy, 3);
    EXPECT_EQ(plan.from.pt, kHome);
    EXPECT_EQ(plan.to.pt, (mapkit::Coordinate{39.9570, 116.3490}));
    EXPECT_TRUE(console.contains("bus检索发送成功"));

    // The route replaces the places and brings the step keys.
    EXPECT_FALSE(stepKeysShown(*screen));
    map->answerTransit(routes({maptest::route({"步行到学府路口站", "乘坐331路", "到达"})}));
    ui::test::runUntilIdle();
    // Three steps give five markers, because the start repeats the first step's title and the end
    // repeats the last one's.
    EXPECT_EQ(titlesOnMap(*screen),
              (std::vector<std::string>{"步行到学府路口站", "步行到学府路口站", "乘坐331路", "到达", "到达"}));
    EXPECT_EQ(screen->vqMapView()->overlays().size(), 1u);
    EXPECT_TRUE(stepKeysShown(*screen));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "下一步"));
    EXPECT_EQ(screen->route().viewsIndex(), 1);

    // A search answer takes the route away; a failed route answer leaves the map empty and
    // the keys as they were.
    tapKey(*screen, 2);
    answerPlaces({place("京西科技大学图书馆", {39.9603, 116.3501})});
    EXPECT_EQ(screen->vqMapView()->overlays().size(), 0u);
    EXPECT_EQ(screen->route().viewsArray().size(), 0u);
    tapKey(*screen, 3);
    map->answerTransit({}, mapkit::kSearchResultNotFound);
    ui::test::runUntilIdle();
    EXPECT_TRUE(screen->vqMapView()->annotations().empty());
    EXPECT_TRUE(stepKeysShown(*screen));
    // A route that is not found stays silent: the map is emptied, but no alert is raised.
    EXPECT_EQ(alerts().size(), 0u);

    // A request the facility does not take is only written down.
    map->setSendsRequests(false);
    tapKey(*screen, 3);
    EXPECT_TRUE(console.contains("bus检索发送失败"));
}

TEST_F(TransitRoutesTest, ARememberedSchoolIsPlannedToAtTheFirstPositionOfALaterVisit) {
    // The school is restored while the screen opens, so all four keys have to be stored before
    // that.
    auto& d = fnd::UserDefaults::standard();
    d.set("schoolPosition", std::string("京西科技大学(南门)"));
    d.set("schoolPtLatitude", std::string("39.957500"));
    d.set("schoolPtLongitude", std::string("116.348000"));
    d.set("cityStr", std::string("北京市"));
    auto screen = open<MySchoolViewController>();
    EXPECT_EQ(screen->endTextField()->text(), "京西科技大学(南门)");
    EXPECT_EQ(screen->cityStr(), "北京市");
    EXPECT_TRUE(map->transitRequests().empty());
    // The restored school is only half of a plan. The position supplies the start, and with both
    // known the request goes out without a key being tapped.
    fix();
    ASSERT_EQ(map->transitRequests().size(), 1u);
    EXPECT_EQ(map->transitRequests()[0].option.to.pt, kGate);
    EXPECT_EQ(map->transitRequests()[0].option.city, "北京市");

    // Stored as an empty text, nothing is restored.
    nav->popViewControllerAnimated(false);
    // Only the name is emptied; both coordinates remain stored. The end point still comes back as
    // the default, so an empty name is enough to discard the whole place.
    d.set("schoolPosition", std::string());
    screen = open<MySchoolViewController>();
    EXPECT_EQ(screen->endTextField()->text(), "");
    EXPECT_EQ(screen->endPTT(), (mapkit::Coordinate{}));
}

TEST_F(TransitRoutesTest, APlaceOffTheEarthNeitherComesBackNorStopsTheMap) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto& d = fnd::UserDefaults::standard();
    d.set("schoolPosition", std::string("京西科技大学(南门)"));
    d.set("schoolPtLongitude", std::string("116.348000"));
    // "nan" and "inf" can be read as numbers but name no place, 95.0 lies beyond the pole at 90,
    // "39.9575x" has a trailing letter and the last text is empty. The longitude stays valid, so
    // one bad half must reject the school.
    for (const char* latitude : {"nan", "inf", "95.0", "39.9575x", ""}) {
        SCOPED_TRACE(latitude);
        d.set("schoolPtLatitude", std::string(latitude));
        auto screen = open<MySchoolViewController>();
        // A school whose place cannot be read is searched again, not planned to.
        EXPECT_EQ(screen->endTextField()->text(), "");
        // With a readable school this position would send a plan, as in the test before, so the
        // empty request list shows that no end point was kept.
        fix();
        EXPECT_TRUE(map->transitRequests().empty());
        nav->popViewControllerAnimated(false);
        ui::test::runUntilIdle();
    }

    // A position off the earth is refused, and a route whose end lies there is drawn without
    // that end: stepping to the last marker keeps the map on the earth, and the frame comes.
    d.set("schoolPtLatitude", std::string("39.957500"));
    auto screen = open<MySchoolViewController>();
    map->deliverFix({nan, nan});
    ui::test::runUntilIdle();
    EXPECT_TRUE(map->transitRequests().empty());
    // NaN never equals itself, so this comparison could not pass if the refused position had been
    // stored.
    EXPECT_EQ(screen->currentPTT(), (mapkit::Coordinate{}));
    fix();
    EXPECT_EQ(screen->currentPTT(), kHome);
    // The refused position does not use up the automatic plan: the first valid one after it still
    // sends the request.
    ASSERT_EQ(map->transitRequests().size(), 1u);
    map->answerTransit(routes({maptest::route({"步行到车站", "乘车到学校"}, kHome, {nan, 116.3480})}));
    ui::test::runUntilIdle();
    // Two steps normally give four markers, but without the end there are three. Five taps
    // therefore go past the last one, and the position has to stay there.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ui::test::tapText(ui.window(), "下一步"));
    ui::test::runUntilIdle();
    const auto centre = screen->vqMapView()->centerCoordinate();
    EXPECT_TRUE(mapkit::isValidCoordinate(centre)) << centre;
    EXPECT_EQ(titlesOnMap(*screen), (std::vector<std::string>{"步行到车站", "步行到车站", "乘车到学校"}));
    const ui::Image frame = render::renderView(ui.window());
    EXPECT_GT(frame.width, 0);
}

TEST_F(TransitRoutesTest, TransitRoutesRunBetweenTwoSearchedPlacesAndRememberOnlyTheCity) {
    auto screen = open<MyBusViewController>();
    EXPECT_EQ(searchKeys(), 2u);
    fix();
    // Unlike the way to school, the position does not become the start here; it is only kept as
    // the current place.
    EXPECT_EQ(screen->startTextField()->text(), "");
    EXPECT_TRUE(map->transitRequests().empty());
    EXPECT_EQ(screen->currentPTT(), kHome);

    // No search yet: a selection chooses nothing.
    auto stray = std::make_shared<mapkit::PointAnnotation>();
    stray->setTitle("别处");
    screen->vqMapView()->addAnnotation(stray);
    screen->vqMapView()->selectAnnotation(stray, true);
    // This value tells which row a selected marker fills: 0 before a search, 1 after the start
    // row's search and 2 after the end row's.
    EXPECT_EQ(screen->firstReponseType(), 0);
    EXPECT_EQ(screen->startTextField()->text(), "");

    // Planning asks for the start row first, even when the end row is empty too.
    tapKey(*screen, 3);
    EXPECT_TRUE(screen->startTextField()->isFirstResponder());

    ui::test::type(screen->startTextField(), "川味小厨");
    tapKey(*screen, 1);
    EXPECT_EQ(screen->firstReponseType(), 1);
    EXPECT_EQ(map->nearbyRequests().back().option.keyword, "川味小厨");
    EXPECT_EQ(map->nearbyRequests().back().option.pageCapacity, 15);
    answerPlaces({place("川味小厨", {39.9503, 116.3452}, "", "", "北京市")});
    EXPECT_EQ(screen->startTextField()->text(), "川味小厨");
    EXPECT_EQ(screen->startPTT(), (mapkit::Coordinate{39.9503, 116.3452}));
    // The chosen place fills the row but is not stored as the school, which would otherwise change
    // where the way-to-school screen plans to.
    EXPECT_EQ(defaults("schoolPosition"), "");

    tapKey(*screen, 3);
    EXPECT_TRUE(screen->endTextField()->isFirstResponder());
    ui::test::type(screen->endTextField(), "图书馆");
    tapKey(*screen, 2);
    EXPECT_EQ(screen->firstReponseType(), 2);
    answerPlaces({place("京西科技大学图书馆", {39.9603, 116.3501}, "", "", "海淀区")});
    EXPECT_EQ(screen->endTextField()->text(), "京西科技大学图书馆");
    // The city follows the latest choice: 北京市 came with the start, 海淀区 replaces it with the end,
    // and the plan below carries the latter.
    EXPECT_EQ(defaults("cityStr"), "海淀区");

    tapKey(*screen, 3);
    ASSERT_EQ(map->transitRequests().size(), 1u);
    const auto& plan = map->transitRequests()[0].option;
    EXPECT_EQ(plan.from.pt, (mapkit::Coordinate{39.9503, 116.3452}));
    EXPECT_EQ(plan.to.pt, (mapkit::Coordinate{39.9603, 116.3501}));
    EXPECT_EQ(plan.city, "海淀区");
    EXPECT_EQ(plan.transitPolicy, 3);
    map->answerTransit(routes({maptest::route({"一", "二"})}));
    ui::test::runUntilIdle();
    const auto marker = screen->vqMapView()->annotations().front();
    // This screen marks its routes with a different annotation class from the way to school. The
    // drawing must be set up for that class, or it makes no views; the four listed views below,
    // two steps plus start and end, show that it is.
    EXPECT_NE(std::dynamic_pointer_cast<RouteAnnotation2>(marker), nullptr);
    EXPECT_EQ(screen->route().viewsArray().size(), 4u);

    // The city found here is the way to school's next time.
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(open<MySchoolViewController>()->cityStr(), "海淀区");
}

TEST_F(TransitRoutesTest, WaitingForThePositionNeverHoldsTheStudent) {
    auto screen = open<MySchoolViewController>();
    EXPECT_TRUE(overlayShown(*screen));
    EXPECT_EQ(screen->poiSearch()->delegate().get(), screen.get());
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), root);
    // The test still holds the screen here, so the cleared delegates come from leaving it and not
    // from its destruction.
    EXPECT_EQ(screen->poiSearch()->delegate(), nullptr);
    EXPECT_EQ(screen->locService()->delegate(), nullptr);
    EXPECT_TRUE(nav->canDragBack());

    // A failure says so and leaves the map usable.
    screen = open<MySchoolViewController>();
    map->failLocating(mapkit::kLocationErrorUnknown);
    ui::test::runUntilIdle();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(alertText(), "提示/定位服务未开启");
}

// A step of a route through the given places, entered at the first.
mapkit::RouteStep stepThrough(std::string instruction, const std::vector<mapkit::Coordinate>& path) {
    // The path must hold at least one place, since its front becomes the entrance. The line is
    // drawn from map points, so each coordinate is converted.
    mapkit::RouteStep step;
    step.instruction = std::move(instruction);
    step.entrance = path.front();
    for (const auto& at : path) step.points.push_back(mapkit::mapPointForCoordinate(at));
    return step;
}

TEST_F(TransitRoutesTest, ARouteToSchoolLooksAsDrawn) {
    auto& d = fnd::UserDefaults::standard();
    d.set("schoolPosition", std::string("京西科技大学(南门)"));
    d.set("schoolPtLatitude", std::string("39.957500"));
    d.set("schoolPtLongitude", std::string("116.348000"));
    // Built by hand instead of through open(), because the title has to be set before the push.
    auto screen = std::make_shared<MySchoolViewController>();
    screen->setTitle(MySchoolViewController::kTitle);
    push(screen);
    // The stored school makes this position send the plan that the route below answers.
    fix();
    mapkit::RouteLine line;
    line.starting.location = kHome;
    line.terminal.location = kGate;
    // Each step begins where the one before it ends, which keeps the single line through all
    // points unbroken.
    line.steps = {
        stepThrough("从起点向东步行180米到学府路口站", {kHome, {39.9490, 116.3461}}),
        stepThrough("乘坐331路(经过2站)到京西科技大学南门站",
                    {{39.9490, 116.3461}, {39.9530, 116.3461}, {39.9568, 116.3462}}),
        stepThrough("下车后步行约170米到达京西科技大学(南门)", {{39.9568, 116.3462}, {39.9568, 116.3478}, kGate})};
    map->answerTransit(routes({line}));
    ui::test::runUntilIdle();
    // Far enough out to see the whole way, at its end with the last step told.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui::test::tapText(ui.window(), "缩小"));
    // Three steps make five markers, so four taps lead from index 0 to the end marker at index 4.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ui::test::tapText(ui.window(), "下一步"));
    ui::test::runUntilIdle();

    std::set<std::string> missing;
    render::Options options;
    // Collects the images the renderer could not find, so a missing picture is reported by name
    // and not just as a difference in the frame.
    options.missingImages = &missing;
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/way-to-school.png", "way-to-school"));
    // The streamed message is evaluated only when the check fails, so begin() is dereferenced only
    // on a set that has an entry.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

}  // namespace
