#include "screens/timetable/TimetableScreens.h"

#include "app/Scenes.h"
#include "screens/timetable/CourseDetailViewController.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/ScheduleViewController.h"

namespace timetable {

void registerScreens() {
    scenes::addTabRoot<ScheduleViewController>(0);
    // The plain course screen: opened by its identifier only.
    scenes::add<CourseDetailViewController>(scenes::kCourseDetail);
    // The grades as the services hub opens them.
    scenes::add<MarkViewController>(scenes::kGrades, scenes::titles::kGrades);
}

}  // namespace timetable
