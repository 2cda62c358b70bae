/*
 * Lets a test play the map service itself: the fixture installs a scripted provider, puts a root
 * screen on a navigation stack, and each test then pushes a screen, delivers a position or a
 * failure, and answers the requests the screen made. Because deliveries arrive on a later turn,
 * the helpers run the loop until idle before they return, and a test that calls the provider
 * directly has to do the same. The free functions build the places, result pages and routes used
 * as answers.
 */
#pragma once
// The ground of the map screens' tests: the shell's ground, the scripted map provider, a
// navigation stack to push the screens on, and a few places and routes around the sample
// student's home.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/map/Location.h"
#include "platform/map/ScriptedProvider.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "support/app/ShellTestSupport.h"

namespace maptest {

inline const mapkit::Coordinate kHome{39.9490, 116.3440};

// The coordinate is the second argument here but the last field of the struct, so that the
// optional texts can be left out.
inline mapkit::PoiInfo place(std::string name, mapkit::Coordinate at, std::string address = {}, std::string phone = {},
                             std::string city = "北京市") {
    return mapkit::PoiInfo{std::move(name), std::move(address), std::move(phone), std::move(city), at};
}

inline mapkit::PoiResult page(std::vector<mapkit::PoiInfo> places, int index = 0, int pages = 1) {
    mapkit::PoiResult r;
    // Counted before the list is moved away on the next line, where it would no longer be
    // reliable. It covers this page only, whatever number of pages is given.
    r.totalPoiNum = static_cast<int>(places.size());
    r.poiInfoList = std::move(places);
    r.pageIndex = index;
    r.pageNum = pages;
    return r;
}

// A route whose step i starts at its entrance and runs through points (i*10+1, i*10+2, ...).
inline mapkit::RouteLine route(const std::vector<std::string>& instructions, mapkit::Coordinate from = kHome,
                               mapkit::Coordinate to = {39.9520, 116.3470}) {
    mapkit::RouteLine line;
    line.starting.location = from;
    line.terminal.location = to;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        mapkit::RouteStep step;
        step.instruction = instructions[i];
        // From home, step 0 enters at (39.9490, 116.3440) and step 2 at (39.9510, 116.3460). The
        // end of the route is set separately and need not match the last step.
        step.entrance = {from.latitude + 0.001 * static_cast<double>(i),
                         from.longitude + 0.001 * static_cast<double>(i)};
        const auto at = mapkit::mapPointForCoordinate(step.entrance);
        // Three points in projected map units: the entrance itself, then 40 and 80 units along
        // both axes.
        for (int k = 0; k < 3; ++k) step.points.push_back({at.x + k * 40.0, at.y - k * 40.0});
        line.steps.push_back(step);
    }
    return line;
}

inline mapkit::RouteResult routes(std::vector<mapkit::RouteLine> lines) {
    return mapkit::RouteResult{std::move(lines)};
}

class MapScreensTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        // The standard defaults are shared by the whole process, so a city or school saved by an
        // earlier test would otherwise carry over.
        for (const char* key : {"cityStr", "schoolPosition", "schoolPtLatitude", "schoolPtLongitude"})
            fnd::UserDefaults::standard().remove(key);
        map = std::make_shared<mapkit::ScriptedProvider>();
        // The provider is global and has to be in place before a screen is pushed. TearDown drains
        // the loop first, so pending work still finds it, and only then removes it.
        mapkit::setProvider(map);
        root = std::make_shared<NormalBaseViewController>();
        nav = std::make_shared<ui::NavigationController>(root);
        ui.show(nav);
        ui::test::runUntilIdle();
    }
    void TearDown() override {
        ui::test::runUntilIdle();
        mapkit::setProvider(nullptr);
        ShellTest::TearDown();
    }

    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewControllerAnimated(screen, false);
        ui::test::runUntilIdle();
        return screen;
    }

    // A position report, delivered on the next turn as the facility does.
    void fix(mapkit::Coordinate at = kHome) {
        map->deliverFix(at);
        ui::test::runUntilIdle();
    }

    bool overlayShown(const ui::ViewController& screen) const {
        return ui::ProgressHUD::HUDForView(const_cast<ui::ViewController&>(screen).view()) != nullptr;
    }
    std::string alertText() const {
        // Reads the latest alert as title/message; an alert without a title starts with the slash.
        const auto shown = alerts();
        return shown.empty() ? std::string("<none>") : shown.back()->title() + "/" + shown.back()->message();
    }
    // Whether a finger reaches the words on screen.
    bool reachable(const std::string& text) const { return ui::test::findReachable(ui.window(), text) != nullptr; }

    fnd::LogCapture console;
    std::shared_ptr<mapkit::ScriptedProvider> map;
    std::shared_ptr<NormalBaseViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace maptest
