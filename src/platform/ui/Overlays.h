#pragma once
// What an alert or an action sheet on show does to the views behind it: they take no keys
// (only the frontmost alert's own fields do) and their text inputs no keyboard
// (`Keyboard::overlayShown`).
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace ui {

// Whether an alert or an action sheet shows.
bool overlayShows();
// Whether an alert or an action sheet shows in front of the view: anything but the frontmost
// alert's own fields is behind it.
bool behindOverlay(const View& view);
// When the alert or sheet that takes the keys now (the frontmost alert, else the frontmost
// sheet) was shown; none while neither shows. A key typed before then was typed at what was in
// front at the time, and never answers it.
std::optional<fnd::MonoTime> keyOverlayShownAt();

}  // namespace ui
