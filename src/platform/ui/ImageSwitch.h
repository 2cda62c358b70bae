#pragma once
// A switch drawn from images: track images for on and off (or one track under a mask),
// a thumb (and its pressed form), an overlay, and ON / OFF labels. A tap flips it; a drag
// sets it the way the thumb was pushed (on towards the right end). A user's change sends
// ValueChanged; setOn from code does not.
#include <memory>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace ui {

class ImageSwitch : public Control {
public:
    explicit ImageSwitch(Rect frame = Rect(0, 0, 70, 24));

    bool isOn() const { return on_; }
    void setOn(bool on) { display::change(on_, on); }
    void setOnAnimated(bool on, bool /*animated*/) { display::change(on_, on); }

    const ImagePtr& thumbImage() const { return thumb_; }
    void setThumbImage(ImagePtr i) { display::change(thumb_, std::move(i)); }
    const ImagePtr& thumbHighlightImage() const { return thumbHighlight_; }
    void setThumbHighlightImage(ImagePtr i) { display::change(thumbHighlight_, std::move(i)); }
    const ImagePtr& trackMaskImage() const { return trackMask_; }
    void setTrackMaskImage(ImagePtr i) { display::change(trackMask_, std::move(i)); }
    const ImagePtr& trackImageOn() const { return trackOn_; }
    void setTrackImageOn(ImagePtr i) { display::change(trackOn_, std::move(i)); }
    const ImagePtr& trackImageOff() const { return trackOff_; }
    void setTrackImageOff(ImagePtr i) { display::change(trackOff_, std::move(i)); }
    // One track for both states (shown under the mask), and an image laid over it all.
    const ImagePtr& trackImage() const { return track_; }
    void setTrackImage(ImagePtr i) { display::change(track_, std::move(i)); }
    const ImagePtr& overlayImage() const { return overlay_; }
    void setOverlayImage(ImagePtr i) { display::change(overlay_, std::move(i)); }
    // The thumb as shown now (pressed while tracking), the track for the current state.
    ImagePtr currentThumbImage() const { return isTracking() && thumbHighlight_ ? thumbHighlight_ : thumb_; }
    ImagePtr currentTrackImage() const;

    const std::shared_ptr<Label>& onLabel() const { return onLabel_; }
    const std::shared_ptr<Label>& offLabel() const { return offLabel_; }
    EdgeInsets labelInsets() const { return labelInsets_; }
    void setLabelInsets(EdgeInsets i) { display::change(labelInsets_, i); }
    double thumbInsetX() const { return thumbInsetX_; }
    void setThumbInsetX(double x) { display::change(thumbInsetX_, x); }
    double thumbOffsetY() const { return thumbOffsetY_; }
    void setThumbOffsetY(double y) { display::change(thumbOffsetY_, y); }

    void touchDown() override;
    void touchesEndedInside() override;  // flips or follows the drag, and sends ValueChanged
    void layoutSubviews() override;
    std::string displayedText() const override { return on_ ? onLabel_->text() : offLabel_->text(); }

private:
    bool on_ = false;
    ImagePtr thumb_, thumbHighlight_, trackMask_, trackOn_, trackOff_, track_, overlay_;
    std::shared_ptr<Label> onLabel_, offLabel_;
    EdgeInsets labelInsets_;
    double thumbInsetX_ = 0, thumbOffsetY_ = 0;
    std::optional<Point> touchStart_;
};

}  // namespace ui
