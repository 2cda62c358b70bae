#pragma once
// A mouse as the phone's finger. A press and release is a tap (the control or row under it
// highlighted while the button is held); held still for half a second it is a long press
// (the gesture recognisers' own timers); moved, it drags the scroll view or table under it
// (past the top: pull-to-refresh) and a release with speed lets the content decelerate; the
// wheel scrolls. Alerts and action sheets on show take every press; the items of
// navigation, tab and tool bars, which are drawn rather than views, are found where the
// renderer puts them. Points are the screen's. Main thread only.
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

    void down(ui::Point p);
    void move(ui::Point p);
    void up(ui::Point p);
    // The press ends without a tap (the window lost the pointer).
    void cancel();
    // Wheel steps (positive dy: towards the top of the content, as a finger pulling down).
    void wheel(ui::Point at, double dx, double dy);
    bool isDown() const { return down_; }

    static constexpr double kSlop = 10;       // points a press moves before it drags
    static constexpr double kWheelStep = 40;  // points one wheel step scrolls

private:
    enum class Mode { Idle, Press, Touch, Drag, Wheel };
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
    bool startDrag(ui::Point p);
    void dragTo(ui::Point p);
    void endDrag();
    void endWheel(ui::Point p);
    ui::Point velocity() const;
    void unhighlight();

    std::function<ui::ViewPtr()> root_;
    bool down_ = false;
    Mode mode_ = Mode::Idle;
    ui::Point start_{}, last_{};
    // A press on something drawn (an overlay's or a bar's button): what a release inside
    // `pressArea_` does.
    std::function<void()> press_;
    ui::Rect pressArea_;
    std::unique_ptr<ui::driver::Touch> touch_;
    bool stoppedScrolling_ = false;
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
