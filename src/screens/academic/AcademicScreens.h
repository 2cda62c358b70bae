#pragma once
// The academic screens as the program plugs them in: scenes of the main storyboard that the
// services hub opens by identifier, each titled and set up as the hub opens it.
namespace academic {

void registerScreens();

}  // namespace academic
