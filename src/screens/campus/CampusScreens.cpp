#include "screens/campus/CampusScreens.h"

#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/campus/MapScreens.h"
#include "screens/campus/QOVCollegeViewController.h"

namespace campus {

void registerScreens() {
    CommonTableViewController::registerScene();
    ClassroomTableViewController::registerScene();
    mapscreens::registerScenes();
    QOVCollegeViewController::registerTabRoot();
}

}  // namespace campus
