#pragma once
// Controls: target-actions for touch and value events, and the enabled, selected and
// highlighted states. An action bound to a target runs only while the target lives.
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

// Bit set of states; per-state properties look up the exact state, then fall back.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    // The action runs while `target` lives (null target: always). Returns an id for
    // removeAction.
    int addTarget(Object* target, Action action, unsigned events);
    int addAction(Action action, unsigned events) { return addTarget(nullptr, std::move(action), events); }
    void removeAction(int id);
    // Removes every action bound to the target for the events.
    void removeTarget(Object* target, unsigned events = ControlEventAllEvents);
    unsigned allControlEvents() const;
    std::size_t actionCount(unsigned events = ControlEventAllEvents) const;
    // Runs the actions registered for any of the events, in registration order.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { display::change(enabled_, e); }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { display::change(selected_, s); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h) { display::change(highlighted_, h); }
    bool isTracking() const { return tracking_; }
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { display::change(hAlign_, a); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { display::change(vAlign_, a); }

    // Touch events from the driver: a touch that begins on the control and ends inside
    // or outside it, or is cancelled. Disabled controls ignore touches.
    virtual void touchDown();
    virtual void touchUp(bool inside);
    virtual void touchCancel();
    // Hooks of the touch sequence for subclasses (the default sends the events above).
    virtual void touchesEndedInside() {}
    // Where the touch on the control is now (its coordinates), while one is: controls
    // whose parts answer differently (segments, page dots) read it when the touch ends.
    std::optional<Point> touchPoint() const { return touchPoint_; }
    void setTouchPoint(std::optional<Point> p) { touchPoint_ = p; }

private:
    struct Entry {
        int id;
        bool hasTarget;
        Weak<Object> target;
        Action action;
        unsigned events;
    };
    std::vector<Entry> actions_;
    int nextId_ = 1;
    bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
    std::optional<Point> touchPoint_;
};

}  // namespace ui
