/*
 * Holds the one installed provider and carries reports to locating clients: both deliver functions
 * queue a block on the main queue that holds the client weakly, so a client gone before the block
 * runs is told nothing.
 */
#include "platform/map/Provider.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadCheck.h"

namespace mapkit {

namespace {

std::shared_ptr<Provider>& installed() {
    static std::shared_ptr<Provider> p;
    return p;
}

}  // namespace

std::shared_ptr<Provider> provider() {
    FND_CHECK_MAIN_THREAD("mapkit::provider");
    return installed();
}

void setProvider(std::shared_ptr<Provider> p) {
    FND_CHECK_MAIN_THREAD("mapkit::setProvider");
    installed() = std::move(p);
}

void Provider::deliverFix(const ui::Weak<LocatingClient>& client, UserLocation location) {
    // A position off the earth is no position: the report says the facility still looks.
    if (location.location && !isValidCoordinate(*location.location)) location.location.reset();
    // The location is captured by value, because the parameter no longer exists when the block
    // runs.
    fnd::mainQueue().async([client, location] {
        if (auto c = client.lock()) c->providerDidLocate(location);
    });
}

void Provider::deliverFailure(const ui::Weak<LocatingClient>& client, ui::Error error) {
    fnd::mainQueue().async([client, error] {
        if (auto c = client.lock()) c->providerDidFail(error);
    });
}

}  // namespace mapkit
