#pragma once
// The device screen: 320 × 568 points at scale 2 unless a test says otherwise.
#include "platform/ui/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& mainScreen();
    Rect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    // The screen less the 20-point status bar.
    Rect applicationFrame() const;
    void setBounds(Rect b) { bounds_ = b; }
    void setScale(double s) { scale_ = s; }

    static constexpr double kStatusBarHeight = 20;
    static constexpr double kNavigationBarHeight = 44;
    static constexpr double kTabBarHeight = 49;
    static constexpr double kToolbarHeight = 44;

private:
    Rect bounds_{0, 0, 320, 568};
    double scale_ = 2;
};

}  // namespace ui
