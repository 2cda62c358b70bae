#pragma once
// The two public-transport screens: "去学校" (the way from the user to the school, which
// it remembers) and "公交路线" (between two places the user searches). Both search places
// by name around the user's position, show the answers as markers, take the one selected
// for a row, and plan a transit route that they draw and step through. What differs is
// in the twins below.
#include <cstdint>
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "app/Scenes.h"
#include "platform/map/Location.h"
#include "platform/map/MapView.h"
#include "platform/map/Search.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "screens/campus/RouteDrawing.h"

class TransitRouteViewController : public NormalBaseViewController,
                                   public ui::TextFieldDelegate,
                                   public mapkit::MapViewDelegate,
                                   public mapkit::LocationServiceDelegate,
                                   public mapkit::PoiSearchDelegate,
                                   public mapkit::RouteSearchDelegate {
public:
    static constexpr const char* kStartLabel = "起始位置:";
    static constexpr const char* kSchoolLabel = "学校位置:";
    static constexpr const char* kStartPlaceholder = "请输入起始位置";
    static constexpr const char* kSchoolPlaceholder = "请输入学校位置";
    static constexpr const char* kSearchTitle = "搜索";
    static constexpr const char* kPlanTitle = "规划路线";
    static constexpr const char* kMyPosition = "我的位置";
    static constexpr const char* kLocatingLabel = "定位中...";
    static constexpr const char* kSearchingLabel = "搜索地点...";
    static constexpr const char* kPlanningLabel = "路线规划中...";
    static constexpr const char* kFailureTitle = "提示";
    static constexpr const char* kFailureMessage = "定位服务未开启";
    static constexpr const char* kSentLog = "bus检索发送成功";
    static constexpr const char* kNotSentLog = "bus检索发送失败";
    static constexpr const char* kCityKey = "cityStr";
    static constexpr long kStartFieldTag = 111;
    static constexpr long kSchoolFieldTag = 112;
    static constexpr long kStartSearchTag = 1;
    static constexpr long kSchoolSearchTag = 2;
    static constexpr long kPlanTag = 3;
    static constexpr long kStepBackTag = 13;
    static constexpr long kStepForwardTag = 14;
    static constexpr int kSearchCapacity = 15;
    static constexpr int kTransitPolicy = 3;
    static constexpr float kStartZoomLevel = 17;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The search keys (tag 1 the start row's, any other the school row's).
    virtual void searchPosition(long tag) = 0;
    // Plans the route (the plan key, or by itself once the position is known).
    virtual void routeBusLines() = 0;
    void zoomLevelEx(ui::Control& key);
    void leftButtonClick();
    void rightButtonClick();
    void mapWithTransitRoutePlan();

    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField&) override { return true; }

    mapkit::AnnotationViewPtr mapViewViewForAnnotation(mapkit::MapView& map, const mapkit::AnnotationPtr& a) override;
    mapkit::OverlayViewPtr mapViewViewForOverlay(mapkit::MapView&, const mapkit::OverlayPtr& overlay) override;
    void mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& view) override;
    void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) override;
    void didStopLocatingUser(mapkit::LocationService&) override;
    void didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) override;
    void onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult& result, int errorCode) override;
    void onGetTransitRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& result, int errorCode) override;

    const ui::ViewPtr& contentView() const { return contentView_; }
    const std::shared_ptr<mapkit::MapView>& vqMapView() const { return vqMapView_; }
    const std::shared_ptr<ui::TextField>& startTextField() const { return startTextField_; }
    const std::shared_ptr<ui::TextField>& endTextField() const { return endTextField_; }
    const std::shared_ptr<mapkit::LocationService>& locService() const { return locService_; }
    const std::shared_ptr<mapkit::PoiSearch>& poiSearch() const { return poiSearch_; }
    const std::string& cityStr() const { return cityStr_; }
    mapkit::Coordinate currentPTT() const { return currentPTT_; }
    mapkit::Coordinate endPTT() const { return endPTT_; }
    const std::string& startPosiStr() const { return startPosiStr_; }
    const std::string& endPosiStr() const { return endPosiStr_; }
    const RouteDrawing& route() const { return route_; }

protected:
    explicit TransitRouteViewController(RouteDrawing route) : route_(std::move(route)) {}

    // What the twins do their own way.
    virtual bool placesStartSearch() const = 0;
    virtual void restoreRemembered() = 0;
    virtual void didLocate() = 0;
    virtual void choosePlace(const mapkit::Annotation& place) = 0;

    void searchNearby(const std::string& keyword);
    void planTransit(mapkit::Coordinate from, mapkit::Coordinate to);
    // Both rows give up the keyboard, which keeps what they hold.
    void resignFields();

    ui::ViewPtr contentView_;
    std::shared_ptr<mapkit::MapView> vqMapView_;
    std::shared_ptr<ui::TextField> startTextField_, endTextField_;
    std::shared_ptr<mapkit::LocationService> locService_;
    std::shared_ptr<mapkit::PoiSearch> poiSearch_;
    std::string cityStr_;
    mapkit::Coordinate currentPTT_, endPTT_;
    std::string startPosiStr_, endPosiStr_;
    RouteDrawing route_;
};

// "去学校": from the user's position to the school remembered in the user defaults, planned
// by itself at the first position once a school is known.
class MySchoolViewController : public TransitRouteViewController {
public:
    static constexpr const char* kTitle = scenes::titles::kMySchool;
    static constexpr const char* kSchoolKey = "schoolPosition";
    static constexpr const char* kLatitudeKey = "schoolPtLatitude";
    static constexpr const char* kLongitudeKey = "schoolPtLongitude";

    MySchoolViewController() : TransitRouteViewController(RouteDrawing::of<RouteAnnotation>()) {}
    void searchPosition(long tag) override;
    void routeBusLines() override;

protected:
    bool placesStartSearch() const override { return false; }
    void restoreRemembered() override;
    void didLocate() override;
    void choosePlace(const mapkit::Annotation& place) override;
};

// "公交路线": between a searched start and a searched end; only the city is remembered.
class MyBusViewController : public TransitRouteViewController {
public:
    static constexpr const char* kTitle = scenes::titles::kMyBus;

    MyBusViewController() : TransitRouteViewController(RouteDrawing::of<RouteAnnotation2>()) {}
    void searchPosition(long tag) override;
    void routeBusLines() override;
    // Which row the last search was for: 0 none yet, 1 the start, 2 the end.
    std::int64_t firstReponseType() const { return firstReponseType_; }
    mapkit::Coordinate startPTT() const { return startPTT_; }

protected:
    bool placesStartSearch() const override { return true; }
    void restoreRemembered() override;
    void didLocate() override {}
    void choosePlace(const mapkit::Annotation& place) override;

private:
    mapkit::Coordinate startPTT_;
    std::int64_t firstReponseType_ = 0;
};
