#pragma once
// Plugs the timetable tab into the program: the root of tab 0.
namespace timetable {

void registerScreens();

}  // namespace timetable
