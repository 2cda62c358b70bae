#pragma once
// The account screens as the program plugs them in: the settings screen behind the tab
// roots' settings button, the profile completion after a login that asks for it, the
// feedback and about scenes, and the change screens as scenes under their class names.
namespace account {

void registerScreens();

}  // namespace account
