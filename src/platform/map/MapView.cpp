/*
 * Keeps the map's centre, zoom level, markers, overlays and selection, and converts between
 * coordinates and points in the view. The centre is held as a map point; conversions measure from
 * it and scale by the zoom level, so a new centre or level is followed by placing the markers
 * again. Marker views are looked up by the annotation's address, and views of removed annotations
 * go to a pool sorted by identifier, from which the default pin is taken first. Taps and program
 * calls select through the same private methods, which tell the delegate.
 */
#include "platform/map/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Display.h"

namespace mapkit {

namespace {

template <class T>
void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// The round distance (1, 2 or 5 times a power of ten metres) that fits in `meters`.
double roundDistance(double meters) {
    if (meters <= 0) return 0;
    // The largest power of ten not above the distance. For 370 m it is 100: 500 is too long, 200
    // fits, so the result is 200.
    const double power = std::pow(10.0, std::floor(std::log10(meters)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= meters) return step * power;
    // Reached when rounding puts the power just above the distance, so that not even one step
    // fits.
    return power;
}

}  // namespace

// The scale bar's place is worked out from the width given here; a later change of size does not
// move it.
MapView::MapView(ui::Rect frame)
    : ui::View(frame), center_(mapPointForCoordinate({})), scaleBarPosition_{frame.width() - 60, 10} {
    // By default the compass stands top left and the scale bar top right, clear of each other.
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

MapView::~MapView() {
    if (locating_)
        if (auto p = provider()) p->stopLocating(*this);
}

void MapView::setZoomLevel(float level) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    // The range check alone would let a NaN through, as each comparison with it is false, and the
    // markers' frames would then be NaN as well.
    if (std::isnan(level)) return;
    zoomLevel_ = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
    placeMarkers();
}

bool MapView::zoomIn() {
    const float before = zoomLevel_;
    setZoomLevel(zoomLevel_ + 1);
    // Compared rather than assumed, because the range may swallow part or all of the step: from
    // 18.5 the level goes to 19 and the answer is true, from 19 it stays and the answer is false.
    return zoomLevel_ != before;
}

bool MapView::zoomOut() {
    const float before = zoomLevel_;
    setZoomLevel(zoomLevel_ - 1);
    return zoomLevel_ != before;
}

void MapView::setCenterCoordinate(Coordinate c, bool) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    if (!isValidCoordinate(c)) return;
    center_ = mapPointForCoordinate(c);
    placeMarkers();
}

// The centre falls on the middle of the bounds, and other points lie off it by their map distance
// times the scale. convertPointToCoordinate undoes exactly this, so the two must keep the same
// middle and scale.
ui::Point MapView::pointForMapPoint(MapPoint p) const {
    const double scale = pointsPerMapPoint(zoomLevel_);
    const ui::Rect b = bounds();
    return {b.midX() + (p.x - center_.x) * scale, b.midY() + (p.y - center_.y) * scale};
}

Coordinate MapView::convertPointToCoordinate(ui::Point p) const {
    const double scale = pointsPerMapPoint(zoomLevel_);
    const ui::Rect b = bounds();
    return coordinateForMapPoint({center_.x + (p.x - b.midX()) / scale, center_.y + (p.y - b.midY()) / scale});
}

double MapView::metersPerPoint() const {
    return metersPerMapPointAtLatitude(centerCoordinate().latitude) / pointsPerMapPoint(zoomLevel_);
}

CoordinateRegion MapView::region() const {
    const ui::Rect b = bounds();
    const Coordinate topLeft = convertPointToCoordinate({b.minX(), b.minY()});
    const Coordinate bottomRight = convertPointToCoordinate({b.maxX(), b.maxY()});
    // Latitude falls as y grows while longitude rises with x, so the differences are taken in
    // opposite directions to come out positive.
    return {centerCoordinate(), {topLeft.latitude - bottomRight.latitude, bottomRight.longitude - topLeft.longitude}};
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& r) const {
    const ui::Rect b = bounds();
    const MapPoint c = mapPointForCoordinate(r.center);
    const double halfLat = std::abs(r.span.latitudeDelta) / 2;
    // Longitude maps evenly onto x, 360 degrees to the world's width. The height is measured
    // between the projected upper and lower edges instead.
    const double spanX = std::abs(r.span.longitudeDelta) / 360.0 * kWorldSize;
    const double spanY = std::abs(mapPointForCoordinate({r.center.latitude - halfLat, r.center.longitude}).y -
                                  mapPointForCoordinate({r.center.latitude + halfLat, r.center.longitude}).y);
    // A view without area would mean dividing by zero below, and a region without span has nothing
    // to fit, so both return the region as given.
    if (b.isEmpty() || (spanX <= 0 && spanY <= 0)) return r;
    // Map points per screen point that show the whole span.
    const double perPoint = std::max(spanX / b.width(), spanY / b.height());
    // Half the width and height shown at that scale. A span of 600 by 400 map points in a 300 by
    // 400 view needs 2 map points per point, so the width stays 600 and the height grows to 800.
    const double w = perPoint * b.width() / 2, h = perPoint * b.height() / 2;
    const Coordinate topLeft = coordinateForMapPoint({c.x - w, c.y - h});
    const Coordinate bottomRight = coordinateForMapPoint({c.x + w, c.y + h});
    return {r.center, {topLeft.latitude - bottomRight.latitude, bottomRight.longitude - topLeft.longitude}};
}

void MapView::setRegion(const CoordinateRegion& r, bool animated) {
    if (!isValidCoordinate(r.center) || !std::isfinite(r.span.latitudeDelta) || !std::isfinite(r.span.longitudeDelta))
        return;
    ui::display::mark();
    const CoordinateRegion fit = regionThatFits(r);
    setCenterCoordinate(r.center, animated);
    const double spanX = std::abs(fit.span.longitudeDelta) / 360.0 * kWorldSize;
    // The fitted span has the view's shape, so its width alone decides the level. Without a span
    // or an area the centre has moved and the level stays.
    if (spanX <= 0 || bounds().isEmpty()) return;
    // The level at which the span's width is the view's width.
    setZoomLevel(static_cast<float>(std::log2(bounds().width() / spanX * kWorldSize / 256.0)));
}

MapView::ScaleBar MapView::scaleBar() const {
    constexpr double kLongest = 50;  // points: the bar fits the 60 points the screens leave it
    ScaleBar bar;
    const double perPoint = metersPerPoint();
    // At 8 metres per point the longest bar would cover 400 m, which rounds down to 200 m and a
    // length of 25 points. Rounding down to 1, 2 or 5 keeps the length between 20 and 50 points.
    bar.meters = roundDistance(kLongest * perPoint);
    bar.length = perPoint > 0 ? bar.meters / perPoint : 0;
    char text[32];
    if (bar.meters >= 1000) std::snprintf(text, sizeof text, "%g公里", bar.meters / 1000);
    else std::snprintf(text, sizeof text, "%g米", bar.meters);
    bar.text = text;
    return bar;
}

void MapView::setShowsUserLocation(bool shows) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    showsUserLocation_ = shows;
    auto p = provider();
    // locating_ is kept apart from showsUserLocation_ because there may be no provider: the map
    // then shows the position without locating, and a further call with true tries again.
    if (shows && !locating_ && p) {
        locating_ = true;
        p->startLocating(*this);
    } else if (!shows && locating_) {
        locating_ = false;
        if (p) p->stopLocating(*this);
    }
    setNeedsLayout();
}

void MapView::setUserTrackingMode(UserTrackingMode mode) {
    trackingMode_ = mode;
    followUser();
}

void MapView::updateLocationData(const UserLocation& location) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    if (!location.location || !isValidCoordinate(*location.location)) return;
    // Stored first, because followUser centres on userCoordinate_.
    userCoordinate_ = location.location;
    followUser();
    setNeedsLayout();
}

// Runs when the mode is set and at each accepted report, so turning following on recentres at once
// if a position is known. Both following modes act alike here.
void MapView::followUser() {
    if (trackingMode_ != UserTrackingMode::None && userCoordinate_) setCenterCoordinate(*userCoordinate_);
}

void MapView::providerDidFail(const ui::Error& error) {
    // A failure that arrives after the position was hidden is not passed on.
    if (!showsUserLocation_) return;
    if (auto d = delegate()) d->mapViewDidFailToLocateUserWithError(*this, error);
}

// ---- annotations

void MapView::addAnnotation(const AnnotationPtr& annotation) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    // A marker off the earth would stand nowhere on the map.
    if (!annotation || annotationViews_.count(annotation.get()) || !isValidCoordinate(annotation->coordinate())) return;
    // Added before the delegate is asked for a view, so annotations() already holds it during that
    // call.
    annotations_.push_back(annotation);
    AnnotationViewPtr view;
    if (auto d = delegate()) view = d->mapViewViewForAnnotation(*this, annotation);
    if (!view) {
        // A pooled pin still refers to no annotation of this call, so it is given the new one; a
        // newly made pin gets it from its constructor.
        view = dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier);
        if (view) view->setAnnotation(annotation);
        else view = std::make_shared<PinAnnotationView>(annotation, kPinIdentifier);
    }
    // A view serves one annotation at a time.
    for (auto it = annotationViews_.begin(); it != annotationViews_.end(); ++it)
        if (it->second == view) {
            // The erase invalidates the iterator, so the loop has to end here. No second entry can
            // match, since this search runs before every insertion.
            annotationViews_.erase(it);
            break;
        }
    annotationViews_[annotation.get()] = view;
    addSubview(view);
    placeMarker(*view);
}

void MapView::addAnnotations(const std::vector<AnnotationPtr>& annotations) {
    for (const auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const AnnotationPtr& annotation) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    if (!annotation) return;
    auto it = annotationViews_.find(annotation.get());
    if (it == annotationViews_.end()) return;
    if (selected_ == annotation) selected_.reset();
    // A copy of the pointer, because the erase below destroys the one the iterator leads to and
    // the view is still needed.
    AnnotationViewPtr view = it->second;
    annotationViews_.erase(it);
    eraseValue(annotations_, annotation);
    view->setSelected(false);
    view->removeFromSuperview();
    // By now the view is unselected and out of the hierarchy. One without an identifier could not
    // be asked for again, so it is not pooled.
    if (!view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(view);
}

// Taken by value because each removal shortens annotations_; looping over that list itself would
// use invalid iterators. removeOverlays does the same for its list.
void MapView::removeAnnotations(std::vector<AnnotationPtr> annotations) {
    for (const auto& a : annotations) removeAnnotation(a);
}

AnnotationViewPtr MapView::viewForAnnotation(const AnnotationPtr& annotation) const {
    auto it = annotation ? annotationViews_.find(annotation.get()) : annotationViews_.end();
    return it == annotationViews_.end() ? nullptr : it->second;
}

// Takes the view that was pooled last and removes it from the pool, so the next call cannot hand
// out the same entry. addAnnotation uses this for default pins.
AnnotationViewPtr MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    AnnotationViewPtr view = it->second.back();
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

void MapView::selectAnnotation(const AnnotationPtr& annotation, bool) { select(annotation); }

void MapView::deselectAnnotation(const AnnotationPtr& annotation, bool) {
    if (annotation && annotation == selected_) deselectCurrent();
}

std::vector<AnnotationPtr> MapView::selectedAnnotations() const {
    if (selected_) return {selected_};
    return {};
}

AnnotationViewPtr MapView::selectedAnnotationView() const { return viewForAnnotation(selected_); }

void MapView::select(const AnnotationPtr& annotation) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    auto view = viewForAnnotation(annotation);
    // An annotation that has no view here cannot be selected, and selecting the current one again
    // is no change; the delegate hears of neither.
    if (!view || annotation == selected_) return;
    // Done first, so the delegate hears that the old annotation was deselected before it hears of
    // the new selection.
    deselectCurrent();
    selected_ = annotation;
    view->setSelected(true);
    bringSubviewToFront(view);
    if (auto d = delegate()) d->mapViewDidSelectAnnotationView(*this, *view);
}

void MapView::deselectCurrent() {
    ui::display::mark();
    // The view is looked up while selected_ still names the annotation. selected_ is then cleared
    // before the delegate is told, so a callback that asks for the selection finds none.
    auto view = viewForAnnotation(selected_);
    selected_.reset();
    if (!view) return;
    view->setSelected(false);
    if (auto d = delegate()) d->mapViewDidDeselectAnnotationView(*this, *view);
}

// ---- overlays

void MapView::addOverlay(const OverlayPtr& overlay) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    if (!overlay || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end()) return;
    overlays_.push_back(overlay);
    OverlayViewPtr view;
    if (auto d = delegate()) view = d->mapViewViewForOverlay(*this, overlay);
    // A null view is stored too; viewForOverlay therefore answers null both for an overlay that is
    // not drawn and for one that was not added.
    overlayViews_[overlay.get()] = view;
    setNeedsLayout();
}

void MapView::removeOverlay(const OverlayPtr& overlay) {
    ui::display::mark();
    FND_CHECK_MAIN_THREAD("mapkit::MapView");
    if (!overlay) return;
    overlayViews_.erase(overlay.get());
    eraseValue(overlays_, overlay);
    setNeedsLayout();
}

void MapView::removeOverlays(std::vector<OverlayPtr> overlays) {
    ui::display::mark();
    for (const auto& o : overlays) removeOverlay(o);
}

OverlayViewPtr MapView::viewForOverlay(const OverlayPtr& overlay) const {
    auto it = overlay ? overlayViews_.find(overlay.get()) : overlayViews_.end();
    return it == overlayViews_.end() ? nullptr : it->second;
}

// ---- layout and touches

void MapView::placeMarker(AnnotationView& view) const {
    const auto& a = view.annotation();
    // An annotation that has moved off the earth keeps its marker where it stood.
    if (a && !isValidCoordinate(a->coordinate())) return;
    const ui::Point at = convertCoordinateToPoint(a ? a->coordinate() : Coordinate{});
    const ui::Size size = view.frame().size;
    const ui::Point offset = view.centerOffset();
    // The middle of the frame goes on the place, then moves by the offset. For a 20 by 40 view at
    // (100, 100) with offset (0, -20) the origin is (90, 60), which puts the bottom edge on the
    // place.
    view.setFrame(
        ui::Rect(at.x - size.width / 2 + offset.x, at.y - size.height / 2 + offset.y, size.width, size.height));
}

void MapView::placeMarkers() {
    for (const auto& [annotation, view] : annotationViews_) placeMarker(*view);
}

// Points are measured from the middle of the bounds, so a change of size moves the markers even
// when the centre and level stay.
void MapView::layoutSubviews() { placeMarkers(); }

// Climbs from the view that was hit towards the map, so a tap on something inside a marker counts
// as a tap on the marker. Meeting no marker on the way means the ground was tapped, which clears
// the selection.
bool MapView::tapped(ui::View& hit, ui::Point) {
    for (ui::View* v = &hit; v && v != this; v = v->superview().get()) {
        if (!dynamic_cast<AnnotationView*>(v)) continue;
        for (const auto& a : annotations_)
            if (viewForAnnotation(a).get() == v) select(a);
        return true;
    }
    deselectCurrent();
    return true;
}

}  // namespace mapkit
