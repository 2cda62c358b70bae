#pragma once
// Plugs the timetable tab into the program: the root of tab 0, the plain course screen
// "CourseDetail" opened by identifier, and the grades, a scene so that the services hub opens
// them without linking the timetable.
namespace timetable {

void registerScreens();

}  // namespace timetable
