#pragma once
// The view of a container controller (navigation, tab): when its size changes, the screen it
// shows is put in its place again. A container's view is made at the screen's size and
// given its own frame later (a tab container frames a stack once it has loaded it), and a
// screen's view has no autoresizing of its own, so without this the screen kept the size
// of the container's first layout.
#include <functional>
#include <utility>

#include "platform/ui/View.h"

namespace ui {

class ContainerView : public View {
public:
    ContainerView(Rect frame, std::function<void()> placeChild) : View(frame), placeChild_(std::move(placeChild)) {}

protected:
    void boundsSizeChanged(Size oldSize) override {
        View::boundsSizeChanged(oldSize);
        if (placeChild_) placeChild_();
    }

private:
    std::function<void()> placeChild_;
};

}  // namespace ui
