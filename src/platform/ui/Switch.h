#pragma once
// An on/off switch; a user's toggle sends ValueChanged, setOn from code does not.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace ui {

class Switch : public Control {
public:
    Switch();
    explicit Switch(Rect frame);  // the switch keeps its own size, 51 × 31

    bool isOn() const { return on_; }
    void setOn(bool on) { display::change(on_, on); }
    void setOnAnimated(bool on, bool /*animated*/) { display::change(on_, on); }
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> c) { display::change(onTint_, c); }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> c) { display::change(thumbTint_, c); }
    const ImagePtr& onImage() const { return onImage_; }
    void setOnImage(ImagePtr i) { display::change(onImage_, std::move(i)); }
    const ImagePtr& offImage() const { return offImage_; }
    void setOffImage(ImagePtr i) { display::change(offImage_, std::move(i)); }

    void touchesEndedInside() override;  // flips and sends ValueChanged

private:
    bool on_ = false;
    std::optional<Color> onTint_, thumbTint_;
    ImagePtr onImage_, offImage_;
};

}  // namespace ui
