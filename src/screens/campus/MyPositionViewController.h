#pragma once
// "我在哪": a map that follows the user's position, with a scale bar, a compass and two
// zoom keys. It waits for the first position under an overlay (the back button stays
// usable) and says so when the position cannot be found.
#include <memory>

#include "app/NormalBaseViewController.h"
#include "app/Scenes.h"
#include "platform/map/Location.h"
#include "platform/map/MapView.h"
#include "platform/ui/Button.h"

class MyPositionViewController : public NormalBaseViewController,
                                 public mapkit::MapViewDelegate,
                                 public mapkit::LocationServiceDelegate {
public:
    static constexpr const char* kTitle = scenes::titles::kMyPosition;
    static constexpr const char* kLocatingLabel = "定位中...";
    static constexpr const char* kFailureTitle = "提示";
    static constexpr const char* kFailureMessage = "定位服务未开启";
    static constexpr double kDistanceFilter = 100;  // metres, for every location service
    static constexpr float kStartZoomLevel = 17;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Both zoom keys (told apart by their tags).
    void zoomLevelEx(ui::Control& key);

    void willStartLocatingUser(mapkit::LocationService&) override;
    void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) override;
    void didStopLocatingUser(mapkit::LocationService&) override;
    void didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) override;

    const ui::ViewPtr& contentView() const { return contentView_; }
    const std::shared_ptr<mapkit::MapView>& vqMapView() const { return vqMapView_; }
    const std::shared_ptr<mapkit::LocationService>& locService() const { return locService_; }

private:
    ui::ViewPtr contentView_;
    std::shared_ptr<mapkit::MapView> vqMapView_;
    std::shared_ptr<mapkit::LocationService> locService_;
};
