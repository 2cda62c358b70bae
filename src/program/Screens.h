#pragma once

namespace program {

// Registers every screen of the program with the main storyboard and plugs the screens
// that other layers open (tab roots, settings, profile completion) into their factories.
// Each screen folder adds its own lines here, one block per folder.
void registerScreens();

}  // namespace program
