/*
 * Registers four map screens with the storyboard as factories, each making a new screen object
 * when it is run.
 */
#include "screens/campus/MapScreens.h"

#include <memory>

#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"
#include "screens/campus/MyPositionViewController.h"
#include "screens/campus/NearbySearchViewController.h"
#include "screens/campus/TransitRouteViewController.h"

namespace mapscreens {

namespace {

template <class Screen>
void registerScene(const char* identifier, const char* title) {
    // The lambda keeps only the pointer to the title, so the characters must outlive the
    // registration, as literals and constexpr titles do.
    ui::Storyboard::registerScene(scenes::kStoryboard, identifier, [title] {
        auto screen = std::make_shared<Screen>();
        // An empty title, as kNearbySearch passes, leaves the screen's title unset here.
        if (*title) screen->setTitle(title);
        screen->setHidesBottomBarWhenPushed(true);
        return screen;
    });
}

}  // namespace

void registerScenes() {
    registerScene<MyPositionViewController>(scenes::kMyPosition, MyPositionViewController::kTitle);
    registerScene<MySchoolViewController>(scenes::kMySchool, MySchoolViewController::kTitle);
    registerScene<MyBusViewController>(scenes::kMyBus, MyBusViewController::kTitle);
    registerScene<NearbySearchViewController>(scenes::kNearbySearch, "");
}

}  // namespace mapscreens
