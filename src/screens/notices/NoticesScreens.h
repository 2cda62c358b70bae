#pragma once
// The notices and news screens as the program plugs them in: the news and notices tab roots
// and the scenes opened by identifier: the event screens the timetable opens, and the plain
// notice, vote and survey screens.
namespace notices {

void registerScreens();

}  // namespace notices
