#pragma once
// Place and route searches. A search object sends one kind of request at a time through
// the installed provider and tells its delegate the answer on a later turn of the main
// loop. While a request is out, the search object is kept by it, so a screen may make one
// for a request and keep no reference to it; its delegate is weak, and an answer for a
// delegate that has gone or was cleared is dropped.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/map/Geo.h"
#include "platform/ui/Object.h"

namespace mapkit {

// Error codes of search answers.
enum SearchErrorCode : int {
    kSearchNoError = 0,
    kSearchResultNotFound = 1,
    kSearchNotSupported = 2,
    kSearchNetworkError = 3,
};

// One place of a nearby search.
struct PoiInfo {
    std::string name, address, phone, city;
    Coordinate pt;
};

// One page of places.
struct PoiResult {
    std::vector<PoiInfo> poiInfoList;
    int pageIndex = 0;    // this page, from 0
    int pageNum = 0;      // pages in all
    int totalPoiNum = 0;  // places in all
};

struct NearbySearchOption {
    int pageIndex = 0;
    int pageCapacity = 10;
    std::string keyword;
    Coordinate location;
    int radius = 0;  // metres; 0: no limit
};

// An end of a route: a place, or a name in a city.
struct PlanNode {
    std::optional<Coordinate> pt;
    std::string name, cityName;
    static PlanNode at(Coordinate c) { return PlanNode{c, {}, {}}; }
};

struct RouteNode {
    Coordinate location;
    std::string title;
};

// A step of a route: what to do (an instruction that may hold <b> marks around names),
// where the step begins, and the line it follows.
struct RouteStep {
    std::string instruction;
    Coordinate entrance;
    std::vector<MapPoint> points;
    std::size_t pointsCount() const { return points.size(); }
};

struct RouteLine {
    RouteNode starting, terminal;
    std::vector<RouteStep> steps;
    double distance = 0;  // metres
};

// The line of a whole route: each step's points, step after step.
std::vector<MapPoint> routePoints(const RouteLine& route);

struct RouteResult {
    std::vector<RouteLine> routes;
};

struct TransitRouteSearchOption {
    std::string city;
    int transitPolicy = 0;
    PlanNode from, to;
};

struct WalkingRouteSearchOption {
    PlanNode from, to;
};

class PoiSearch;

class PoiSearchDelegate : public virtual ui::Object {
public:
    virtual void onGetPoiResult(PoiSearch&, const PoiResult&, int /*errorCode*/) {}
};

class PoiSearch : public virtual ui::Object {
public:
    std::shared_ptr<PoiSearchDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(PoiSearchDelegate* d) { delegate_.reset(d); }
    // Whether the request went out.
    bool poiSearchNearBy(const NearbySearchOption& option);

private:
    ui::Weak<PoiSearchDelegate> delegate_;
};

class RouteSearch;

class RouteSearchDelegate : public virtual ui::Object {
public:
    virtual void onGetTransitRouteResult(RouteSearch&, const RouteResult&, int /*errorCode*/) {}
    virtual void onGetWalkingRouteResult(RouteSearch&, const RouteResult&, int /*errorCode*/) {}
};

class RouteSearch : public virtual ui::Object {
public:
    std::shared_ptr<RouteSearchDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(RouteSearchDelegate* d) { delegate_.reset(d); }
    bool transitSearch(const TransitRouteSearchOption& option);
    bool walkingSearch(const WalkingRouteSearchOption& option);

private:
    ui::Weak<RouteSearchDelegate> delegate_;
};

}  // namespace mapkit
