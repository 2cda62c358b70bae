/*
 * Plans and draws the walk from the user's position to one place of a list handed over before the
 * push. viewWillAppear starts the location service under an overlay; the first report that holds a
 * position stops it and sends the walking search. The answer replaces whatever the map shows with
 * the first route found. route_ holds that route, and the arrow keys, marker views and marker taps
 * are all passed on to it. The delegates are attached only between appearing and disappearing.
 */
#include "screens/campus/NearbyMapViewController.h"

#include "app/ScreenKit.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "screens/campus/MapScreenSupport.h"

using namespace mapscreens;

namespace {

// A walking step's instruction as a callout shows it: without its bold marks.
std::string withoutBold(std::string text) {
    // After a cut the search goes on at the same index, because the rest of the text has moved up
    // to it: "<b>Left</b> 20 m" becomes "Left 20 m".
    for (const std::string mark : {"<b>", "</b>"})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, mark.size());
    return text;
}

}  // namespace

void NearbyMapViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    // The title is read once, at load, so setSelectTitles has to be called before the view loads.
    setTitle(selectTitles_);
    vqMapView_ = std::make_shared<mapkit::MapView>(view()->bounds());
    vqMapView_->setZoomLevel(kStartZoomLevel);
    vqMapView_->setShowMapScaleBar(true);
    vqMapView_->setUserTrackingMode(mapkit::UserTrackingMode::Follow);
    view()->addSubview(vqMapView_);
    poiSearch_ = std::make_shared<mapkit::PoiSearch>();
    // A service handed over through setMyLocation is kept; a new one is made only when there is
    // none.
    if (!myLocation_) myLocation_ = std::make_shared<mapkit::LocationService>();

    const double H = view()->bounds().height();
    // The arrow pictures are whole keys: as the background alone they fill the key's frame,
    // where the same picture as the image too would draw a second key inside the first.
    auto previous = mapKey({30, H - 100, 55, 36}, "left", 0, kBackStepLabel, this,
                           [this](ui::Control&) { leftButtonClick(); });
    auto next = mapKey({88, H - 100, 55, 36}, "right.png", 0, kForwardStepLabel, this,
                       [this](ui::Control&) { rightButtonClick(); });
    for (const auto& arrow : {previous, next}) {
        // The picture has to be copied to the background before the next line clears it, since the
        // key itself is where it is read from.
        arrow->setBackgroundImageForState(arrow->imageForState(ui::ControlStateNormal), ui::ControlStateNormal);
        arrow->setImageForState(nullptr, ui::ControlStateNormal);
    }
    const auto zoom = [this](ui::Control& key) { zoomLevelEx(key); };
    // The x positions are fixed numbers and do not follow the view's width: a zoom key spans 262
    // to 317, and the arrows span 30 to 85 and 88 to 143.
    for (const auto& key :
         {previous, next, mapKey({262, H - 270, 55, 36}, "zoomin.png", kZoomInTag, kZoomInLabel, this, zoom),
          mapKey({262, H - 200, 55, 36}, "zoomout.png", kZoomOutTag, kZoomOutLabel, this, zoom)})
        view()->addSubview(key);
}

void NearbyMapViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    vqMapView_->viewWillAppear();
    setDragBack(*this, false);
    vqMapView_->setDelegate(this);
    vqMapView_->setShowsUserLocation(false);
    poiSearch_->setDelegate(this);
    myLocation_->setDelegate(this);
    vqMapView_->setShowsUserLocation(true);
    // Started on every appearance, with the delegates already in place, so coming back to the
    // screen locates the user and asks for the route again.
    myLocation_->startUserLocationService();
    vqMapView_->setShowsUserLocation(true);
    showLocatingOverlay(*this, kPlanningLabel);
}

void NearbyMapViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    vqMapView_->setShowsUserLocation(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    vqMapView_->viewWillDisappear();
    setDragBack(*this, true);
    vqMapView_->setDelegate(nullptr);
    poiSearch_->setDelegate(nullptr);
    myLocation_->setDelegate(nullptr);
}

void NearbyMapViewController::zoomLevelEx(ui::Control& key) { mapscreens::zoomLevelEx(*vqMapView_, key, view()); }
void NearbyMapViewController::leftButtonClick() { route_.leftButtonClick(*vqMapView_); }
void NearbyMapViewController::rightButtonClick() { route_.rightButtonClick(*vqMapView_); }
void NearbyMapViewController::mapWithTransitRoutePlan() { route_.mapWithTransitRoutePlan(*vqMapView_, withoutBold); }

void NearbyMapViewController::didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) {
    vqMapView_->updateLocationData(location);
    // A report without a position leaves the service running and the overlay up, so that a later
    // report can still start the search.
    if (!location.location) return;
    // One position is enough. Without the stop, each further report would send another search, and
    // its answer would clear the map and start the stepping over.
    myLocation_->stopUserLocationService();
    currentPTT_ = *location.location;
    bool sent = false;
    // A picked index outside the page walks nowhere.
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) < datasource_.size()) {
        auto search = std::make_shared<mapkit::RouteSearch>();
        search->setDelegate(this);
        mapkit::WalkingRouteSearchOption option;
        option.from = mapkit::PlanNode::at(currentPTT_);
        option.to = mapkit::PlanNode::at(datasource_[static_cast<std::size_t>(selected_)].pt);
        sent = search->walkingSearch(option);
    }
    // The overlay goes as soon as the request is made, sent or not, and does not wait for the
    // route itself.
    hideOverlay(*this);
    fnd::Log::line(sent ? kSentLog : kNotSentLog);
}

void NearbyMapViewController::onGetWalkingRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& result,
                                                      int errorCode) {
    // Cleared before the error test, so a failed or empty answer leaves a bare map and not the
    // route of an earlier search.
    clearMap(*vqMapView_, route_);
    if (errorCode != mapkit::kSearchNoError || result.routes.empty()) return;
    // Only the first route is used. It has to be in route_ before the drawing call, which passes
    // along nothing but the map and the text filter.
    route_.setTransitRoutePlan(result.routes.front());
    mapWithTransitRoutePlan();
}

mapkit::AnnotationViewPtr NearbyMapViewController::mapViewViewForAnnotation(mapkit::MapView& map,
                                                                            const mapkit::AnnotationPtr& a) {
    return route_.getRouteAnnotationView(map, a);
}

mapkit::OverlayViewPtr NearbyMapViewController::mapViewViewForOverlay(mapkit::MapView&,
                                                                      const mapkit::OverlayPtr& overlay) {
    return RouteDrawing::lineView(overlay);
}

void NearbyMapViewController::mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& view) {
    route_.didSelect(view);
}

// This failure comes from the map's own locating, not from myLocation_. Network and denied errors
// have their own message, and any other code gets the general one.
void NearbyMapViewController::mapViewDidFailToLocateUserWithError(mapkit::MapView&, const ui::Error& error) {
    hideOverlay(*this);
    const char* message = error.code == mapkit::kLocationErrorNetwork  ? kNetworkMessage
                          : error.code == mapkit::kLocationErrorDenied ? kDeniedMessage
                                                                       : kOtherMessage;
    screenkit::showAlert("", message);
}

void NearbyMapViewController::makeItems() {
    for (std::size_t k = 0; k < datasource_.size(); ++k) {
        const auto& place = datasource_[k];
        auto item = std::make_shared<NearbyItem>();
        item->setTitle(place.name);
        item->setSubtitle(place.address);
        item->setCoordinate(place.pt);
        item->phone = place.phone;
        item->index = std::to_string(k + 1);
        vqMapView_->addAnnotation(item);
        // The index is made signed for the comparison, so a negative selected_ matches no place
        // and leaves the region as it was.
        if (static_cast<std::int64_t>(k) != selected_) continue;
        vqMapView_->selectAnnotation(item, true);
        vqMapView_->setRegion(vqMapView_->regionThatFits({place.pt, {0.02, 0.02}}), true);
    }
}
