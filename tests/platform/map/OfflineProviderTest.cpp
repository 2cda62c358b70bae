/*
 * Checks the provider that answers place and route searches from a JSON text instead of a network.
 * provider() parses the fixed data below into an OfflineProvider at kHome, and the tests query it
 * directly, getting a result and a code back from each call with no delegate or event loop
 * between. Place searches are filtered, sorted and cut into pages. Routes come from the data when
 * one fits, and are otherwise made up from the two ends. The last tests cover how the data is read
 * and how the position is taken from the shared settings.
 */
#include "platform/map/OfflineProvider.h"

#include <gtest/gtest.h>

#include <limits>

#include "MapTestSupport.h"
#include "platform/foundation/Settings.h"

namespace {

using mapkit::Coordinate;
using mapkit::OfflineProvider;

// The two ends lie about 1.3 km apart, far enough for a bus ride.
const Coordinate kHome{39.9490, 116.3440};
const Coordinate kSchool{39.9588, 116.3520};

// The entries differ on purpose: one names its own city, one lies about 28 km north of kHome, one
// has no location and one has no keywords. The order in the text is not the order by distance, so
// a result in file order would fail.
const char* const kData = R"json({
  "city": "北京市",
  "places": [
    {"name": "川味小厨", "address": "学院路 8 号", "phone": "010-62001111", "location": [39.9500, 116.3440], "keywords": ["美食", "中餐"]},
    {"name": "街角咖啡厅", "address": "学院路 20 号", "location": [39.9492, 116.3441], "keywords": ["美食"]},
    {"name": "麦香西餐厅", "location": [39.9530, 116.3440], "keywords": ["美食", "西餐"], "city": "海淀"},
    {"name": "远郊农家菜", "location": [40.2000, 116.3440], "keywords": ["美食"]},
    {"name": "没有位置的店", "keywords": ["美食"]},
    {"name": "京西科技大学(东门)", "location": [39.9588, 116.3520]}
  ],
  "routes": [
    {"kind": "transit", "steps": [
      {"instruction": "步行到学院路南口站", "path": [[39.9491, 116.3441], [39.9500, 116.3441]]},
      {"instruction": "乘坐 331 路到京西科技大学站", "path": [[39.9500, 116.3441], [39.9585, 116.3518]]}
    ]}
  ]
})json";

// If the data cannot be read, the failure is recorded with the parser's message and the test goes
// on with empty data, so no empty optional is dereferenced.
OfflineProvider provider() {
    std::string error;
    auto data = OfflineProvider::readData(kData, &error);
    EXPECT_TRUE(data) << error;
    return OfflineProvider(kHome, data.value_or(OfflineProvider::Data{}));
}

std::vector<std::string> names(const mapkit::PoiResult& r) {
    std::vector<std::string> out;
    for (const auto& p : r.poiInfoList) out.push_back(p.name);
    return out;
}

TEST(OfflineProvider, FindsPlacesByKeywordNearestFirstWithinTheRadiusPageByPage) {
    const auto map = provider();
    mapkit::NearbySearchOption option;
    option.keyword = "美食";
    option.location = kHome;
    option.radius = 5000;
    option.pageCapacity = 2;
    auto [first, code] = map.nearby(option);
    EXPECT_EQ(code, mapkit::kSearchNoError);
    // From kHome the café is about 24 m away and the second place about 111 m, although the second
    // comes first in the data.
    EXPECT_EQ(names(first), (std::vector<std::string>{"街角咖啡厅", "川味小厨"}));
    EXPECT_EQ(first.pageIndex, 0);
    EXPECT_EQ(first.pageNum, 2);
    // The total counts matches on all pages. The third, about 444 m away, is left for page 1, and
    // the place 28 km away is outside the radius.
    EXPECT_EQ(first.totalPoiNum, 3);
    EXPECT_EQ(first.poiInfoList[1].phone, "010-62001111");
    // This place names no city and takes the one at the top of the data. The third place keeps its
    // own.
    EXPECT_EQ(first.poiInfoList[1].city, "北京市");
    option.pageIndex = 1;
    auto [second, code2] = map.nearby(option);
    EXPECT_EQ(code2, mapkit::kSearchNoError);
    EXPECT_EQ(names(second), std::vector<std::string>{"麦香西餐厅"});
    EXPECT_EQ(second.poiInfoList[0].city, "海淀");

    struct Case {
        const char* keyword;
        int page, radius;
        std::vector<std::string> found;
    };
    // The cases reuse the location and the page size of 2 set above. With radius 0 all four places
    // with a location and the first keyword match and fill pages 0 and 1, so page 2 is already
    // empty.
    const Case cases[] = {
        {"西餐", 0, 5000, {"麦香西餐厅"}},           // among its keywords
        {"咖啡", 0, 5000, {"街角咖啡厅"}},           // in its name
        {"美食", 0, 0, {"街角咖啡厅", "川味小厨"}},  // no radius: the far one counts, on page 1
        {"美食", 2, 0, {}},
        {"美食", 2, 5000, {}},  // past the last page
        {"", 0, 5000, {}},
        {"火锅", 0, 5000, {}},
    };
    for (const auto& c : cases) {
        option.keyword = c.keyword;
        option.pageIndex = c.page;
        option.radius = c.radius;
        auto [result, err] = map.nearby(option);
        EXPECT_EQ(names(result), c.found) << c.keyword << " " << c.page;
        // An empty page is reported as not found even when earlier pages had matches, so a caller
        // meets the same code past the end as for an unknown word.
        EXPECT_EQ(err, c.found.empty() ? mapkit::kSearchResultNotFound : mapkit::kSearchNoError) << c.keyword;
    }
}

TEST(OfflineProvider, TakesTheFileRouteBetweenItsEnds) {
    const auto map = provider();
    auto [result, code] = map.route(mapkit::PlanNode::at(kHome), mapkit::PlanNode::at(kSchool), true);
    ASSERT_EQ(code, mapkit::kSearchNoError);
    ASSERT_EQ(result.routes.size(), 1u);
    const auto& line = result.routes[0];
    // The route in the data starts about 14 m from kHome and stops about 37 m short of kSchool.
    // The ends need only be near for it to be used, and the line still reports the places that
    // were asked for.
    EXPECT_EQ(line.starting.location, kHome);
    EXPECT_EQ(line.terminal.location, kSchool);
    ASSERT_EQ(line.steps.size(), 2u);
    EXPECT_EQ(line.steps[1].instruction, "乘坐 331 路到京西科技大学站");
    // A step's entrance is the first point of its path in the data.
    EXPECT_EQ(line.steps[1].entrance, (Coordinate{39.9500, 116.3441}));
    EXPECT_EQ(line.steps[1].points.front(), mapkit::mapPointForCoordinate({39.9500, 116.3441}));
    EXPECT_GT(line.distance, 1000);
    // Walking between the same places is not the file's transit route.
    auto [walk, walkCode] = map.route(mapkit::PlanNode::at(kHome), mapkit::PlanNode::at(kSchool), false);
    ASSERT_EQ(walkCode, mapkit::kSearchNoError);
    // The walk is made up instead, so its first instruction must differ from that of the stored
    // route.
    EXPECT_NE(walk.routes[0].steps[0].instruction, "步行到学院路南口站");
    // Ends without a place are not planned.
    EXPECT_EQ(map.route(mapkit::PlanNode{}, mapkit::PlanNode::at(kSchool), true).second, mapkit::kSearchNotSupported);
}

TEST(OfflineProvider, MakesUpARouteAlongTheWayWithReadableSteps) {
    const auto map = provider();
    const Coordinate from{39.9300, 116.3300}, to{39.9450, 116.3500};
    // An ASSERT returns from the function it stands in, here the lambda. A failure therefore ends
    // this check but not the test around it.
    auto check = [&](const mapkit::RouteLine& line) {
        ASSERT_FALSE(line.steps.empty());
        for (const auto& s : line.steps) {
            ASSERT_GE(s.pointsCount(), 2u) << s.instruction;
            // The entrance is a coordinate and the points are on the map plane, so it is projected
            // before the two are compared.
            const auto entrance = mapkit::mapPointForCoordinate(s.entrance);
            EXPECT_NEAR(entrance.x, s.points.front().x, 1e-3) << s.instruction;
            EXPECT_NEAR(entrance.y, s.points.front().y, 1e-3) << s.instruction;
        }
        // Joined together, the steps have to begin and end within a centimetre of the places asked
        // for, so nothing is cut off by the split into steps.
        const auto points = mapkit::routePoints(line);
        const auto a = mapkit::coordinateForMapPoint(points.front()), b = mapkit::coordinateForMapPoint(points.back());
        EXPECT_LT(mapkit::metersBetweenCoordinates(a, from), 0.01);
        EXPECT_LT(mapkit::metersBetweenCoordinates(b, to), 0.01);
    };
    auto [transit, code] = map.route(mapkit::PlanNode::at(from), mapkit::PlanNode::at(to), true);
    ASSERT_EQ(code, mapkit::kSearchNoError);
    const auto& t = transit.routes.at(0);
    check(t);
    // A made-up bus trip has a walk to the stop, a ride and a walk from the stop.
    ASSERT_EQ(t.steps.size(), 3u);
    EXPECT_EQ(t.steps[0].instruction, "从起点步行250米到上车站");
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // direction after it open.
    EXPECT_EQ(t.steps[1].instruction.rfind("乘坐公交车向", 0), 0u) << t.steps[1].instruction;
    EXPECT_EQ(t.steps[2].instruction, "下车后步行250米到达终点");

    auto [walking, walkCode] = map.route(mapkit::PlanNode::at(from), mapkit::PlanNode::at(to), false);
    ASSERT_EQ(walkCode, mapkit::kSearchNoError);
    const auto& w = walking.routes.at(0);
    check(w);
    // East along one street (1.7 km, two steps), then north (1.7 km, two steps).
    ASSERT_EQ(w.steps.size(), 4u);
    // 0.02 degrees of longitude are about 1,708 m here, and half of that, 854 m, is shown in tens
    // as 850. The 0.015 degrees north are about 1,665 m, so those steps show 830.
    EXPECT_EQ(w.steps[0].instruction, "从起点向<b>东</b>步行<b>850米</b>");
    EXPECT_EQ(w.steps[1].instruction, "继续向<b>东</b>步行<b>850米</b>");
    EXPECT_EQ(w.steps[2].instruction, "向<b>北</b>步行<b>830米</b>");
    // Only the last step announces the arrival, and a step that keeps the direction of the one
    // before says so.
    EXPECT_EQ(w.steps[3].instruction, "继续向<b>北</b>步行<b>830米</b>，到达终点");

    // A short trip is walked even when transit is asked for.
    auto [near, nearCode] = map.route(mapkit::PlanNode::at(kHome), mapkit::PlanNode::at({39.9492, 116.3441}), true);
    ASSERT_EQ(nearCode, mapkit::kSearchNoError);
    ASSERT_EQ(near.routes[0].steps.size(), 1u);
    // The trip is about 22 m north and 9 m east. It becomes a single step named after the larger
    // part, with its length given in tens of metres.
    EXPECT_EQ(near.routes[0].steps[0].instruction, "从起点向<b>北</b>步行<b>20米</b>，到达终点");
}

TEST(OfflineProvider, NoRouteJoinsOnePlaceToItselfOrLeavesTheCity) {
    const auto map = provider();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Coordinate from, to;
        int code;
    };
    // The 0.991 and 0.811 degrees of latitude, at about 111 km each, give the 110 and 90 km, so
    // the longest trip allowed lies between them. A start never chosen is (0, 0), which is far
    // beyond it.
    const Case cases[] = {
        {"both ends at one place", kSchool, kSchool, mapkit::kSearchResultNotFound},
        {"a start never chosen", {}, kSchool, mapkit::kSearchResultNotFound},
        {"an end about 110 km away", kHome, {40.9400, 116.3440}, mapkit::kSearchResultNotFound},
        {"an end off the earth", kHome, {nan, 116.3440}, mapkit::kSearchResultNotFound},
        {"an end beyond the poles", kHome, {95, 116.3440}, mapkit::kSearchResultNotFound},
        {"an end about 90 km away", kHome, {40.7600, 116.3440}, mapkit::kSearchNoError},
        {"two places a few metres apart", kHome, {39.9490, 116.3441}, mapkit::kSearchNoError},
    };
    for (const auto& c : cases) {
        // Refusals must not depend on the way of travelling, so each case runs both by bus and on
        // foot with one expected code.
        for (const bool transit : {true, false}) {
            auto [result, code] = map.route(mapkit::PlanNode::at(c.from), mapkit::PlanNode::at(c.to), transit);
            EXPECT_EQ(code, c.code) << c.what << (transit ? " by bus" : " on foot");
            if (code != mapkit::kSearchNoError) {
                EXPECT_TRUE(result.routes.empty()) << c.what;
                // A refused trip has no line, and at(0) below would throw.
                continue;
            }
            // Every step begins where its line does, never at (0, 0).
            for (const auto& step : result.routes.at(0).steps) {
                // Calling front() on an empty vector is undefined, so this has to stop the test
                // first.
                ASSERT_FALSE(step.points.empty()) << c.what;
                EXPECT_EQ(mapkit::mapPointForCoordinate(step.entrance), step.points.front()) << c.what;
            }
        }
    }
    mapkit::NearbySearchOption option;
    option.keyword = "美食";
    // Distances from such a location are not numbers, so no place can count as near it.
    option.location = {nan, nan};
    EXPECT_EQ(map.nearby(option).second, mapkit::kSearchResultNotFound);
}

TEST(OfflineProvider, ReadsOnlyWhatIsAPlaceOrARoute) {
    std::string error;
    // An array is valid JSON but not the object expected, and the text in the next case breaks off
    // halfway. Both have to be refused.
    EXPECT_FALSE(OfflineProvider::readData("[1, 2]", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(OfflineProvider::readData("{\"places\": [", &error));
    auto data = OfflineProvider::readData(
        R"({"places": [{"name": "无名", "location": [91, 0]}, {"location": [1, 1]}, {"name": "好", "location": [1, 1]}],
            "routes": [{"steps": []}, {"kind": "walking", "steps": [{"instruction": "x", "path": [[1, 1], "bad"]}]}]})");
    ASSERT_TRUE(data);
    // Latitude 91 and a missing name each rule a place out, which leaves the third.
    ASSERT_EQ(data->places.size(), 1u);
    EXPECT_EQ(data->places[0].info.name, "好");
    // The route without steps is dropped. The other is kept, and only the unreadable entry in its
    // path is left out, so one point remains.
    ASSERT_EQ(data->routes.size(), 1u);
    EXPECT_FALSE(data->routes[0].transit);
    EXPECT_EQ(data->routes[0].steps[0].path.size(), 1u);
}

TEST(OfflineProvider, TheProgramsDataIsShippedAndLocatesAtTheSetting) {
    auto map = OfflineProvider::fromSettings();
    EXPECT_NEAR(map->position().latitude, 39.9490, 1e-9);
    // A setting that is no place on the earth leaves the default standing.
    auto& settings = fnd::Settings::instance();
    // The first latitude is on the earth and is taken over. The second is beyond the pole, so
    // 39.9490 is expected.
    for (const double latitude : {31.2304, 120.0}) {
        settings.set("map.latitude", latitude);
        EXPECT_NEAR(OfflineProvider::fromSettings()->position().latitude, latitude > 90 ? 39.9490 : latitude, 1e-9);
    }
    // The settings are one object for the whole process, so without this the changed latitude
    // would reach the tests that run later.
    settings.reset();
    mapkit::NearbySearchOption option;
    option.keyword = "京西科技大学";
    option.location = map->position();
    option.pageCapacity = 15;
    // map was made before the settings changed and still stands at the default place. The search
    // succeeds only if the shipped data has a match for this word.
    EXPECT_EQ(map->nearby(option).second, mapkit::kSearchNoError);
}

}  // namespace
