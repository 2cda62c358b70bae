#pragma once
// The title button of the title drop-down menu: the title, an arrow beside it, an active
// flag that flips at every touch-down, and a dark spot shown while a finger is down.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A radial gradient as the button draws it: colour stops from the start circle outwards.
struct PELXSpotlightGradient {
    struct Stop {
        double location;
        ui::Color color;
    };
    std::vector<Stop> stops;
};

class PELXMenuButton : public ui::Control {
public:
    static constexpr const char* kArrowImage = "arrow_down.png";

    explicit PELXMenuButton(ui::Rect frame);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    bool isActive() const { return isActive_; }
    void setIsActive(bool active) { isActive_ = active; }
    std::int64_t padding() const { return padding_; }
    void setPadding(std::int64_t padding);

    float spotlightEndRadius() const { return spotlightEndRadius_; }
    void setSpotlightEndRadius(float r) { spotlightEndRadius_ = r; }
    double spotlightStartRadius() const { return spotlightStartRadius_; }
    void setSpotlightStartRadius(double r) { spotlightStartRadius_ = r; }
    ui::Point spotlightCenter() const { return spotlightCenter_; }
    void setSpotlightCenter(ui::Point p) { spotlightCenter_ = p; }
    const std::shared_ptr<const PELXSpotlightGradient>& spotlightGradientRef() const { return spotlightGradientRef_; }
    void setSpotlightGradientRef(std::shared_ptr<const PELXSpotlightGradient> gradient);
    static std::shared_ptr<const PELXSpotlightGradient> newSpotlightGradient();
    // How many times the button asked to be drawn again (the spot comes and goes).
    int displayRequests() const { return displayRequests_; }

    void touchDown() override;
    void touchUp(bool inside) override;
    void touchCancel() override;
    void layoutSubviews() override;
    void setNeedsDisplay() override { ++displayRequests_; }
    std::string displayedText() const override { return titleLabel_->text(); }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    bool isActive_ = false;
    std::int64_t padding_ = 13;
    float spotlightEndRadius_;
    double spotlightStartRadius_ = 0;
    ui::Point spotlightCenter_;
    std::shared_ptr<const PELXSpotlightGradient> spotlightGradientRef_;
    int displayRequests_ = 0;
};
