#include "screens/timetable/TimetableScreens.h"

#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"
#include "screens/timetable/CourseDetailViewController.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/ScheduleViewController.h"

namespace timetable {

void registerScreens() {
    MainTabbarViewController::setTabRootFactory(0, [] {
        auto root = std::make_shared<ScheduleViewController>();
        root->awakeFromNib();
        return root;
    });
    // The plain course screen: opened by its identifier only.
    ui::Storyboard::registerScene(scenes::kStoryboard, CourseDetailViewController::kSceneIdentifier, [] {
        auto screen = std::make_shared<CourseDetailViewController>();
        screen->setHidesBottomBarWhenPushed(true);
        return screen;
    });
    MarkViewController::registerScene();
}

}  // namespace timetable
