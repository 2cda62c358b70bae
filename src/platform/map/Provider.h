#pragma once
// Where the map facility's answers come from. Location services, map views, place
// searches and route searches hand their requests to the installed provider; the
// provider answers through the reply it was given. Whenever a provider answers (even
// inside the call that sent the request), the answer reaches the asker on a later turn
// of the main loop, and only while the asker and its delegate are there. Two providers
// exist: the scripted one of the tests and the offline one of the program. Main thread only.
#include <functional>
#include <memory>

#include "platform/map/Search.h"
#include "platform/ui/Error.h"
#include "platform/ui/Object.h"

namespace mapkit {

// Error codes of location reports.
enum LocationErrorCode : int {
    kLocationErrorUnknown = 1,
    kLocationErrorNetwork = 2,
    kLocationErrorDenied = 4,
};
inline constexpr const char* kLocationErrorDomain = "mapkit.location";

// A report of the user's position; a report may come without one (the facility is still
// looking).
struct UserLocation {
    std::optional<Coordinate> location;
    double heading = -1;  // degrees clockwise from north; negative: unknown
    bool updating = true;
};

// Who wants the user's position: a started location service, or a map view showing it.
class LocatingClient : public virtual ui::Object {
public:
    virtual void providerDidLocate(const UserLocation&) {}
    virtual void providerDidFail(const ui::Error&) {}
};

// Answers to searches: the result and an error code (kSearchNoError for success).
using PoiReply = std::function<void(const PoiResult&, int errorCode)>;
using RouteReply = std::function<void(const RouteResult&, int errorCode)>;

class Provider {
public:
    virtual ~Provider() = default;

    // The client locates from now until it stops; the provider reports through
    // deliverFix and deliverFailure.
    virtual void startLocating(LocatingClient& client) = 0;
    virtual void stopLocating(LocatingClient& client) = 0;

    // Each answers whether the request went out; only a request that went out is answered.
    virtual bool sendNearbySearch(const NearbySearchOption& option, PoiReply reply) = 0;
    virtual bool sendTransitSearch(const TransitRouteSearchOption& option, RouteReply reply) = 0;
    virtual bool sendWalkingSearch(const WalkingRouteSearchOption& option, RouteReply reply) = 0;

protected:
    // A report for the client, on the main loop's next turn, if it is still there.
    static void deliverFix(const ui::Weak<LocatingClient>& client, UserLocation location);
    static void deliverFailure(const ui::Weak<LocatingClient>& client, ui::Error error);
};

// The provider the facility uses (none: requests are not sent and nobody is located).
std::shared_ptr<Provider> provider();
void setProvider(std::shared_ptr<Provider> provider);

}  // namespace mapkit
