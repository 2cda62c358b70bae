/*
 * Holds the image to show and takes its natural size from it.
 */
#include "platform/ui/ImageView.h"

namespace ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_) setFrame(Rect(Point{}, image_->size()));
}

void ImageView::setImage(ImagePtr image) {
    // Compares pointers, so an equal picture in another object still counts as a change.
    if (image == image_) return;
    // Must come before the move, which empties `image`.
    Image::tellPixelsGiven(image);
    display::change(image_, std::move(image));
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

}  // namespace ui
