#include "screens/campus/CampusScreens.h"

#include "app/Scenes.h"
#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/campus/MyPositionViewController.h"
#include "screens/campus/NearbySearchViewController.h"
#include "screens/campus/QOVCollegeViewController.h"
#include "screens/campus/TransitRouteViewController.h"

namespace campus {

void registerScreens() {
    using namespace scenes;
    // The cached list: every opener hands it its list (CommonTableOpening).
    add<CommonTableViewController>(kCommonTable);
    add<ClassroomTableViewController>(kClassroom, titles::kClassroom);
    // The map screens, titled as the services hub titles them; the nearby search takes its
    // category as its opener hands it (NearbySearchOpening).
    add<MyPositionViewController>(kMyPosition, titles::kMyPosition);
    add<MySchoolViewController>(kMySchool, titles::kMySchool);
    add<MyBusViewController>(kMyBus, titles::kMyBus);
    add<NearbySearchViewController>(kNearbySearch);
    addTabRoot<QOVCollegeViewController>(4);
}

}  // namespace campus
