/*
 * Answers position, place and route requests from one position and a JSON file of places and
 * routes. The settings give the position and the file is read once, when fromSettings makes the
 * provider. A place search filters by keyword and radius, sorts by distance and cuts out one page.
 * A route search takes the first stored route whose ends lie near those asked for, and otherwise
 * makes one up along a street grid. The searches call their reply before they return.
 */
#include "platform/map/OfflineProvider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Utf8.h"

namespace mapkit {

namespace {

// Where the user stands: near the sample school, a little to its south-west.
constexpr Coordinate kDefaultPosition{39.9490, 116.3440};
const fnd::SettingKey kLatitude{"map.latitude", kDefaultPosition.latitude, "the user's latitude for the offline map"};
const fnd::SettingKey kLongitude{"map.longitude", kDefaultPosition.longitude,
                                 "the user's longitude for the offline map"};
constexpr const char* kDataFile = "map/places.json";
constexpr std::size_t kMaxDataBytes = 1024 * 1024;

// A file route serves a request whose ends lie this close to its own.
constexpr double kRouteMatchMeters = 300;
// No walk, ride or drive within a city is longer; ends this close are one place. A real
// service answers such requests with no route, and so does this one.
constexpr double kLongestRoute = 100'000;
constexpr double kSamePlace = 1;
// Steps of a made-up route: legs shorter than this are left out, longer walks are split.
constexpr double kShortestLeg = 20;
constexpr double kLongestWalkStep = 700;
// A transit route walks at most this far at each end; shorter trips are walked.
constexpr double kLongestWalkToStop = 250;
constexpr double kShortestRide = 800;

// A value that is no object, a missing key and a member that is no string all give an empty
// string, so callers have one case to test.
std::string text(const fnd::Value& v, const char* key) {
    const auto* m = v.map();
    if (!m) return {};
    auto it = m->find(key);
    const std::string* t = it == m->end() ? nullptr : it->second.text();
    return t ? *t : std::string();
}

// Accepts exactly two numbers, latitude first. A list of another length or a place off the earth
// gives nothing.
std::optional<Coordinate> coordinateOf(const fnd::Value& v) {
    const auto* list = v.list();
    if (!list || list->size() != 2) return std::nullopt;
    auto lat = (*list)[0].real(), lon = (*list)[1].real();
    if (!lat || !lon || !isValidCoordinate({*lat, *lon})) return std::nullopt;
    return Coordinate{*lat, *lon};
}

const char* direction(double bearing) {
    static const char* const names[] = {"北", "东北", "东", "东南", "南", "西南", "西", "西北"};
    const double b = std::fmod(bearing + 360.0, 360.0);
    // Each name covers 45 degrees centred on its direction. A bearing of -10 becomes 350, 350 / 45
    // rounds to 8, and the remainder brings it back to 0, north.
    return names[static_cast<int>(std::lround(b / 45.0)) % 8];
}

std::string distanceText(double meters) {
    char out[32];
    // 1540 m reads 1.5公里. Shorter distances are rounded to tens and held at 10 or more, so 4 m
    // reads 10米 and not 0米.
    if (meters >= 1000) std::snprintf(out, sizeof out, "%.1f公里", meters / 1000);
    else std::snprintf(out, sizeof out, "%ld米", std::max(10L, std::lround(meters / 10) * 10));
    return out;
}

// A place a share of the way along a straight stretch (on the map's plane).
Coordinate along(Coordinate a, Coordinate b, double share) {
    const MapPoint p = mapPointForCoordinate(a), q = mapPointForCoordinate(b);
    return coordinateForMapPoint({p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share});
}

// The part of a path between two distances from its start.
std::vector<Coordinate> cut(const std::vector<Coordinate>& path, double from, double to) {
    std::vector<Coordinate> out;
    double walked = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const double length = metersBetweenCoordinates(path[i], path[i + 1]);
        const double start = walked, end = walked + length;
        walked = end;
        // Leaves out stretches wholly before or after the cut, and those without length, which
        // would divide by zero below.
        if (end < from || start > to || length <= 0) continue;
        // The first stretch touched gives the starting point, and each stretch then adds its end
        // or the end of the cut. Cutting 100 to 500 out of stretches of 300 and 400 m gives the
        // point a third along the first, the bend, and the point halfway along the second.
        if (out.empty()) out.push_back(along(path[i], path[i + 1], std::clamp((from - start) / length, 0.0, 1.0)));
        out.push_back(along(path[i], path[i + 1], std::clamp((to - start) / length, 0.0, 1.0)));
    }
    if (out.size() == 1) out.push_back(out.front());
    return out;
}

double pathLength(const std::vector<Coordinate>& path) {
    double total = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) total += metersBetweenCoordinates(path[i], path[i + 1]);
    return total;
}

RouteStep step(std::string instruction, const std::vector<Coordinate>& path) {
    RouteStep s;
    s.instruction = std::move(instruction);
    // front() needs a point to return; an empty path gives the default coordinate and a step
    // without points.
    s.entrance = path.empty() ? Coordinate{} : path.front();
    for (const auto& c : path) s.points.push_back(mapPointForCoordinate(c));
    return s;
}

// The way as the streets of a grid would take it: east or west first, then north or south;
// straight on when one of the two is hardly a way at all.
std::vector<std::vector<Coordinate>> legs(Coordinate from, Coordinate to) {
    const Coordinate corner{from.latitude, to.longitude};
    if (metersBetweenCoordinates(from, corner) < kShortestLeg || metersBetweenCoordinates(corner, to) < kShortestLeg)
        return {{from, to}};
    return {{from, corner}, {corner, to}};
}

std::vector<RouteStep> walkingSteps(Coordinate from, Coordinate to) {
    std::vector<RouteStep> steps;
    for (const auto& leg : legs(from, to)) {
        const double length = metersBetweenCoordinates(leg.front(), leg.back());
        const char* dir = direction(initialBearing(leg.front(), leg.back()));
        // A long leg is halved once and no further: 900 m gives two steps of 450 m, and 3000 m two
        // of 1500 m.
        const int pieces = length > kLongestWalkStep ? 2 : 1;
        for (int i = 0; i < pieces; ++i) {
            // The first step names the starting point, the first piece of a second leg gives the
            // new direction, and a second piece says to carry on.
            const std::string verb = i == 0 ? (steps.empty() ? "从起点向" : "向") : "继续向";
            steps.push_back(step(verb + "<b>" + dir + "</b>步行<b>" + distanceText(length / pieces) + "</b>",
                                 cut(leg, length * i / pieces, length * (i + 1) / pieces)));
        }
    }
    // There is a last step to add to, because legs returns at least one leg and each leg yields at
    // least one step.
    steps.back().instruction += "，到达终点";
    return steps;
}

std::vector<RouteStep> transitSteps(Coordinate from, Coordinate to) {
    std::vector<Coordinate> path{from};
    // Each leg begins where the one before it ended, so adding only the ends keeps the corner from
    // appearing twice.
    for (const auto& leg : legs(from, to)) path.push_back(leg.back());
    const double total = pathLength(path);
    if (total < kShortestRide) return walkingSteps(from, to);
    // A 1000 m trip walks 100 m at each end and rides 800 m; a 5000 m trip walks 250 m at each end
    // and rides 4500 m. With at most a tenth walked at each end, the ride is never empty and its
    // front and back can be read.
    const double walk = std::min(kLongestWalkToStop, total / 10);
    const auto ride = cut(path, walk, total - walk);
    return {step("从起点步行" + distanceText(walk) + "到上车站", cut(path, 0, walk)),
            step(std::string("乘坐公交车向") + direction(initialBearing(ride.front(), ride.back())) + "行驶" +
                     distanceText(total - 2 * walk),
                 ride),
            step("下车后步行" + distanceText(walk) + "到达终点", cut(path, total - walk, total))};
}

bool matches(const OfflineProvider::Place& place, const std::string& keyword) {
    // find reports an empty string in every name, so without this test an empty keyword would
    // match all places. Otherwise part of a name is enough, while a listed keyword must be equal.
    if (keyword.empty()) return false;
    return place.info.name.find(keyword) != std::string::npos ||
           std::find(place.keywords.begin(), place.keywords.end(), keyword) != place.keywords.end();
}

}  // namespace

// Fails only when the JSON cannot be parsed or its root is no object. A faulty entry further in is
// left out and the rest is kept.
std::optional<OfflineProvider::Data> OfflineProvider::readData(const std::string& json, std::string* error) {
    const auto root = fnd::parseJson(json, error);
    if (!root) return std::nullopt;
    if (!root->map()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    Data data;
    data.city = text(*root, "city");
    const auto& members = *root->map();
    if (auto it = members.find("places"); it != members.end() && it->second.list())
        for (const auto& p : *it->second.list()) {
            const auto* fields = p.map();
            auto at = fields && fields->count("location") ? coordinateOf(fields->at("location")) : std::nullopt;
            // A place needs both a position and a name. Past this line fields is not null, since a
            // position is found only through it.
            if (!at || text(p, "name").empty()) continue;
            Place place{{text(p, "name"), text(p, "address"), text(p, "phone"), text(p, "city"), *at}, {}};
            // A place that names no city takes the one given for the whole file.
            if (place.info.city.empty()) place.info.city = data.city;
            if (auto k = fields->find("keywords"); k != fields->end() && k->second.list())
                for (const auto& word : *k->second.list())
                    if (word.text()) place.keywords.push_back(*word.text());
            data.places.push_back(std::move(place));
        }
    if (auto it = members.find("routes"); it != members.end() && it->second.list())
        for (const auto& r : *it->second.list()) {
            StoredRoute route;
            // Any kind other than walking, a missing one included, counts as transit.
            route.transit = text(r, "kind") != "walking";
            const auto* fields = r.map();
            const auto* steps = fields && fields->count("steps") ? fields->at("steps").list() : nullptr;
            for (const auto& s : steps ? *steps : fnd::ValueList{}) {
                StoredStep stored{text(s, "instruction"), {}};
                const auto* sf = s.map();
                const auto* path = sf && sf->count("path") ? sf->at("path").list() : nullptr;
                for (const auto& point : path ? *path : fnd::ValueList{})
                    if (auto c = coordinateOf(point)) stored.path.push_back(*c);
                // Steps without a usable point are dropped, and below so are routes without steps.
                // route() reads the first and last point of a stored route without testing for
                // them, so it depends on this.
                if (!stored.path.empty()) route.steps.push_back(std::move(stored));
            }
            if (!route.steps.empty()) data.routes.push_back(std::move(route));
        }
    return data;
}

std::shared_ptr<OfflineProvider> OfflineProvider::fromSettings() {
    Coordinate position{kLatitude.value().real().value_or(0), kLongitude.value().real().value_or(0)};
    if (!isValidCoordinate(position)) {
        fnd::Log::line("map.latitude and map.longitude are not a place on the earth; the default stands");
        position = kDefaultPosition;
    }
    const std::string path = fnd::Paths::resources() + "/" + kDataFile;
    std::string json, error;
    std::optional<Data> data;
    if (!fnd::readFile(path, json, kMaxDataBytes)) error = "cannot be read";
    else data = readData(json, &error);
    // The reader's reason quotes the file.
    if (!data) fnd::Log::line("map data " + path + ": " + fnd::shownInLog(error, 256));
    // Without data the provider still reports a position and makes up routes; place searches find
    // nothing.
    return std::make_shared<OfflineProvider>(position, data.value_or(Data{}));
}

OfflineProvider::OfflineProvider(Coordinate position, Data data) : position_(position), data_(std::move(data)) {}

void OfflineProvider::startLocating(LocatingClient& client) {
    UserLocation location;
    location.location = position_;
    // Each start sends one report from here. The client goes along as a weak pointer, so a pending
    // delivery does not own it.
    deliverFix(ui::Weak<LocatingClient>(&client), location);
}

std::pair<PoiResult, int> OfflineProvider::nearby(const NearbySearchOption& option) const {
    std::vector<std::pair<double, const Place*>> found;
    if (!isValidCoordinate(option.location)) return {PoiResult{}, kSearchResultNotFound};
    for (const auto& place : data_.places) {
        const double distance = metersBetweenCoordinates(option.location, place.info.pt);
        // A radius of 0 or less sets no limit.
        if (matches(place, option.keyword) && (option.radius <= 0 || distance <= option.radius))
            found.emplace_back(distance, &place);
    }
    // Stable, so places at equal distance keep their order in the data and successive pages
    // neither repeat nor miss one.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    PoiResult result;
    if (found.empty() || option.pageCapacity <= 0 || option.pageIndex < 0) return {result, kSearchResultNotFound};
    const std::size_t capacity = static_cast<std::size_t>(option.pageCapacity);
    // Both numbers are converted before they are multiplied, as the product could overflow an int.
    const std::size_t first = static_cast<std::size_t>(option.pageIndex) * capacity;
    if (first >= found.size()) return {result, kSearchResultNotFound};
    for (std::size_t i = first; i < std::min(found.size(), first + capacity); ++i)
        result.poiInfoList.push_back(found[i].second->info);
    result.pageIndex = option.pageIndex;
    result.totalPoiNum = static_cast<int>(found.size());
    // Rounded up: 23 places at 10 a page make (23 + 9) / 10 = 3 pages, and page index 2 starts at
    // 20 and holds the last 3.
    result.pageNum = static_cast<int>((found.size() + capacity - 1) / capacity);
    return {result, kSearchNoError};
}

std::pair<RouteResult, int> OfflineProvider::route(const PlanNode& from, const PlanNode& to, bool transit) const {
    // Names are not looked up here, so an end without a coordinate cannot be served.
    if (!from.pt || !to.pt) return {RouteResult{}, kSearchNotSupported};
    if (!isValidCoordinate(*from.pt) || !isValidCoordinate(*to.pt)) return {RouteResult{}, kSearchResultNotFound};
    const double apart = metersBetweenCoordinates(*from.pt, *to.pt);
    if (apart < kSamePlace || apart > kLongestRoute) return {RouteResult{}, kSearchResultNotFound};
    RouteLine line;
    line.starting = {*from.pt, from.name};
    line.terminal = {*to.pt, to.name};
    for (const auto& stored : data_.routes) {
        if (stored.transit != transit) continue;
        // Start is compared with start and end with end, so a stored route does not serve the way
        // back. The first match in the data's order wins.
        const Coordinate start = stored.steps.front().path.front(), end = stored.steps.back().path.back();
        if (metersBetweenCoordinates(start, *from.pt) > kRouteMatchMeters ||
            metersBetweenCoordinates(end, *to.pt) > kRouteMatchMeters)
            continue;
        for (const auto& s : stored.steps) line.steps.push_back(step(s.instruction, s.path));
        break;
    }
    if (line.steps.empty()) line.steps = transit ? transitSteps(*from.pt, *to.pt) : walkingSteps(*from.pt, *to.pt);
    std::vector<Coordinate> path;
    for (const auto& s : line.steps)
        for (const auto& p : s.points) path.push_back(coordinateForMapPoint(p));
    // Measured over the points of all steps joined together, so a gap between the end of one
    // stored step and the start of the next counts as a straight stretch.
    line.distance = pathLength(path);
    RouteResult result;
    result.routes.push_back(std::move(line));
    return {result, kSearchNoError};
}

// The true returned says that the request was taken, not that anything was found; the outcome is
// in the code given to the reply. The two route searches answer the same way.
bool OfflineProvider::sendNearbySearch(const NearbySearchOption& option, PoiReply reply) {
    const auto [result, code] = nearby(option);
    reply(result, code);
    return true;
}

bool OfflineProvider::sendTransitSearch(const TransitRouteSearchOption& option, RouteReply reply) {
    const auto [result, code] = route(option.from, option.to, true);
    reply(result, code);
    return true;
}

bool OfflineProvider::sendWalkingSearch(const WalkingRouteSearchOption& option, RouteReply reply) {
    const auto [result, code] = route(option.from, option.to, false);
    reply(result, code);
    return true;
}

}  // namespace mapkit
