#pragma once
// Location and reverse geocoding. Nothing on this machine knows where it is, so both are
// scripted stand-ins: in a normal run no fix ever arrives and no look-up answers; tests
// script a fix, a refusal or a failure, and read what was asked. Outcomes arrive on the
// main queue, never inside the call that started them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace device {

struct Location {
    double latitude = 0;
    double longitude = 0;
};

struct LocationError {
    enum class Code { LocationUnknown = 0, Denied = 1, Network = 2 };
    Code code = Code::LocationUnknown;
    std::string description;
};

// How the next location requests end (process-wide).
struct LocationScript {
    enum class Outcome { Nothing, Fix, Failure };
    Outcome outcome = Outcome::Nothing;
    Location fix;
    LocationError error;
};

class LocationManager {
public:
    using UpdateHandler = std::function<void(const Location& newLocation, const std::optional<Location>& old)>;
    using FailureHandler = std::function<void(const LocationError&)>;

    LocationManager();
    ~LocationManager();

    void setUpdateHandler(UpdateHandler h);
    void setFailureHandler(FailureHandler h);
    // Updates run until stopped; the script decides what arrives (once per start).
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const;

    static void setScript(LocationScript script);
    static LocationScript script();
    // How many times any manager started updates (tests).
    static int startCount();
    static void resetForTesting();

    struct State;

private:
    std::shared_ptr<State> state_;
};

struct Placemark {
    fnd::ValueMap addressDictionary;  // "State", "City", ...
};

struct GeocoderScript {
    bool fails = false;
    std::string error = "kCLErrorDomain error 8";
    std::vector<Placemark> placemarks;
};

class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<std::string>& error)>;
    // Answers on the main queue as the script says; with no script set, never.
    void reverseGeocodeLocation(const Location& location, Completion completion);

    static void setScript(std::optional<GeocoderScript> script);
    static std::vector<Location> requests();  // every location asked about (tests)
    static void resetForTesting();
};

}  // namespace device
