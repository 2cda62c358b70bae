#pragma once
// Shows an image (and a highlighted one).
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    // Sized to the image, at the origin.
    explicit ImageView(ImagePtr image);

    const ImagePtr& image() const { return image_; }
    virtual void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { display::change(highlightedImage_, std::move(image)); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { display::change(highlighted_, h); }
    // The image on show: the highlighted one while highlighted, when there is one.
    ImagePtr currentImage() const { return highlighted_ && highlightedImage_ ? highlightedImage_ : image_; }

    Size sizeThatFits(Size size) const override;

private:
    ImagePtr image_, highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
