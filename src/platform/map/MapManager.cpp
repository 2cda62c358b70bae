/*
 * Answers each start with a scripted outcome shared by all managers and counts the calls; the key
 * is not looked at.
 */
#include "platform/map/MapManager.h"

#include <atomic>

namespace mapkit {

namespace {
std::atomic<bool> g_succeeds{true};
std::atomic<int> g_starts{0};
}  // namespace

bool MapManager::start(const std::string& /*key*/) {
    // Counted before the outcome is read, so failed starts count too.
    ++g_starts;
    started_ = g_succeeds.load();
    return started_;
}

void MapManager::setStartSucceeds(bool succeeds) { g_succeeds = succeeds; }
int MapManager::startCount() { return g_starts.load(); }
void MapManager::resetForTesting() {
    g_succeeds = true;
    g_starts = 0;
}

}  // namespace mapkit
