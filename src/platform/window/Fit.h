#pragma once
// Where the phone's screen goes in a desktop window of any size: drawn at the largest scale
// at which all of it shows, its aspect kept, centred, the rest of the window left to the
// background. Input is mapped back through the same scale, so a point drawn at a pixel is
// the point a press on that pixel reaches.
#include "platform/ui/Geometry.h"

namespace window {

struct Fit {
    double scale = 1;                         // pixels a point
    int x = 0, y = 0, width = 0, height = 0;  // the picture in the window, in pixels

    // The screen of `points` in a window of width × height pixels. The picture's size is the
    // renderer's canvas at that scale, so a frame fills it exactly.
    static Fit of(ui::Size points, int windowWidth, int windowHeight);

    ui::Point toPoints(double px, double py) const { return ui::Point{(px - x) / scale, (py - y) / scale}; }
    ui::Rect toPixels(const ui::Rect& r) const {
        return ui::Rect{x + r.x() * scale, y + r.y() * scale, r.width() * scale, r.height() * scale};
    }
    bool operator==(const Fit&) const = default;
};

// A window's size and place on a display: the client area's size in pixels and its top left
// corner (the window manager's frame lies around it).
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The frame a window manager puts around the client area.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window showing the screen of `points` opens in the display's usable area (without
// panels and docks): at `scale` pixels a point when given (it may be larger than the area:
// then its top stays in the area), otherwise at the largest size whose frame fits the area.
// Centred in the area either way.
Placement placeWindow(ui::Size points, double scale, const Placement& usable, const Borders& borders);

// Where a window of `own`'s size opens when another window (`other`, its client area) is
// on show already: beside it, to its right where the usable area has room, else to its
// left, else at the edge on the side with more room, covering as little of it as the area
// allows; its top level with the other's. Its frame stays in the area.
Placement placeBeside(const Placement& other, Placement own, const Placement& usable, const Borders& borders);

}  // namespace window
