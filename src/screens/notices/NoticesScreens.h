#pragma once
// The notices and news screens as the program plugs them in: the notices tab root and the
// event scenes that the timetable opens by identifier.
namespace notices {

void registerScreens();

}  // namespace notices
