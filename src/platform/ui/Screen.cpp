/*
 * Provides the one shared screen; by default its application frame is 320 × 548 at y 20.
 */
#include "platform/ui/Screen.h"

namespace ui {

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

Rect Screen::applicationFrame() const {
    return Rect(0, kStatusBarHeight, bounds_.width(), bounds_.height() - kStatusBarHeight);
}

}  // namespace ui
