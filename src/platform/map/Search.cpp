/*
 * Connects search objects to the installed provider and brings the answers back to their
 * delegates. Each search call returns false when no provider is installed; otherwise it hands over
 * the option with a reply from replyTo. When the provider runs that reply, a block is queued on
 * the main queue, and the block calls the delegate method for that kind of search.
 */
#include "platform/map/Search.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/map/Provider.h"

namespace mapkit {

namespace {

// The reply to a request of `search`: the answer goes to the search's delegate on a later
// turn of the main loop. The reply keeps the search object while the request is out.
template <class Search, class Result>
std::function<void(const Result&, int)> replyTo(Search& search, void (*tell)(Search&, const Result&, int)) {
    ui::Weak<Search> weak(&search);
    // Going through weak_from_this gives null instead of throwing when no shared_ptr owns the
    // search; then the reply keeps nothing alive.
    std::shared_ptr<const ui::Object> keep = search.weak_from_this().lock();
    return [weak, keep, tell](const Result& result, int code) {
        // The result is copied into the block, since the provider's reference need not outlive the
        // reply call.
        fnd::mainQueue().async([weak, keep, tell, result, code] {
            if (auto s = weak.lock()) tell(*s, result, code);
        });
    };
}

}  // namespace

// Points are joined as they stand: steps of 3 and 2 points give 5, even when the second step
// begins where the first ends.
std::vector<MapPoint> routePoints(const RouteLine& route) {
    std::size_t count = 0;
    for (const auto& step : route.steps) count += step.pointsCount();
    std::vector<MapPoint> points;
    points.reserve(count);
    for (const auto& step : route.steps) points.insert(points.end(), step.points.begin(), step.points.end());
    return points;
}

bool PoiSearch::poiSearchNearBy(const NearbySearchOption& option) {
    FND_CHECK_MAIN_THREAD("mapkit::PoiSearch");
    auto p = provider();
    if (!p) return false;
    return p->sendNearbySearch(option,
                               replyTo<PoiSearch, PoiResult>(*this, [](PoiSearch& s, const PoiResult& r, int c) {
                                   // The delegate is looked up when the answer arrives, so one set
                                   // after sending still gets it.
                                   if (auto d = s.delegate()) d->onGetPoiResult(s, r, c);
                               }));
}

bool RouteSearch::transitSearch(const TransitRouteSearchOption& option) {
    FND_CHECK_MAIN_THREAD("mapkit::RouteSearch");
    auto p = provider();
    if (!p) return false;
    return p->sendTransitSearch(
        option, replyTo<RouteSearch, RouteResult>(*this, [](RouteSearch& s, const RouteResult& r, int c) {
            if (auto d = s.delegate()) d->onGetTransitRouteResult(s, r, c);
        }));
}

bool RouteSearch::walkingSearch(const WalkingRouteSearchOption& option) {
    FND_CHECK_MAIN_THREAD("mapkit::RouteSearch");
    auto p = provider();
    if (!p) return false;
    return p->sendWalkingSearch(
        option, replyTo<RouteSearch, RouteResult>(*this, [](RouteSearch& s, const RouteResult& r, int c) {
            if (auto d = s.delegate()) d->onGetWalkingRouteResult(s, r, c);
        }));
}

}  // namespace mapkit
