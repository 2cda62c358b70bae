/*
 * Works out, in whole pixels, where the screen's picture lies inside a window and where the window
 * itself opens on a display. Both sizings take the smaller of the width and height ratios, floored
 * at a small positive scale. Nothing is kept between calls; a placement made by placeWindow can be
 * passed to placeBeside as `own`, which changes only its position.
 */
#include "platform/window/Fit.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"

namespace window {

namespace {

// Below this a window shows nothing one could use; the scale stays positive for the maths.
constexpr double kSmallestScale = 0.05;

int pixelsAt(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

}  // namespace

Fit Fit::of(ui::Size points, int windowWidth, int windowHeight) {
    Fit f;
    // An empty screen keeps the default scale of 1 and a zero-sized picture, so nothing divides by
    // zero here or in toPoints.
    if (points.width <= 0 || points.height <= 0) return f;
    // A 400 × 800 screen in a 1000 × 1200 window gives min(2.5, 1.5) = 1.5.
    f.scale = std::max(kSmallestScale, std::min(windowWidth / points.width, windowHeight / points.height));
    render::Options options;
    options.scale = f.scale;
    options.size = points;
    const ui::Size canvas = render::pixelSize(options);
    f.width = static_cast<int>(canvas.width);
    f.height = static_cast<int>(canvas.height);
    f.x = std::max(0, (windowWidth - f.width) / 2);
    f.y = std::max(0, (windowHeight - f.height) / 2);
    return f;
}

Placement placeWindow(ui::Size points, double scale, const Placement& usable, const Borders& borders) {
    const int roomW = usable.width - borders.left - borders.right;
    const int roomH = usable.height - borders.top - borders.bottom;
    if (scale <= 0) scale = std::max(kSmallestScale, std::min(roomW / points.width, roomH / points.height));
    Placement p;
    p.width = std::max(1, pixelsAt(points.width, scale));
    p.height = std::max(1, pixelsAt(points.height, scale));
    // A window larger than the room gets offset 0, so it overflows right and down.
    p.x = usable.x + borders.left + std::max(0, (roomW - p.width) / 2);
    p.y = usable.y + borders.top + std::max(0, (roomH - p.height) / 2);
    return p;
}

Placement placeBeside(const Placement& other, Placement own, const Placement& usable, const Borders& borders) {
    const int frameW = borders.left + borders.right;
    const int leftmost = usable.x + borders.left;
    const int rightmost = std::max(leftmost, usable.x + usable.width - borders.right - own.width);
    // With side borders of 4, another window at x 100, 400 wide, gives right = 508: the frames
    // touch at 504.
    const int right = other.x + other.width + frameW, left = other.x - frameW - own.width;
    if (right <= rightmost) own.x = right;
    else if (left >= leftmost) own.x = left;
    else own.x = usable.x + usable.width - (other.x + other.width) >= other.x - usable.x ? rightmost : leftmost;
    // The outer max wins when the window is too tall, keeping its top border inside the area.
    own.y = std::max(usable.y + borders.top, std::min(other.y, usable.y + usable.height - borders.bottom - own.height));
    return own;
}

}  // namespace window
