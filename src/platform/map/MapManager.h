#pragma once
// The map facility's manager. The real facility lives on the phone; here it is a scripted
// stand-in that only answers whether it started, records each start and draws nothing.
#include <string>

namespace mapkit {

class MapManager {
public:
    // Starts the facility with the deployment's key; false when the start failed.
    bool start(const std::string& key);
    bool isStarted() const { return started_; }

    // The outcome of later starts (tests); true unless set.
    static void setStartSucceeds(bool succeeds);
    // How many starts were asked for since the last reset (tests).
    static int startCount();
    static void resetForTesting();

private:
    bool started_ = false;
};

}  // namespace mapkit
