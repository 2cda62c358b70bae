/*
 * Checks how searches and location reports travel between a caller, the installed provider and a
 * delegate. A request goes to the provider at once, while its answer is queued and reaches the
 * delegate when the event loop next runs, so the tests look at the log before and after
 * runUntilIdle. Between those two moments a delegate may be cleared or destroyed or a service
 * stopped, and what was queued must then be dropped. The scripted provider records requests and
 * gives answers on demand, and one test installs an OfflineProvider that answers by itself.
 */
#include "platform/map/Search.h"

#include "MapTestSupport.h"
#include "platform/map/OfflineProvider.h"

namespace {

using maptest::MapTest;
using maptest::SearchListener;

mapkit::RouteStep step(std::string instruction, std::vector<mapkit::MapPoint> points) {
    mapkit::RouteStep s;
    s.instruction = std::move(instruction);
    s.points = std::move(points);
    return s;
}

TEST(RoutePoints, AreTheStepsPointsOneAfterAnother) {
    mapkit::RouteLine route;
    EXPECT_TRUE(mapkit::routePoints(route).empty());
    // The middle step has no points and adds nothing, so the outer two join directly.
    route.steps = {step("a", {{1, 1}, {2, 2}}), step("b", {}), step("c", {{3, 3}, {4, 4}, {5, 5}})};
    EXPECT_EQ(mapkit::routePoints(route), (std::vector<mapkit::MapPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST_F(MapTest, SearchesRecordEveryOptionAndAnswerOnTheNextTurn) {
    auto listener = std::make_shared<SearchListener>();
    auto search = std::make_shared<mapkit::PoiSearch>();
    search->setDelegate(listener.get());
    mapkit::NearbySearchOption option;
    option.pageIndex = 2;
    option.pageCapacity = 10;
    option.keyword = "咖啡厅";
    option.location = {39.949, 116.344};
    option.radius = 5000;
    // True means that the provider took the request, not that an answer has come.
    EXPECT_TRUE(search->poiSearchNearBy(option));
    ASSERT_EQ(provider->nearbyRequests().size(), 1u);
    const auto& sent = provider->nearbyRequests()[0].option;
    EXPECT_EQ(sent.pageIndex, 2);
    EXPECT_EQ(sent.pageCapacity, 10);
    EXPECT_EQ(sent.keyword, "咖啡厅");
    EXPECT_EQ(sent.location, (mapkit::Coordinate{39.949, 116.344}));
    EXPECT_EQ(sent.radius, 5000);

    mapkit::PoiResult page;
    page.poiInfoList.push_back({"街角咖啡厅", "学院路 12 号", "010-62001234", "北京市", {39.95, 116.345}});
    page.pageIndex = 2;
    page.pageNum = 3;
    provider->answerNearby(page);
    // The answer has been given but the loop has not run, so the listener has heard nothing yet.
    EXPECT_TRUE(listener->places.empty());
    ui::test::runUntilIdle();
    ASSERT_EQ(listener->places.size(), 1u);
    // 0 is the code that arrives when an answer is given without one.
    EXPECT_EQ(listener->codes, std::vector<int>{0});
    EXPECT_EQ(listener->places[0].poiInfoList[0].name, "街角咖啡厅");
    EXPECT_EQ(listener->places[0].pageNum, 3);

    // A refused request is recorded, answered never.
    provider->setSendsRequests(false);
    EXPECT_FALSE(search->poiSearchNearBy(option));
    EXPECT_FALSE(provider->nearbyRequests().back().sent);
    // The first request was answered above and the second was never sent, so nothing is open for
    // an answer to go to.
    EXPECT_THROW(provider->answerNearby(page), std::logic_error);

    // Without any provider nothing goes out.
    mapkit::setProvider(nullptr);
    EXPECT_FALSE(search->poiSearchNearBy(option));
}

TEST_F(MapTest, AnAnswerMadeInsideTheSendStillArrivesOnTheNextTurn) {
    mapkit::OfflineProvider::Data data;
    data.places.push_back({{"街角咖啡厅", "", "", "北京市", {39.95, 116.345}}, {"咖啡厅"}});
    // This replaces the fixture's scripted provider for the rest of the test, and TearDown removes
    // whichever one is installed.
    mapkit::setProvider(std::make_shared<mapkit::OfflineProvider>(mapkit::Coordinate{39.949, 116.344}, data));
    auto listener = std::make_shared<SearchListener>();
    auto search = std::make_shared<mapkit::PoiSearch>();
    search->setDelegate(listener.get());
    mapkit::NearbySearchOption option;
    option.keyword = "咖啡厅";
    option.location = {39.949, 116.344};
    ASSERT_TRUE(search->poiSearchNearBy(option));
    // The provider has its data at hand and can answer during the call. The delegate still must
    // not be called before the send returns, so a caller can finish its own work first.
    EXPECT_TRUE(listener->codes.empty());
    ui::test::runUntilIdle();
    EXPECT_EQ(listener->codes, std::vector<int>{0});
}

TEST_F(MapTest, AnswersForADelegateThatWasClearedOrHasGoneAreDropped) {
    auto listener = std::make_shared<SearchListener>();
    // A route search made for one request and kept by no one still answers.
    {
        auto search = std::make_shared<mapkit::RouteSearch>();
        search->setDelegate(listener.get());
        mapkit::TransitRouteSearchOption transit;
        transit.city = "北京市";
        transit.transitPolicy = 3;
        transit.from = mapkit::PlanNode::at({39.949, 116.344});
        transit.to = mapkit::PlanNode::at({39.9588, 116.352});
        // search is the only reference the test holds and it ends with this block, before an
        // answer is given. The pending request has to keep the object alive until then.
        ASSERT_TRUE(search->transitSearch(transit));
        mapkit::WalkingRouteSearchOption walking;
        walking.from = transit.from;
        ASSERT_TRUE(search->walkingSearch(walking));
    }
    ASSERT_EQ(provider->transitRequests().size(), 1u);
    EXPECT_EQ(provider->transitRequests()[0].option.city, "北京市");
    EXPECT_EQ(provider->transitRequests()[0].option.transitPolicy, 3);
    EXPECT_EQ(provider->transitRequests()[0].option.to.pt, (mapkit::Coordinate{39.9588, 116.352}));
    // The two answers carry different codes, so the log below also shows that they arrive in the
    // order they were given.
    provider->answerTransit({}, mapkit::kSearchResultNotFound);
    provider->answerWalking({});
    ui::test::runUntilIdle();
    EXPECT_EQ(listener->transit.size(), 1u);
    EXPECT_EQ(listener->walking.size(), 1u);
    EXPECT_EQ(listener->codes, (std::vector<int>{mapkit::kSearchResultNotFound, 0}));

    // Cleared before the answer: dropped.
    auto search = std::make_shared<mapkit::PoiSearch>();
    search->setDelegate(listener.get());
    ASSERT_TRUE(search->poiSearchNearBy({}));
    // The delegate is cleared while the request is still open. The answer then has nobody to go
    // to, and codes keeps the two entries from the route searches.
    search->setDelegate(nullptr);
    provider->answerNearby({});
    ui::test::runUntilIdle();
    EXPECT_TRUE(listener->places.empty());
    EXPECT_EQ(listener->codes.size(), 2u);

    // Gone before the answer: dropped, and nothing is called on it.
    struct Counting : mapkit::PoiSearchDelegate {
        // The counter is shared with the test because it has to be read after the delegate itself
        // has been destroyed.
        explicit Counting(std::shared_ptr<int> heard) : heard(std::move(heard)) {}
        void onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult&, int) override { ++*heard; }
        std::shared_ptr<int> heard;
    };
    const auto heard = std::make_shared<int>(0);
    auto gone = std::make_shared<Counting>(heard);
    search->setDelegate(gone.get());
    ASSERT_TRUE(search->poiSearchNearBy({}));
    provider->answerNearby({});
    // The delegate goes after the answer was queued and before the loop runs, so its existence
    // must be checked at delivery and not when the answer is given.
    gone.reset();
    ui::test::runUntilIdle();
    EXPECT_EQ(*heard, 0);
}

TEST_F(MapTest, TheLocationServiceReportsWhileStartedAndHonoursTheDistanceFilter) {
    struct Listener : mapkit::LocationServiceDelegate {
        void willStartLocatingUser(mapkit::LocationService&) override { log.push_back("start"); }
        void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& l) override {
            log.push_back(l.location ? "fix" : "no position");
        }
        void didStopLocatingUser(mapkit::LocationService&) override { log.push_back("stop"); }
        void didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error& e) override {
            log.push_back("fail " + std::to_string(e.code));
        }
        std::vector<std::string> log;
    };
    auto listener = std::make_shared<Listener>();
    auto service = std::make_shared<mapkit::LocationService>();
    service->setDelegate(listener.get());
    // The filter is static and applies to every service. The fixture's SetUp puts it back to 0 for
    // the next test.
    mapkit::LocationService::setDistanceFilter(100);
    service->startUserLocationService();
    EXPECT_EQ(provider->locatingClients(), 1u);
    provider->deliverFix({39.9490, 116.3440});
    provider->deliverFix({39.9495, 116.3440});  // about 56 m on
    provider->deliverReportWithoutPosition();
    // Distance is measured from the last fix reported, not the last one received. The second fix
    // was held back at 56 m, and this one is only another 56 m beyond it, but 111 m from the
    // first, so it passes the limit of 100.
    provider->deliverFix({39.9500, 116.3440});  // about 111 m from the first
    provider->failLocating(mapkit::kLocationErrorUnknown);
    // Starting is reported within the call itself, while fixes and failures wait for the loop.
    EXPECT_EQ(listener->log, std::vector<std::string>{"start"});
    ui::test::runUntilIdle();
    // The report without a position is not subject to the filter, and the fix after it is still
    // measured from the first one.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"start", "fix", "no position", "fix", "fail 1"}));

    // Stopped: what was on its way is dropped.
    provider->deliverFix({39.96, 116.35});
    // The fix above is queued but not delivered when the service stops, so "stop" is the last
    // entry and no "fix" follows it.
    service->stopUserLocationService();
    ui::test::runUntilIdle();
    EXPECT_EQ(listener->log.back(), "stop");
    EXPECT_EQ(provider->locatingClients(), 0u);

    // Started again, the first fix counts however near the last one; a cleared delegate hears nothing.
    service->startUserLocationService();
    // This is the very position reported last, at distance 0. It gets through only because a new
    // start forgets the earlier fix.
    provider->deliverFix({39.9500, 116.3440});
    ui::test::runUntilIdle();
    EXPECT_EQ(listener->log.back(), "fix");
    service->setDelegate(nullptr);
    // More than 3 km away, this fix would pass the filter, so only the cleared delegate explains
    // the silence.
    provider->deliverFix({39.98, 116.35});
    ui::test::runUntilIdle();
    // Five entries from the first run, then "stop", "start" and "fix" make eight.
    EXPECT_EQ(listener->log.size(), 8u);
}

}  // namespace
