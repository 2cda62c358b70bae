/*
 * Shows a map that keeps following the user, fed by a location service the screen owns.
 * viewDidLoad builds the map, the keys and the service; viewWillAppear attaches the screen as
 * delegate of both and starts locating under an overlay. The first report or a failure takes the
 * overlay away, and later reports go on moving the position on the map.
 */
#include "screens/campus/MyPositionViewController.h"

#include "app/ScreenKit.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "screens/campus/MapScreenSupport.h"

using namespace mapscreens;

void MyPositionViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const double W = view()->bounds().width(), H = view()->bounds().height();
    contentView_ = std::make_shared<ui::View>(ui::Rect{0, 0, W, H - 44 - 20});
    view()->addSubview(contentView_);
    const double C = contentView_->frame().height();

    vqMapView_ = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, W, H - 44 - 20});
    vqMapView_->setShowMapScaleBar(true);
    vqMapView_->setMapScaleBarPosition({W - 60, 10});
    vqMapView_->setCompassPosition({15, 10});
    vqMapView_->setZoomLevel(kStartZoomLevel);
    contentView_->addSubview(vqMapView_);

    const auto zoom = [this](ui::Control& key) { zoomLevelEx(key); };
    // With a view 568 high, C is 504, so this key spans y 304 to 344 and the next one starts at
    // 364, both ending 5 from the right edge.
    contentView_->addSubview(mapKey({W - 45, C - 200, 40, 40}, "zoomin.png", kZoomInTag, kZoomInLabel, this, zoom));
    contentView_->addSubview(mapKey({W - 45, C - 140, 40, 40}, "zoomout.png", kZoomOutTag, kZoomOutLabel, this, zoom));

    locService_ = std::make_shared<mapkit::LocationService>();
    mapkit::LocationService::setDistanceFilter(kDistanceFilter);
    setDragBack(*this, false);
}

void MyPositionViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    vqMapView_->viewWillAppear();
    // The delegates go in before the service starts, so that its first reports already find this
    // screen.
    vqMapView_->setDelegate(this);
    locService_->setDelegate(this);
    showLocatingOverlay(*this, kLocatingLabel);
    locService_->startUserLocationService();
    followUser(*vqMapView_);
}

void MyPositionViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    vqMapView_->viewWillDisappear();
    // The accessors hand out the map and the service, so either may outlive the screen; neither
    // should keep calling it once it is going away.
    vqMapView_->setDelegate(nullptr);
    locService_->setDelegate(nullptr);
    setDragBack(*this, true);
}

void MyPositionViewController::zoomLevelEx(ui::Control& key) {
    mapscreens::zoomLevelEx(*vqMapView_, key, contentView_);
}

void MyPositionViewController::willStartLocatingUser(mapkit::LocationService&) { fnd::Log::line("start locate"); }

void MyPositionViewController::didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) {
    // Runs on every report, since the service is not stopped here; updateLocationData must get
    // each one for the map to keep up.
    hideOverlay(*this);
    vqMapView_->updateLocationData(location);
}

void MyPositionViewController::didStopLocatingUser(mapkit::LocationService&) { fnd::Log::line("stop locate"); }

void MyPositionViewController::didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) {
    hideOverlay(*this);
    screenkit::showAlert(kFailureTitle, kFailureMessage);
}
