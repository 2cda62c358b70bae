#pragma once
// The provider of the program, without any map service: the user stands at a fixed place
// (the settings "map.latitude" and "map.longitude"), and places and routes come from a
// small data file shipped in the resources (map/places.json). Places are found by keyword
// (in their name or among their keywords), nearest first; a route is the file's when one
// runs between the two places asked for, else straight segments along the way split into
// steps with readable instructions. As a real service, it finds no route between one place
// and itself, beyond 100 km, or from or to a place off the earth. Every request goes out
// and is answered on the main loop's next turn.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/map/Provider.h"

namespace mapkit {

class OfflineProvider : public Provider {
public:
    struct Place {
        PoiInfo info;
        std::vector<std::string> keywords;
    };
    struct StoredStep {
        std::string instruction;
        std::vector<Coordinate> path;
    };
    struct StoredRoute {
        bool transit = true;
        std::vector<StoredStep> steps;
    };
    struct Data {
        std::string city;
        std::vector<Place> places;
        std::vector<StoredRoute> routes;
    };

    // Reads the data file's JSON; nullopt with *error for a text that is not such a file.
    static std::optional<Data> readData(const std::string& json, std::string* error = nullptr);
    // The program's provider: the position from the settings and the shipped data (none when
    // the file cannot be read, which is logged).
    static std::shared_ptr<OfflineProvider> fromSettings();

    OfflineProvider(Coordinate position, Data data);

    Coordinate position() const { return position_; }

    void startLocating(LocatingClient& client) override;
    void stopLocating(LocatingClient&) override {}
    bool sendNearbySearch(const NearbySearchOption& option, PoiReply reply) override;
    bool sendTransitSearch(const TransitRouteSearchOption& option, RouteReply reply) override;
    bool sendWalkingSearch(const WalkingRouteSearchOption& option, RouteReply reply) override;

    // What the searches answer, at once.
    std::pair<PoiResult, int> nearby(const NearbySearchOption& option) const;
    std::pair<RouteResult, int> route(const PlanNode& from, const PlanNode& to, bool transit) const;

private:
    Coordinate position_;
    Data data_;
};

}  // namespace mapkit
