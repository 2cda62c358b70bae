#pragma once

namespace program {

// Registers every screen of the program with the main storyboard: the shell's two scenes,
// then each screen folder's own `registerScreens()` (scenes, tab roots, the settings and
// profile-completion factories), and what the walk's `open` hands the scenes it opens.
void registerScreens();

}  // namespace program
