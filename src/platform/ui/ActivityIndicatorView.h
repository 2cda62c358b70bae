#pragma once
// A spinner: twelve spokes, the brightest moving on clockwise by one every twelfth of a
// second from the moment it starts, a turn a second.
#include <chrono>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

namespace spinner {

inline constexpr int kSpokes = 12;
// A whole number of nanoseconds, so that steps fall on the same instants on every clock.
inline constexpr std::chrono::nanoseconds kStep{83'333'333};
// The brightest spoke (0 at the top, clockwise) at `now` of a spinner started at `start`,
// and when it moves on.
int brightestSpoke(fnd::MonoTime start, fnd::MonoTime now);
fnd::MonoTime nextStep(fnd::MonoTime start, fnd::MonoTime now);

}  // namespace spinner

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    explicit ActivityIndicatorView(Rect frame);

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle s) { display::change(style_, s); }
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c) { display::change(color_, c); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // When it last started animating (the installed clock's), where its turn begins.
    fnd::MonoTime startedAt() const { return startedAt_; }

private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    fnd::MonoTime startedAt_{};
};

}  // namespace ui
