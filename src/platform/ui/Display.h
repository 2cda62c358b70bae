#pragma once
// Whether the screen needs drawing. Everything the renderer reads marks the screen when it
// changes (the kit's setters, a view's setNeedsDisplay, a layout asked for); the frame loop
// of a window draws once something is marked and takes the mark away after drawing. A
// scroll view that decelerates holds a Motion while it moves. Main thread only.
#include <functional>

namespace ui::display {

// Something on screen may look different now.
void mark();
bool isMarked();
// The frame loop has drawn what is on screen now.
void drawn();
// Called when the screen goes from drawn to marked (one observer: the frame loop). The
// call comes in the middle of whatever changed the screen; draw later, not from it.
void setObserver(std::function<void()> observer);

// Assigns and marks the screen, unless the value is the same.
template <class T, class V>
void change(T& field, V&& value) {
    if (field == value) return;
    field = static_cast<V&&>(value);
    mark();
}

// Held while something moves on its own (a deceleration), from one frame to the next.
class Motion {
public:
    Motion();
    ~Motion();
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;
};
bool isMoving();

// Held while what is on screen stands in for what is still being made elsewhere (a
// window's frame at a new scale drawn with the last scale's pictures, the workers making
// its own): the screen is not settled, yet nothing is marked until they are made.
class Provisional {
public:
    Provisional();
    ~Provisional();
    Provisional(const Provisional&) = delete;
    Provisional& operator=(const Provisional&) = delete;
};

// Nothing marked, no layout waiting, nothing moving and nothing provisional: a frame drawn
// now would be the last one drawn. What a walk or a test waits for before it looks at the
// screen.
bool isSettled();

}  // namespace ui::display
