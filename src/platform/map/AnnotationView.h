#pragma once
// The view that marks an annotation on the map: a picture (its size is the view's), a
// centre offset from the annotation's place, and a callout with the annotation's title
// when selected. Views wait by reuse identifier once their annotation leaves the map.
// Without a picture the plain annotation view shows nothing; the pin view is the map's
// default marker.
#include <memory>
#include <string>

#include "platform/map/Annotation.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace mapkit {

// The facility's own pictures (its route icons) live in its resource bundle: this folder of
// the program's resources.
inline constexpr const char* kResourceBundle = "images/mapkit.bundle";

class AnnotationView : public ui::View {
public:
    AnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);

    const AnnotationPtr& annotation() const { return annotation_; }
    // Also what the view says to someone who cannot see it: the annotation's title.
    void setAnnotation(AnnotationPtr annotation);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    const ui::ImagePtr& image() const { return image_; }
    // The view takes the picture's size in points.
    void setImage(ui::ImagePtr image);
    ui::Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(ui::Point offset);
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool c) { ui::display::change(canShowCallout_, c); }
    bool isSelected() const { return selected_; }
    void setSelected(bool s) { ui::display::change(selected_, s); }

    // Called before the map hands the view out again.
    virtual void prepareForReuse() {}
    // Asks the map to draw the view again (it is drawn from its state at every frame).
    void redraw() { setNeedsDisplay(); }

private:
    void placeOnMap();

    AnnotationPtr annotation_;
    std::string reuseIdentifier_;
    ui::ImagePtr image_;
    ui::Point centerOffset_;
    bool canShowCallout_ = false, selected_ = false;
};

using AnnotationViewPtr = std::shared_ptr<AnnotationView>;

enum class PinColor { Red, Green, Purple };

// The default marker: a pin whose point stands on the place.
class PinAnnotationView : public AnnotationView {
public:
    static constexpr double kWidth = 24, kHeight = 36;
    PinAnnotationView(AnnotationPtr annotation, std::string reuseIdentifier);
    PinColor pinColor() const { return pinColor_; }
    void setPinColor(PinColor c) { ui::display::change(pinColor_, c); }

private:
    PinColor pinColor_ = PinColor::Red;
};

}  // namespace mapkit
