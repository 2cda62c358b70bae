#pragma once
// The map: a kit view that shows a ground without tiles around its centre at a zoom
// level, the user's position, annotations marked by annotation views (its subviews,
// placed at their places), overlays drawn as their overlay views say, a scale bar and a
// compass. It asks its delegate (weak) for the view of each annotation and overlay as
// they are added, and tells it of selections: every change of the selected annotation,
// made by a tap or by the program, is reported once. Views of removed annotations wait
// for reuse by their identifier. A centre, region, user position or annotation that is no
// place on the earth (not finite, or beyond ±90° / ±180°) is refused and changes nothing.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/map/AnnotationView.h"
#include "platform/map/Overlay.h"
#include "platform/map/Provider.h"
#include "platform/ui/View.h"

namespace mapkit {

class MapView;

class MapViewDelegate : public virtual ui::Object {
public:
    // Null: the map's default pin.
    virtual AnnotationViewPtr mapViewViewForAnnotation(MapView&, const AnnotationPtr&) { return nullptr; }
    // Null: the overlay is not drawn.
    virtual OverlayViewPtr mapViewViewForOverlay(MapView&, const OverlayPtr&) { return nullptr; }
    virtual void mapViewDidSelectAnnotationView(MapView&, AnnotationView&) {}
    virtual void mapViewDidDeselectAnnotationView(MapView&, AnnotationView&) {}
    // The map shows the user's position and cannot find it.
    virtual void mapViewDidFailToLocateUserWithError(MapView&, const ui::Error&) {}
};

enum class UserTrackingMode { None = 0, Follow = 1, FollowWithHeading = 2 };

class MapView : public ui::View, public LocatingClient {
public:
    static constexpr float kMinZoomLevel = 3;
    static constexpr float kMaxZoomLevel = 19;
    static constexpr const char* kPinIdentifier = "mapkit.pin";

    explicit MapView(ui::Rect frame);
    ~MapView() override;

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(MapViewDelegate* d) { delegate_.reset(d); }

    // The screen's appearance, passed on.
    void viewWillAppear() { shown_ = true; }
    void viewWillDisappear() { shown_ = false; }
    bool isShown() const { return shown_; }

    // Zoom: any level from 3 to 19 (others are held at the nearer end); a step is one level.
    float zoomLevel() const { return zoomLevel_; }
    void setZoomLevel(float level);
    // Whether the level changed.
    bool zoomIn();
    bool zoomOut();

    // What the map shows.
    Coordinate centerCoordinate() const { return coordinateForMapPoint(center_); }
    void setCenterCoordinate(Coordinate c, bool animated = false);
    CoordinateRegion region() const;
    // Centred on the region's centre at the level that shows all of its span.
    void setRegion(const CoordinateRegion& region, bool animated = false);
    // The region the map would show for it: the same centre, the span grown to the view's shape.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    // Where a place or map point lies in the view, and back.
    ui::Point pointForMapPoint(MapPoint p) const;
    ui::Point convertCoordinateToPoint(Coordinate c) const { return pointForMapPoint(mapPointForCoordinate(c)); }
    Coordinate convertPointToCoordinate(ui::Point p) const;
    // Metres on the ground per screen point at the centre.
    double metersPerPoint() const;

    // The scale bar (a round distance, its length in points and its text) and the compass,
    // at their points in the view.
    bool showsMapScaleBar() const { return showsScaleBar_; }
    void setShowMapScaleBar(bool s) { ui::display::change(showsScaleBar_, s); }
    ui::Point mapScaleBarPosition() const { return scaleBarPosition_; }
    void setMapScaleBarPosition(ui::Point p) { ui::display::change(scaleBarPosition_, p); }
    ui::Point compassPosition() const { return compassPosition_; }
    void setCompassPosition(ui::Point p) { ui::display::change(compassPosition_, p); }
    struct ScaleBar {
        double meters = 0;
        double length = 0;  // points
        std::string text;
    };
    ScaleBar scaleBar() const;

    // The user's position: shown or not; following it keeps it in the centre.
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    UserTrackingMode userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(UserTrackingMode mode);
    // A report of the position for the mark (a report without one changes nothing).
    void updateLocationData(const UserLocation& location);
    const std::optional<Coordinate>& userCoordinate() const { return userCoordinate_; }

    // Annotations, in the order they were added.
    const std::vector<AnnotationPtr>& annotations() const { return annotations_; }
    void addAnnotation(const AnnotationPtr& annotation);
    void addAnnotations(const std::vector<AnnotationPtr>& annotations);
    void removeAnnotation(const AnnotationPtr& annotation);
    // Also the map's own list (a copy is taken).
    void removeAnnotations(std::vector<AnnotationPtr> annotations);
    AnnotationViewPtr viewForAnnotation(const AnnotationPtr& annotation) const;
    // A view that waits for reuse under the identifier, or null.
    AnnotationViewPtr dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
    void selectAnnotation(const AnnotationPtr& annotation, bool animated);
    void deselectAnnotation(const AnnotationPtr& annotation, bool animated);
    std::vector<AnnotationPtr> selectedAnnotations() const;
    AnnotationViewPtr selectedAnnotationView() const;

    // Overlays, in the order they were added (drawn in that order).
    const std::vector<OverlayPtr>& overlays() const { return overlays_; }
    void addOverlay(const OverlayPtr& overlay);
    void removeOverlay(const OverlayPtr& overlay);
    void removeOverlays(std::vector<OverlayPtr> overlays);
    OverlayViewPtr viewForOverlay(const OverlayPtr& overlay) const;

    // Draws the map again at the next frame.
    void mapForceRefresh() { setNeedsLayout(); }

    // Stands each marker on its place at once (the map does so whenever it moves, and at
    // layout), so a marker's frame is right before the next turn.
    void placeMarkers();
    void layoutSubviews() override;
    bool tapped(ui::View& hit, ui::Point pointInSelf) override;

    void providerDidFail(const ui::Error& error) override;

private:
    void placeMarker(AnnotationView& view) const;
    void select(const AnnotationPtr& annotation);
    void deselectCurrent();
    void followUser();

    ui::Weak<MapViewDelegate> delegate_;
    bool shown_ = false;
    float zoomLevel_ = 12;
    MapPoint center_;  // (0, 0) until told
    bool showsScaleBar_ = false;
    ui::Point scaleBarPosition_, compassPosition_{10, 10};
    bool showsUserLocation_ = false, locating_ = false;
    UserTrackingMode trackingMode_ = UserTrackingMode::None;
    std::optional<Coordinate> userCoordinate_;
    std::vector<AnnotationPtr> annotations_;
    std::map<const Annotation*, AnnotationViewPtr> annotationViews_;
    std::map<std::string, std::vector<AnnotationViewPtr>> reusable_;
    AnnotationPtr selected_;
    std::vector<OverlayPtr> overlays_;
    std::map<const Overlay*, OverlayViewPtr> overlayViews_;
};

}  // namespace mapkit
