#pragma once
// The ground of the map facility's tests: a fresh kit, a scripted provider installed for
// the case, and delegates that record what they hear.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/map/Location.h"
#include "platform/map/MapView.h"
#include "platform/map/ScriptedProvider.h"
#include "platform/map/Search.h"
#include "support/ui/UiDriver.h"

namespace maptest {

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider = std::make_shared<mapkit::ScriptedProvider>();
        mapkit::setProvider(provider);
        mapkit::LocationService::setDistanceFilter(0);
    }
    void TearDown() override {
        ui::test::runUntilIdle();
        mapkit::setProvider(nullptr);
    }

    ui::test::UiEnvironment ui;
    std::shared_ptr<mapkit::ScriptedProvider> provider;
};

// Hears every search answer.
struct SearchListener : mapkit::PoiSearchDelegate, mapkit::RouteSearchDelegate {
    void onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult& r, int code) override {
        places.push_back(r);
        codes.push_back(code);
    }
    void onGetTransitRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& r, int code) override {
        transit.push_back(r);
        codes.push_back(code);
    }
    void onGetWalkingRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& r, int code) override {
        walking.push_back(r);
        codes.push_back(code);
    }
    std::vector<mapkit::PoiResult> places;
    std::vector<mapkit::RouteResult> transit, walking;
    std::vector<int> codes;
};

}  // namespace maptest
