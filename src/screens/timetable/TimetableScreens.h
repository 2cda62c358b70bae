#pragma once
// Plugs the timetable tab into the program: the root of tab 0, and the plain course screen
// "CourseDetail" opened by identifier.
namespace timetable {

void registerScreens();

}  // namespace timetable
