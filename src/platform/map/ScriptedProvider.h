#pragma once
// The provider of the tests: it records every request with all its options, sends or
// refuses them as the test says, and answers only when the test tells it to; the answer
// reaches the asker on the main loop's next turn, never inside the call that sent it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/map/Provider.h"

namespace mapkit {

class ScriptedProvider : public Provider {
public:
    template <class Option, class Reply>
    struct Request {
        Option option;
        bool sent = false;
        Reply reply;
    };
    using NearbyRequest = Request<NearbySearchOption, PoiReply>;
    using TransitRequest = Request<TransitRouteSearchOption, RouteReply>;
    using WalkingRequest = Request<WalkingRouteSearchOption, RouteReply>;

    // Whether later requests go out (they do unless told otherwise).
    void setSendsRequests(bool sends) { sends_ = sends; }

    const std::vector<NearbyRequest>& nearbyRequests() const { return nearby_; }
    const std::vector<TransitRequest>& transitRequests() const { return transit_; }
    const std::vector<WalkingRequest>& walkingRequests() const { return walking_; }

    // Answers a request that went out: the last one, or the one at the index.
    void answerNearby(const PoiResult& result, int errorCode = kSearchNoError,
                      std::optional<std::size_t> index = std::nullopt);
    void answerTransit(const RouteResult& result, int errorCode = kSearchNoError,
                       std::optional<std::size_t> index = std::nullopt);
    void answerWalking(const RouteResult& result, int errorCode = kSearchNoError,
                       std::optional<std::size_t> index = std::nullopt);

    // Locating: who locates now, how often locating was started, and reports to all of them.
    std::size_t locatingClients() const;
    int locatingStarts() const { return starts_; }
    void deliverFix(Coordinate at);
    void deliverReportWithoutPosition();
    void failLocating(int code, std::string description = {});

    void startLocating(LocatingClient& client) override;
    void stopLocating(LocatingClient& client) override;
    bool sendNearbySearch(const NearbySearchOption& option, PoiReply reply) override;
    bool sendTransitSearch(const TransitRouteSearchOption& option, RouteReply reply) override;
    bool sendWalkingSearch(const WalkingRouteSearchOption& option, RouteReply reply) override;

private:
    void report(const UserLocation& location);

    bool sends_ = true;
    int starts_ = 0;
    std::vector<ui::Weak<LocatingClient>> clients_;
    std::vector<NearbyRequest> nearby_;
    std::vector<TransitRequest> transit_;
    std::vector<WalkingRequest> walking_;
};

}  // namespace mapkit
