/*
 * Passes position reports from the map provider to a delegate while the service runs, and drops
 * those too close to the last one delivered. Starting and stopping switch a flag that both
 * provider callbacks test first, so a report that arrives after a stop goes nowhere. The distance
 * filter is one value shared by every instance.
 */
#include "platform/map/Location.h"

#include "platform/foundation/ThreadCheck.h"

namespace mapkit {

namespace {
double g_distanceFilter = 0;
}  // namespace

LocationService::~LocationService() {
    if (locating_)
        if (auto p = provider()) p->stopLocating(*this);
}

void LocationService::setDistanceFilter(double metres) { g_distanceFilter = metres; }
double LocationService::distanceFilter() { return g_distanceFilter; }

void LocationService::startUserLocationService() {
    FND_CHECK_MAIN_THREAD("mapkit::LocationService");
    if (auto d = delegate()) d->willStartLocatingUser(*this);
    // A start asks for a report: the next position counts whatever the last one was.
    lastReported_.reset();
    if (locating_) return;
    locating_ = true;
    if (auto p = provider()) p->startLocating(*this);
}

void LocationService::stopUserLocationService() {
    FND_CHECK_MAIN_THREAD("mapkit::LocationService");
    if (!locating_) return;
    // Cleared before the provider and the delegate are called, so a report made during either call
    // is dropped.
    locating_ = false;
    if (auto p = provider()) p->stopLocating(*this);
    if (auto d = delegate()) d->didStopLocatingUser(*this);
}

void LocationService::providerDidLocate(const UserLocation& location) {
    if (!locating_) return;
    // Measured from the last position delivered, not the last received, so small moves add up:
    // with a filter of 10, two steps of 6 m the same way report on the second.
    if (location.location && lastReported_ &&
        metersBetweenCoordinates(*lastReported_, *location.location) < g_distanceFilter)
        return;
    if (location.location) lastReported_ = location.location;
    if (auto d = delegate()) d->didUpdateUserLocation(*this, location);
}

void LocationService::providerDidFail(const ui::Error& error) {
    if (!locating_) return;
    if (auto d = delegate()) d->didFailToLocateUserWithError(*this, error);
}

}  // namespace mapkit
