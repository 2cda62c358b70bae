/*
 * Holds a marker's annotation, picture and offset. The setters here mark the display, store the
 * value and then have the map place its markers again, so a change shows without the caller
 * telling the map.
 */
#include "platform/map/AnnotationView.h"

#include "platform/map/MapView.h"
#include "platform/ui/Display.h"

namespace mapkit {

AnnotationView::AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : ui::View(ui::Rect(0, 0, 0, 0)), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(std::nullopt);
    setAnnotation(std::move(annotation));
}

void AnnotationView::setAnnotation(AnnotationPtr annotation) {
    ui::display::mark();
    annotation_ = std::move(annotation);
    setAccessibilityLabel(annotation_ ? annotation_->title() : std::string());
    placeOnMap();
}

void AnnotationView::setImage(ui::ImagePtr image) {
    ui::display::mark();
    image_ = std::move(image);
    // Without a picture the view shrinks to zero size.
    const ui::Size size = image_ ? image_->size() : ui::Size{};
    setFrame(ui::Rect(frame().origin, size));
    placeOnMap();
}

void AnnotationView::setCenterOffset(ui::Point offset) {
    ui::display::mark();
    centerOffset_ = offset;
    placeOnMap();
}

void AnnotationView::placeOnMap() {
    // Does nothing while the view is not directly inside a MapView, as during construction.
    if (auto map = std::dynamic_pointer_cast<MapView>(superview())) map->placeMarkers();
}

PinAnnotationView::PinAnnotationView(AnnotationPtr annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    setFrame(ui::Rect(0, 0, kWidth, kHeight));
    // Moves the centre up by 18, half the height, so the bottom edge meets the place.
    setCenterOffset({0, -kHeight / 2});
    setCanShowCallout(true);
}

}  // namespace mapkit
