#pragma once
// The user-location service: started, it reports the user's position through its
// delegate (weak) on later turns of the main loop until it is stopped, or reports that
// it cannot locate. After the first report a new position is reported only once the user
// has moved at least the distance filter, which holds for every location service.
#include <memory>
#include <optional>

#include "platform/map/Provider.h"

namespace mapkit {

class LocationService;

class LocationServiceDelegate : public virtual ui::Object {
public:
    virtual void willStartLocatingUser(LocationService&) {}
    virtual void didUpdateUserHeading(LocationService&, const UserLocation&) {}
    virtual void didUpdateUserLocation(LocationService&, const UserLocation&) {}
    virtual void didStopLocatingUser(LocationService&) {}
    virtual void didFailToLocateUserWithError(LocationService&, const ui::Error&) {}
};

class LocationService : public LocatingClient {
public:
    ~LocationService() override;

    // Metres, for every location service; 0: every position is reported.
    static void setDistanceFilter(double metres);
    static double distanceFilter();

    std::shared_ptr<LocationServiceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(LocationServiceDelegate* d) { delegate_.reset(d); }

    void startUserLocationService();
    void stopUserLocationService();
    bool isLocating() const { return locating_; }

    void providerDidLocate(const UserLocation& location) override;
    void providerDidFail(const ui::Error& error) override;

private:
    ui::Weak<LocationServiceDelegate> delegate_;
    bool locating_ = false;
    std::optional<Coordinate> lastReported_;
};

}  // namespace mapkit
