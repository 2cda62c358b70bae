#include "platform/ui/ImageSwitch.h"

#include "platform/ui/Display.h"

#include <algorithm>
#include <cmath>

namespace ui {

ImageSwitch::ImageSwitch(Rect frame) : Control(frame) {
    setClipsToBounds(true);
    onLabel_ = std::make_shared<Label>();
    offLabel_ = std::make_shared<Label>();
    // The labels' own look fits them inside the switch: white, at half its height.
    const Font font = Font::boldSystemFont(std::max(8.0, std::floor(frame.height() / 2)));
    for (const auto& l : {onLabel_, offLabel_}) {
        l->setBackgroundColor(std::nullopt);
        l->setTextAlignment(TextAlignment::Center);
        l->setFont(font);
        l->setTextColor(Color::white());
        addSubview(l);
    }
    onLabel_->setText("ON");
    offLabel_->setText("OFF");
}

ImagePtr ImageSwitch::currentTrackImage() const {
    const ImagePtr& own = on_ ? trackOn_ : trackOff_;
    return own ? own : track_;
}

void ImageSwitch::touchDown() {
    Control::touchDown();
    touchStart_ = touchPoint();
}

void ImageSwitch::touchesEndedInside() {
    // Sideways further than a finger wobbles, the touch pushed the thumb to one end.
    constexpr double kPush = 10;
    bool on = !on_;
    if (const auto end = touchPoint(); end && touchStart_ && std::fabs(end->x - touchStart_->x) > kPush)
        on = end->x > touchStart_->x;
    touchStart_.reset();
    if (on == on_) return;
    display::mark();
    on_ = on;
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void ImageSwitch::layoutSubviews() {
    // The label of the current state shows beside the thumb; the other is out of sight.
    Rect b = bounds();
    double thumbW = thumb_ ? thumb_->size().width : b.height();
    Rect labelRect(labelInsets_.left, labelInsets_.top, b.width() - thumbW - labelInsets_.left - labelInsets_.right,
                   b.height() - labelInsets_.top - labelInsets_.bottom);
    onLabel_->setFrame(labelRect);
    offLabel_->setFrame(labelRect.offsetBy(thumbW, 0));
    onLabel_->setHidden(!on_);
    offLabel_->setHidden(on_);
}

}  // namespace ui
