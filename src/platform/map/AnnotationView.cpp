#include "platform/map/AnnotationView.h"

namespace mapkit {

AnnotationView::AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : ui::View(ui::Rect(0, 0, 0, 0)), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(std::nullopt);
    setAnnotation(std::move(annotation));
}

void AnnotationView::setAnnotation(AnnotationPtr annotation) {
    annotation_ = std::move(annotation);
    setAccessibilityLabel(annotation_ ? annotation_->title() : std::string());
    if (auto map = superview()) map->setNeedsLayout();
}

void AnnotationView::setImage(ui::ImagePtr image) {
    image_ = std::move(image);
    const ui::Size size = image_ ? image_->size() : ui::Size{};
    setFrame(ui::Rect(frame().origin, size));
    if (auto map = superview()) map->setNeedsLayout();
}

void AnnotationView::setCenterOffset(ui::Point offset) {
    centerOffset_ = offset;
    if (auto map = superview()) map->setNeedsLayout();
}

PinAnnotationView::PinAnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    setFrame(ui::Rect(0, 0, kWidth, kHeight));
    setCenterOffset({0, -kHeight / 2});
    setCanShowCallout(true);
}

}  // namespace mapkit
