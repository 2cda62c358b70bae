#pragma once
// Places of one kind near the user ("美食", "购物", "休闲" from the services hub), ten to a
// page: each row shows the place's number and name, its distance, its address and a call
// button; the title menu offers the finer kinds; the tool bar pages. A row opens the nearby
// map with the walking route to the place. The first search waits for the user's position,
// which is asked for once.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NearbySearchOpening.h"
#include "app/NormalBaseViewController.h"
#include "common/widgets/PELXNavgationMenuView.h"
#include "platform/map/Location.h"
#include "platform/map/Search.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"

// A row of the list.
class NearbyCell : public ui::TableViewCell {
public:
    static constexpr const char* kPhoneTitle = "电话";
    static constexpr const char* kPhoneTitleFormat = "电话：";  // followed by the number

    explicit NearbyCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                        std::string reuseIdentifier = {});

    // A label of the row: 0 the name, 1 the distance, 2 the address (nothing for others),
    // placed in a frame of the given width; the row's height is measured with the same.
    static std::shared_ptr<ui::RichTextLabel> textLabelForType(std::int32_t type, ui::Rect frame);

    // The place's number: with one the button calls it, without it is off.
    void setPhone(const std::string& phone);
    const std::string& phone() const { return phone_; }
    void setPt(mapkit::Coordinate pt);
    mapkit::Coordinate pt() const { return pt_; }
    void phoneCall();
    void searchLine();

    const std::shared_ptr<ui::RichTextLabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::RichTextLabel>& distanceLabel() const { return distanceLabel_; }
    const std::shared_ptr<ui::RichTextLabel>& addressLabel() const { return addressLabel_; }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::ImageView>& hSeparatelineImageView() const { return hSeparatelineImageView_; }
    const std::shared_ptr<ui::Button>& phoneButton() const { return phoneButton_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::RichTextLabel> nameLabel_, distanceLabel_, addressLabel_;
    std::string phone_;
    mapkit::Coordinate pt_;
    std::shared_ptr<ui::ImageView> backgroundImageView_, vSeparatelineView_, hSeparatelineImageView_;
    std::shared_ptr<ui::Button> phoneButton_, mapButton_;
};

class NearbySearchViewController : public NormalBaseViewController,
                                   public ui::TableRows,
                                   public PELXNavigationMenuDelegate,
                                   public mapkit::PoiSearchDelegate,
                                   public mapkit::LocationServiceDelegate,
                                   public NearbySearchOpening {
public:
    static constexpr const char* kLoadingLabel = "载入中...";
    static constexpr const char* kFailureTitle = "提示";
    static constexpr const char* kFailureMessage = "定位服务未开启";
    static constexpr const char* kSentLog = "城市内检索发送成功";
    static constexpr const char* kNotSentLog = "城市内检索发送失败";
    static constexpr int kPageCapacity = 10;
    static constexpr int kRadius = 5000;  // metres
    static constexpr const char* kCellIdentifier = "Identifier";

    // A row as the list shows it: markup of the number and name, of the address and of the
    // distance, the phone text and the place.
    struct RowRecord {
        std::string name, address, phone, distance;
        mapkit::Coordinate location;
    };

    const std::string& SearchTitle() const { return searchTitle_; }
    void setSearchTitle(std::string title) override { searchTitle_ = std::move(title); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The menu's pick.
    void didSelectItemAtIndex(std::uint64_t index) override;
    void didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) override;
    void didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) override;
    void onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult& result, int errorCode) override;

    void updateToolbarItems();
    // The back and forward arrows: the page before (not below the first) and after.
    void nextPage();
    void forwardPage();
    // "%.1f km" above 1000 m, else "%.0f m", as markup.
    static std::string stringFromCLLocationDistance(double meters);

    std::int32_t currentPage() const { return currentPage_; }
    void setCurrentPage(std::int32_t p) { currentPage_ = p; }
    std::int32_t totalPage() const { return totalPage_; }
    void setTotalPage(std::int32_t p) { totalPage_ = p; }
    const ui::BarButtonItemPtr& backBarButtonItem();
    const ui::BarButtonItemPtr& forwardBarButtonItem();
    const ui::BarButtonItemPtr& currentPageBarButtonItem();

    const std::shared_ptr<PELXNavgationMenuView>& menu() const { return menu_; }
    const std::vector<std::string>& titleArray() const { return titleArray_; }
    const std::shared_ptr<ui::TableView>& searchTableView() const { return searchTableView_; }
    const std::vector<mapkit::PoiInfo>& dataSources() const { return dataSources_; }
    const std::optional<mapkit::Coordinate>& myLocation() const { return myLocation_; }
    // The row of the shown page at the index, made once per page.
    const RowRecord& rowRecord(std::size_t row);

private:
    void search();
    std::vector<ui::Row> rows();
    double rowHeight(std::size_t row);
    void openMap(std::size_t row);

    std::string searchTitle_;
    std::shared_ptr<ui::TableView> searchTableView_;
    std::shared_ptr<mapkit::PoiSearch> poiSearch_;
    std::shared_ptr<mapkit::LocationService> locationService_;
    std::shared_ptr<PELXNavgationMenuView> menu_;
    std::vector<std::string> titleArray_;
    std::vector<mapkit::PoiInfo> dataSources_;
    std::map<std::string, RowRecord> reUseDataSource_;
    std::optional<mapkit::Coordinate> myLocation_;
    std::int32_t currentPage_ = 0, totalPage_ = 0;
    ui::BarButtonItemPtr backBarButtonItem_, forwardBarButtonItem_, currentPageBarButtonItem_;
};
