/*
 * Builds the title button and keeps its arrow placed beside the title. Touch-down flips the active
 * flag and installs a fresh gradient; touch-up and cancel drop the gradient again, and each such
 * change asks for a redraw. The flag therefore already has its new value when a touch-up handler
 * reads it.
 */
#include "common/widgets/PELXMenuButton.h"

// A frame 100 wide and 40 high gives an end radius of 50 and a centre of (50, -30), above the top
// edge.
PELXMenuButton::PELXMenuButton(ui::Rect frame)
    : ui::Control(frame),
      spotlightEndRadius_(static_cast<float>(frame.width() / 2)),
      spotlightCenter_{frame.width() / 2, 10 - frame.height()} {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel_);
    arrowImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(kArrowImage));
    addSubview(arrowImageView_);
}

void PELXMenuButton::setPadding(std::int64_t padding) {
    padding_ = padding;
    setNeedsLayout();
}

void PELXMenuButton::setSpotlightGradientRef(std::shared_ptr<const PELXSpotlightGradient> gradient) {
    spotlightGradientRef_ = std::move(gradient);
    setNeedsDisplay();
}

std::shared_ptr<const PELXSpotlightGradient> PELXMenuButton::newSpotlightGradient() {
    return std::make_shared<const PELXSpotlightGradient>(
        PELXSpotlightGradient{{{0, ui::Color{0, 0, 0, 0.55}}, {1, ui::Color{0, 0, 0, 0}}}});
}

void PELXMenuButton::touchDown() {
    isActive_ = !isActive_;
    setSpotlightGradientRef(newSpotlightGradient());
    ui::Control::touchDown();
}

void PELXMenuButton::touchUp(bool inside) {
    setSpotlightGradientRef(nullptr);
    ui::Control::touchUp(inside);
}

void PELXMenuButton::touchCancel() {
    setSpotlightGradientRef(nullptr);
    ui::Control::touchCancel();
}

void PELXMenuButton::layoutSubviews() {
    const ui::Rect b = bounds();
    // The title must be sized and centred first, since the arrow's centre is measured from its
    // right edge.
    titleLabel_->sizeToFit();
    titleLabel_->setCenter(ui::Point{b.width() / 2, (b.height() - 2) / 2});
    const ui::Rect t = titleLabel_->frame();
    arrowImageView_->setCenter(ui::Point{t.maxX() + static_cast<double>(padding_), b.height() / 2});
}
