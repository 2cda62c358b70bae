#pragma once
// The notices and news screens as the program plugs them in: the news and notices tab roots
// and the event scenes that the timetable opens by identifier.
namespace notices {

void registerScreens();

}  // namespace notices
