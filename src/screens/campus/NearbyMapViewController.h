#pragma once
// The walking route from the user to a place picked in the nearby list: titled with the
// place's name, it waits for one position report, asks for the route and draws it with a
// marker per step whose callout tells the step (without the bold marks). Two arrows step
// through the markers, two keys zoom.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "platform/map/Location.h"
#include "platform/map/MapView.h"
#include "platform/map/Search.h"
#include "platform/ui/Control.h"
#include "screens/campus/RouteDrawing.h"

// A place as a marker of the map (made by makeItems).
class NearbyItem : public mapkit::Annotation {
public:
    std::string name, address, phone, index;
    mapkit::Coordinate coordinate() const override { return coordinate_; }
    void setCoordinate(mapkit::Coordinate c) { coordinate_ = c; }
    std::string title() const override { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string s) { subtitle_ = std::move(s); }

private:
    std::string title_, subtitle_;
    mapkit::Coordinate coordinate_;
};

class NearbyMapViewController : public NormalBaseViewController,
                                public mapkit::MapViewDelegate,
                                public mapkit::LocationServiceDelegate,
                                public mapkit::PoiSearchDelegate,
                                public mapkit::RouteSearchDelegate {
public:
    static constexpr const char* kPlanningLabel = "路径规划中...";
    static constexpr const char* kSentLog = "bus检索发送成功";
    static constexpr const char* kNotSentLog = "bus检索发送失败";
    static constexpr const char* kNetworkMessage = "网络错误，请检查网络";
    static constexpr const char* kDeniedMessage = "您已禁止定位服务，可在设置中开启";
    static constexpr const char* kOtherMessage = "发生错误，请稍后重试";
    static constexpr float kStartZoomLevel = 17;

    // Handed over by the nearby list before the push.
    const std::vector<mapkit::PoiInfo>& datasource() const { return datasource_; }
    void setDatasource(std::vector<mapkit::PoiInfo> places) { datasource_ = std::move(places); }
    std::int64_t selected() const { return selected_; }
    void setSelected(std::int64_t index) { selected_ = index; }
    const std::string& selectTitles() const { return selectTitles_; }
    void setSelectTitles(std::string title) { selectTitles_ = std::move(title); }
    const std::shared_ptr<mapkit::LocationService>& myLocation() const { return myLocation_; }
    void setMyLocation(std::shared_ptr<mapkit::LocationService> service) { myLocation_ = std::move(service); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void zoomLevelEx(ui::Control& key);
    void leftButtonClick();
    void rightButtonClick();
    void mapWithTransitRoutePlan();
    // The page's places as markers, the picked one selected in a region around it.
    void makeItems();

    mapkit::AnnotationViewPtr mapViewViewForAnnotation(mapkit::MapView& map, const mapkit::AnnotationPtr& a) override;
    mapkit::OverlayViewPtr mapViewViewForOverlay(mapkit::MapView&, const mapkit::OverlayPtr& overlay) override;
    void mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& view) override;
    void mapViewDidFailToLocateUserWithError(mapkit::MapView&, const ui::Error& error) override;
    void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) override;
    void onGetWalkingRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& result, int errorCode) override;

    const std::shared_ptr<mapkit::MapView>& vqMapView() const { return vqMapView_; }
    mapkit::Coordinate currentPTT() const { return currentPTT_; }
    const RouteDrawing& route() const { return route_; }

private:
    std::vector<mapkit::PoiInfo> datasource_;
    std::int64_t selected_ = 0;
    std::string selectTitles_;
    std::shared_ptr<mapkit::MapView> vqMapView_;
    std::shared_ptr<mapkit::PoiSearch> poiSearch_;
    std::shared_ptr<mapkit::LocationService> myLocation_;
    mapkit::Coordinate currentPTT_;
    RouteDrawing route_ = RouteDrawing::of<RouteAnnotation4>();
};
