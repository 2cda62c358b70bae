#include "program/Screens.h"

#include <string>

#include "account/AccountScreens.h"
#include "account/PelxLoginViewController.h"
#include "app/CommonTableOpening.h"
#include "app/MainTabbarViewController.h"
#include "app/NotifyOpening.h"
#include "app/Scenes.h"
#include "messaging/screens/ChatScreens.h"
#include "program/Walk.h"
#include "screens/academic/AcademicScreens.h"
#include "screens/campus/CampusScreens.h"
#include "screens/campus/NearbySearchViewController.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/timetable/CourseScreen.h"
#include "screens/timetable/TimetableScreens.h"

namespace program {

namespace {

// What a walk's `open` hands a scene, as the screens that open it would.
void addWalkHandOvers() {
    // A scene that takes a notification gets the one the screen below shows.
    walk::addHandOver([](ui::ViewController& shown, ui::ViewController& opened) {
        const auto* from = dynamic_cast<NotifyShowing*>(&shown);
        auto* to = dynamic_cast<NotifyOpening*>(&opened);
        const auto notify = from ? from->shownNotify() : std::nullopt;
        if (!to || !notify) return false;
        to->setNotify(*notify);
        return true;
    });
    // A scene that shows a course gets the one the screen below shows.
    walk::addHandOver([](ui::ViewController& shown, ui::ViewController& opened) {
        const auto* from = dynamic_cast<CourseScreen*>(&shown);
        auto* to = dynamic_cast<CourseScreen*>(&opened);
        if (!from || !to) return false;
        to->setDataSourse(from->dataSourse());
        return true;
    });
    // `open commonTable schoolTelphone`: the list to show, titled as its opener titles it.
    walk::acceptSceneArgument(scenes::kCommonTable, [](ui::ViewController& screen, const std::string& list) {
        return CommonTableOpening::open(screen, list);
    });
    // `open NearbySearch 美食`: the search gets its kind as the services hub hands it.
    walk::acceptSceneArgument(scenes::kNearbySearch, [](ui::ViewController& screen, const std::string& kind) {
        auto* search = dynamic_cast<NearbySearchViewController*>(&screen);
        if (!search) return false;
        search->setSearchTitle(kind);
        return true;
    });
}

}  // namespace

void registerScreens() {
    // The shell: the login screen (the storyboard's first scene) and the tab container.
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    // Each screen folder registers its own scenes and tab roots.
    account::registerScreens();
    notices::registerScreens();
    timetable::registerScreens();
    chatscreens::registerScreens();
    academic::registerScreens();
    campus::registerScreens();
    addWalkHandOvers();
}

}  // namespace program
