/*
 * Plays back scripted outcomes for location updates and reverse geocoding. The scripts, the start
 * count and the list of asked locations are process-wide and share one mutex, while each manager
 * keeps its handlers and running flag in a State with a mutex of its own. A start copies the
 * script and queues one delivery, which checks on the main queue that it is still wanted. The two
 * kinds of lock are never held together, and handlers run with neither held.
 */
#include "platform/device/Location.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"

namespace device {

namespace {

// Guards the four statics below. Being local to functions, they are made at first use, whatever
// the order in which other static objects are set up.
std::mutex& scriptMutex() {
    static std::mutex m;
    return m;
}
LocationScript& locationScript() {
    static LocationScript s;
    return s;
}
int& starts() {
    static int n = 0;
    return n;
}
std::optional<GeocoderScript>& geocoderScript() {
    static std::optional<GeocoderScript> s;
    return s;
}
std::vector<Location>& geocodeRequests() {
    static std::vector<Location> r;
    return r;
}

}  // namespace

// Shared, so that a queued delivery can outlast the manager: it holds only a weak pointer and
// gives up when the State is gone.
struct LocationManager::State {
    std::mutex mutex;
    UpdateHandler onUpdate;
    FailureHandler onFailure;
    bool updating = false;
    unsigned generation = 0;  // a stop or a new start makes earlier deliveries void
};

LocationManager::LocationManager() : state_(std::make_shared<State>()) {}

// Raises the generation too, which voids a delivery that has locked the State but not yet passed
// its check.
LocationManager::~LocationManager() { stopUpdatingLocation(); }

void LocationManager::setUpdateHandler(UpdateHandler h) {
    std::lock_guard lock(state_->mutex);
    state_->onUpdate = std::move(h);
}

void LocationManager::setFailureHandler(FailureHandler h) {
    std::lock_guard lock(state_->mutex);
    state_->onFailure = std::move(h);
}

void LocationManager::startUpdatingLocation() {
    // The script is fixed here; one set after the start affects only later starts.
    const LocationScript s = script();
    unsigned generation = 0;
    {
        std::lock_guard lock(scriptMutex());
        ++starts();
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->updating = true;
        // A start, a stop and a second start give 1, 2 and 3: the first delivery still carries 1
        // and is dropped although updates are running again.
        generation = ++state_->generation;
    }
    // The manager still counts as updating, and the start has been counted.
    if (s.outcome == LocationScript::Outcome::Nothing) return;
    std::weak_ptr<State> weak = state_;
    fnd::mainQueue().async([weak, generation, s] {
        auto state = weak.lock();
        if (!state) return;
        UpdateHandler onUpdate;
        FailureHandler onFailure;
        {
            std::lock_guard lock(state->mutex);
            if (!state->updating || state->generation != generation) return;
            // Copied out so that the call is made without the lock: a handler may stop or restart
            // the manager, which takes this same non-recursive mutex.
            onUpdate = state->onUpdate;
            onFailure = state->onFailure;
        }
        if (s.outcome == LocationScript::Outcome::Fix) {
            if (onUpdate) onUpdate(s.fix, std::nullopt);
        } else if (onFailure) {
            onFailure(s.error);
        }
    });
}

void LocationManager::stopUpdatingLocation() {
    std::lock_guard lock(state_->mutex);
    state_->updating = false;
    ++state_->generation;
}

bool LocationManager::isUpdating() const {
    std::lock_guard lock(state_->mutex);
    return state_->updating;
}

void LocationManager::setScript(LocationScript s) {
    std::lock_guard lock(scriptMutex());
    locationScript() = std::move(s);
}

LocationScript LocationManager::script() {
    std::lock_guard lock(scriptMutex());
    return locationScript();
}

int LocationManager::startCount() {
    std::lock_guard lock(scriptMutex());
    return starts();
}

// Clears the managers' half only; the geocoder has its own reset.
void LocationManager::resetForTesting() {
    std::lock_guard lock(scriptMutex());
    locationScript() = {};
    starts() = 0;
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    std::optional<GeocoderScript> s;
    {
        std::lock_guard lock(scriptMutex());
        // Recorded before the script is looked at, so a request that gets no answer is listed as
        // well.
        geocodeRequests().push_back(location);
        s = geocoderScript();
    }
    if (!s || !completion) return;
    fnd::mainQueue().async([s, completion] {
        if (s->fails) completion({}, s->error);
        else completion(s->placemarks, std::nullopt);
    });
}

void Geocoder::setScript(std::optional<GeocoderScript> s) {
    std::lock_guard lock(scriptMutex());
    geocoderScript() = std::move(s);
}

std::vector<Location> Geocoder::requests() {
    std::lock_guard lock(scriptMutex());
    return geocodeRequests();
}

void Geocoder::resetForTesting() {
    std::lock_guard lock(scriptMutex());
    geocoderScript().reset();
    geocodeRequests().clear();
}

}  // namespace device
