#include "screens/timetable/TimetableScreens.h"

#include "app/MainTabbarViewController.h"
#include "screens/timetable/ScheduleViewController.h"

namespace timetable {

void registerScreens() {
    MainTabbarViewController::setTabRootFactory(0, [] {
        auto root = std::make_shared<ScheduleViewController>();
        root->awakeFromNib();
        return root;
    });
}

}  // namespace timetable
