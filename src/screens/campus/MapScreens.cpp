#include "screens/campus/MapScreens.h"

#include <memory>

#include "platform/ui/MainStoryboard.h"
#include "platform/ui/Storyboard.h"
#include "screens/campus/MyPositionViewController.h"
#include "screens/campus/NearbySearchViewController.h"
#include "screens/campus/TransitRouteViewController.h"

namespace mapscreens {

namespace {

template <class Screen>
void registerScene(const char* identifier, const char* title) {
    ui::Storyboard::registerScene(ui::scenes::kStoryboard, identifier, [title] {
        auto screen = std::make_shared<Screen>();
        if (*title) screen->setTitle(title);
        screen->setHidesBottomBarWhenPushed(true);
        return screen;
    });
}

}  // namespace

void registerScenes() {
    registerScene<MyPositionViewController>(kMyPositionScene, MyPositionViewController::kTitle);
    registerScene<MySchoolViewController>(kMySchoolScene, MySchoolViewController::kTitle);
    registerScene<MyBusViewController>(kMyBusScene, MyBusViewController::kTitle);
    registerScene<NearbySearchViewController>(kNearbySearchScene, "");
}

}  // namespace mapscreens
