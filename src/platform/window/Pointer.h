#pragma once
// A mouse as the phone's finger. A press and release is a tap (the control or row under it
// highlighted while the button is held); held still for half a second it is a long press
// (the gesture recognisers' own timers); moved, it drags the scroll view or table under it
// (past the top: pull-to-refresh) and a release with speed lets the content decelerate; a
// press stops moving content, whose release lets it rest as a flick would (a pager on its
// nearest page); the wheel scrolls. Alerts and action sheets on show take every press; the
// items of navigation, tab and tool bars, which are drawn rather than views, are found
// where the renderer puts them. Points are the screen's. Main thread only.
//
// On a text field or text view that has the focus a press places the caret at the nearest
// character boundary (with Shift it stretches the selection there), a double click selects
// a word and a triple click everything, and a drag selects; a press on one without the
// focus is a tap that focuses it (as on the phone), then places the caret where it was,
// and a drag from it takes the focus and selects.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class PickerView;
class DatePicker;
class ScrollView;
class TableViewCell;
namespace driver {
class Touch;
}
}  // namespace ui

namespace window {

class Pointer {
public:
    // The view tree the pointer touches: the key window unless told otherwise.
    explicit Pointer(std::function<ui::ViewPtr()> root = {});
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // clicks: the count of a quick series (2: a double click); shift: held.
    void down(ui::Point p, int clicks = 1, bool shift = false);
    // Also without a press: where the pointer is, which the keys scroll.
    void move(ui::Point p);
    void up(ui::Point p);
    // The press ends without a tap (the window lost the pointer).
    void cancel();
    // Wheel steps (positive dy: towards the top of the content, as a finger pulling down).
    void wheel(ui::Point at, double dx, double dy);
    bool isDown() const { return down_; }

    // The keyboard's scrolling of the scroll view under the pointer, or else the one that
    // holds the focus: a line up, down or across (a wheel step: a page of a paging view), a
    // page (what shows), or to an end; inside the content's edges. Whether something scrolled.
    enum class Scroll { LineUp, LineDown, LineLeft, LineRight, PageUp, PageDown, Top, Bottom };
    bool scroll(Scroll how);

    static constexpr double kSlop = 10;       // points a press moves before it drags
    static constexpr double kWheelStep = 40;  // points one wheel step scrolls

private:
    enum class Mode { Idle, Press, Touch, Drag, Wheel, Select };
    struct Sample {
        fnd::MonoTime at;
        ui::Point p;
    };

    void downOnOverlay(ui::Point p);
    // A press on something drawn rather than a view: what its release inside `area` does.
    bool pressOn(ui::Rect area, std::function<void()> action);
    bool downOnBar(const ui::ViewPtr& hit, ui::Point p);
    void startTouch(const ui::ViewPtr& root, ui::Point p, const ui::ViewPtr& hit);
    void startDetachedTouch(const ui::ViewPtr& view, ui::Point local);
    bool downOnText(const ui::ViewPtr& hit, ui::Point p);
    bool startSelecting(ui::Point p);
    void selectAt(ui::Point p, int clicks, bool extend);
    bool startDrag(ui::Point p);
    void dragTo(ui::Point p);
    void endDrag();
    void restStopped();
    ui::Point velocity() const;
    void unhighlight();

    std::function<ui::ViewPtr()> root_;
    bool down_ = false;
    Mode mode_ = Mode::Idle;
    ui::Point start_{}, last_{};
    std::optional<ui::Point> hover_;  // where the pointer was last seen
    int clicks_ = 1;
    bool shift_ = false;
    // The text field or text view pressed, and whether it had the focus then.
    std::weak_ptr<ui::View> text_;
    bool textFocused_ = false;
    // A press on something drawn (an overlay's or a bar's button): what a release inside
    // `pressArea_` does.
    std::function<void()> press_;
    ui::Rect pressArea_;
    std::unique_ptr<ui::driver::Touch> touch_;
    bool stoppedScrolling_ = false;
    // What the press stopped moving and no drag took on: it comes to rest at the release.
    std::vector<std::weak_ptr<ui::ScrollView>> stopped_;
    std::vector<std::weak_ptr<ui::ScrollView>> scrollers_;  // under the press, innermost first
    std::weak_ptr<ui::TableViewCell> highlighted_;
    std::shared_ptr<ui::ScrollView> dragged_;
    ui::Point dragAnchor_{}, dragOrigin_{};
    bool dragX_ = false, dragY_ = false;
    std::vector<Sample> samples_;
    // A wheel of rows turned by dragging or clicked above or below its band.
    std::weak_ptr<ui::PickerView> picker_;
    std::weak_ptr<ui::DatePicker> datePicker_;
    int column_ = 0, startRow_ = 0;
    bool turning_ = false;
};

}  // namespace window
