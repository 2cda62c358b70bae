/*
 * Lists the places around the user for one keyword, a page at a time. viewDidLoad chooses the menu
 * for the opening title and starts locating; the first position triggers search(), and
 * onGetPoiResult turns the answer into table rows and refreshes the toolbar. Menu picks and the
 * toolbar arrows change searchTitle_ or currentPage_ and then call search() again. Row texts are
 * built once per page in reUseDataSource_ and serve both the row heights and the cells, so that
 * cache has to be emptied whenever dataSources_ changes. A tapped row hands the whole page to a
 * NearbyMapViewController.
 */
#include "screens/campus/NearbySearchViewController.h"

#include <cmath>
#include <cstdio>

#include "app/ScreenKit.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Markup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "screens/campus/MapScreenSupport.h"
#include "screens/campus/NearbyMapViewController.h"
#include "screens/campus/PhoneDial.h"

namespace {

// The two lists are matched by position: picking items[i] searches keywords[i], so a new kind goes
// into both at the same place. The third item under 美食 is shown as "西 餐" with a space but searched
// as "西餐".
struct Category {
    const char* title;
    std::vector<std::string> items, keywords;
};

// The finer kinds the menu offers for each category, and the keyword each searches.
const std::vector<Category>& categories() {
    // Built on the first call and kept for the life of the program, so viewDidLoad may hold a
    // plain pointer to an entry.
    static const std::vector<Category> all = {
        {"美食",
         {"美 食", "中 餐", "西 餐", "快 餐", "咖啡厅", "茶馆"},
         {"美食", "中餐", "西餐", "快餐", "咖啡厅", "茶馆"}},
        {"购物",
         {"书 店", "花 店", "药 店", "超 市", "便利店", "商 场", "市 场", "银 行", "ATM"},
         {"书店", "花店", "药店", "超市", "便利店", "商场", "市场", "银行", "ATM"}},
        {"休闲",
         {"景点公园", "体育馆", "KTV", "网 吧", "电影院", "酒 吧", "宾 馆", "酒 店"},
         {"景点公园", "体育馆", "KTV", "网吧", "电影院", "酒吧", "宾馆", "酒店"}},
    };
    return all;
}

// Any other title: seven items, and an eighth keyword that no item searches.
const Category kOther{"",
                      {"美 食", "中 餐", "西 餐", "景 点", "银 行", "医 院", "娱 乐"},
                      {"美食", "中餐", "西餐", "景点", "银行", "医院", "娱乐", "购物"}};

// The pattern must take exactly one double. Text beyond 63 characters is cut, which would lose the
// closing tag first; the kilometre pattern uses 40 for its markup and unit, leaving 23 for the
// number.
std::string format(const char* pattern, double value) {
    char out[64];
    std::snprintf(out, sizeof out, pattern, value);
    return out;
}

}  // namespace

// ---- the row

NearbyCell::NearbyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The labels get their x and width from the bounds at construction. layoutSubviews later
    // changes only the heights of name and address and the address's y.
    nameLabel_ = textLabelForType(0, bounds());
    distanceLabel_ = textLabelForType(1, bounds());
    addressLabel_ = textLabelForType(2, bounds());
    backgroundImageView_ = std::make_shared<ui::ImageView>(
        ui::Image::named("nearby_cell_bg.png")
            ->resizableImageWithCapInsets({2, 2, 2, 2}, ui::ImageResizingMode::Stretch));
    vSeparatelineView_ = std::make_shared<ui::ImageView>(
        ui::Image::named("nearby_SearchResult_SeparatorLine_Vertical.png"));
    hSeparatelineImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("nearby_cell_separator.png"));

    phoneButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    phoneButton_->setTitleForState(std::string(kPhoneTitle), ui::ControlStateNormal);
    phoneButton_->setImageForState(ui::Image::named("POICell_Tel_Background.png"), ui::ControlStateNormal);
    phoneButton_->setImageForState(ui::Image::named("POICell_Tel_Background_Disabled.png"), ui::ControlStateDisabled);
    phoneButton_->setTitleColorForState(ui::Color::black(), ui::ControlStateNormal);
    phoneButton_->titleLabel()->setFont(ui::Font::systemFont(13));
    phoneButton_->setShowsTouchWhenHighlighted(true);
    phoneButton_->addTarget(
        this, [this](ui::Control&) { phoneCall(); }, ui::ControlEventTouchUpInside);
    // Off until setPhone brings a number, so a row without one cannot dial.
    phoneButton_->setEnabled(false);

    // Made as a way to the route, and never placed: the row itself opens the map.
    mapButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    mapButton_->setTitleForState(std::string("线路"), ui::ControlStateNormal);
    mapButton_->setImageForState(ui::Image::named("POICell_GoThere_Background.png"), ui::ControlStateNormal);
    mapButton_->setTitleColorForState(ui::Color::black(), ui::ControlStateNormal);
    mapButton_->titleLabel()->setFont(ui::Font::systemFont(13));
    mapButton_->addTarget(
        this, [this](ui::Control&) { searchLine(); }, ui::ControlEventTouchUpInside);

    // The background goes in first, so that the labels and the button added after it lie over it.
    for (const ui::ViewPtr& v :
         {ui::ViewPtr(backgroundImageView_), ui::ViewPtr(nameLabel_), ui::ViewPtr(distanceLabel_),
          ui::ViewPtr(addressLabel_), ui::ViewPtr(phoneButton_), ui::ViewPtr(hSeparatelineImageView_)})
        contentView()->addSubview(v);
}

// Types 0, 1 and 2 are the name, the distance and the address; any other gives null, which the
// callers here do not test because they pass only these. At a width of 320 the name spans x 15 to
// 260, the distance 265 to 315 and the address 20 to 300. rowHeight measures with labels made here
// too, so a change of width or line spacing reaches both the cell and its height.
std::shared_ptr<ui::RichTextLabel> NearbyCell::textLabelForType(std::int32_t type, ui::Rect frame) {
    const double W = frame.width();
    ui::Rect at;
    switch (type) {
    case 0: at = {15, 15, W - 75, 300}; break;
    case 1: at = {W - 55, 20, 50, 100}; break;
    case 2: at = {20, 10, W - 40, 300}; break;
    default: return nullptr;
    }
    auto label = std::make_shared<ui::RichTextLabel>(at);
    label->setBackgroundColor(std::nullopt);
    label->setParagraphReplacement(std::string());
    label->setLineSpacing(3);
    return label;
}

// Title and enabled state change together: an empty number brings back the plain title and turns
// the button off, which is also how prepareForReuse resets it.
void NearbyCell::setPhone(const std::string& phone) {
    phone_ = phone;
    phoneButton_->setTitleForState(phone.empty() ? std::string(kPhoneTitle) : kPhoneTitleFormat + phone,
                                   ui::ControlStateNormal);
    phoneButton_->setEnabled(!phone.empty());
}

void NearbyCell::setPt(mapkit::Coordinate pt) {
    pt_ = pt;
    mapButton_->setEnabled(true);
}

// Reached from the phone button, which is enabled only while phone_ is not empty.
void NearbyCell::phoneCall() {
    fnd::Log::line(fnd::shownInLog(phone_));
    campus::dial(phone_);
}

void NearbyCell::searchLine() { fnd::Log::line("search line"); }

// A recycled cell still holds its last place, so texts and number are emptied before the next one
// is filled in; otherwise an old number could be dialled from a new row.
void NearbyCell::prepareForReuse() {
    phoneButton_->setEnabled(false);
    for (const auto& label : {nameLabel_, distanceLabel_, addressLabel_}) label->setText({});
    setPhone({});
}

// Stacks the row from the measured heights of its two texts. With a name 20 high and an address 18
// high, the name's frame is 25 high from y 15, the address starts at 42, the separator lies at 68
// and the phone button spans 73 to 93. rowHeight gives 100 for the same texts, so a change to the
// offsets here has to be matched there.
void NearbyCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double N = nameLabel_->optimumSize().height, A = addressLabel_->optimumSize().height;
    const double B = bounds().width();
    const ui::Rect name = nameLabel_->frame(), address = addressLabel_->frame();
    // Dropping the fraction and adding 5 always leaves more than 4 to spare over the measured
    // height, so the last line is not cut.
    nameLabel_->setFrame({name.x(), name.y(), name.width(), std::trunc(N) + 5});
    addressLabel_->setFrame({address.x(), N + 22, address.width(), std::trunc(A) + 5});
    const double separator = N + A + 30;
    hSeparatelineImageView_->setFrame({15, separator, B - 30, 1});
    phoneButton_->setFrame({15, separator + 5, B - 30, 20});
    backgroundImageView_->setFrame({8, 8, 304, separator + 25});
}

// ---- the list

void NearbySearchViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    // The fallback stands unless a title matches, so an unknown or empty searchTitle_ still gets a
    // menu. searchTitle_ has to be set before the view loads, since the category is chosen only
    // here.
    const Category* category = &kOther;
    for (const auto& c : categories())
        if (searchTitle_ == c.title) category = &c;
    // These keywords stay for the life of the screen: a later pick changes searchTitle_ but not
    // the menu or this list.
    titleArray_ = category->keywords;

    auto nav = navigationController();
    // Without a navigation controller there is no bar to measure, so the standard height stands
    // in.
    const double barHeight = nav ? nav->navigationBar()->frame().height() : ui::Screen::kNavigationBarHeight;
    menu_ = std::make_shared<PELXNavgationMenuView>(ui::Rect{0, 0, 200, barHeight}, searchTitle_);
    if (nav) menu_->displayMenuInView(nav->view());
    menu_->setMenuItems(category->items);
    menu_->setDelegate(this);
    navigationItem()->setTitleView(menu_);

    const double height = ui::Screen::mainScreen().bounds().height() - 20 - 44 - 49;
    searchTableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, view()->bounds().width(), height});
    searchTableView_->setDelegate(this);
    searchTableView_->setDataSource(this);
    searchTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    searchTableView_->setBackgroundColor(ui::Color::white(230.0 / 255));
    view()->addSubview(searchTableView_);

    // The search and the location service must exist by the end of loading, because viewWillAppear
    // uses both without a null test.
    poiSearch_ = std::make_shared<mapkit::PoiSearch>();
    locationService_ = std::make_shared<mapkit::LocationService>();
    mapscreens::showLocatingOverlay(*this, kLoadingLabel);
    // Locating starts once per load and not on each appearance, so coming back from the map keeps
    // the list and its page.
    locationService_->startUserLocationService();
    currentPage_ = 0;
}

void NearbySearchViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(false, animated);
    poiSearch_->setDelegate(this);
    locationService_->setDelegate(this);
    if (nav) nav->setToolbarHiddenAnimated(false, animated);
}

void NearbySearchViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    // The menu is displayed in the navigation controller's view and not in this screen's, so left
    // open it could stay over the next screen.
    menu_->onHideMenu();
    if (auto nav = navigationController()) nav->setToolbarHiddenAnimated(true, animated);
    // Answers and positions that come while the screen is away no longer reach it; viewWillAppear
    // attaches it again.
    poiSearch_->setDelegate(nullptr);
    locationService_->setDelegate(nullptr);
}

void NearbySearchViewController::search() {
    // Every search is around the first position; a pick before it only changes what that
    // first search looks for.
    if (!myLocation_) return;
    // The request is built wholly from members, so callers set searchTitle_ and currentPage_
    // first. Pages count from 0.
    mapkit::NearbySearchOption option;
    option.pageIndex = currentPage_;
    option.pageCapacity = kPageCapacity;
    option.keyword = searchTitle_;
    option.location = *myLocation_;
    option.radius = kRadius;
    const bool sent = poiSearch_->poiSearchNearBy(option);
    fnd::Log::line(sent ? kSentLog : kNotSentLog);
    // No answer will come to take the overlay away.
    if (!sent) mapscreens::hideOverlay(*this);
}

void NearbySearchViewController::didSelectItemAtIndex(std::uint64_t index) {
    // The index comes from the menu and is checked against the keywords: with the six of 美食, 0 to
    // 5 pass and 6 is ignored.
    if (index >= titleArray_.size()) return;
    searchTitle_ = titleArray_[index];
    // A page number of the old keyword means nothing for the new one, so the search starts from
    // the first page.
    currentPage_ = 0;
    search();
}

void NearbySearchViewController::didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) {
    // Only the first position counts. A report still under way after the stop is dropped, which
    // keeps the centre the same for all pages and for the distances shown.
    if (!location.location || myLocation_) return;
    locationService_->stopUserLocationService();
    myLocation_ = location.location;
    search();
}

void NearbySearchViewController::didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) {
    mapscreens::hideOverlay(*this);
    screenkit::showAlert(kFailureTitle, kFailureMessage);
}

void NearbySearchViewController::onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult& result, int errorCode) {
    mapscreens::hideOverlay(*this);
    if (errorCode == mapkit::kSearchNoError) {
        // The cache is keyed by row number alone, so without this the new page's row 0 would show
        // the texts of the old page's row 0.
        reUseDataSource_.clear();
        dataSources_ = result.poiInfoList;
        // The rows capture indexes into dataSources_, so they are made after it is replaced and
        // before the table reloads.
        setRows(rows());
        searchTableView_->reloadData();
        // The page is taken from the answer and not from the request, so the counter agrees with
        // the rows on show.
        currentPage_ = result.pageIndex;
        totalPage_ = result.pageNum;
    }
    updateToolbarItems();
}

const ui::BarButtonItemPtr& NearbySearchViewController::backBarButtonItem() {
    // Made on first use and then kept, so that each toolbar update switches the same item on or
    // off.
    if (!backBarButtonItem_)
        backBarButtonItem_ = std::make_shared<ui::BarButtonItem>(ui::Image::named("page_back.png"),
                                                                 ui::BarButtonItemStyle::Plain, this,
                                                                 [this](ui::BarButtonItem&) { nextPage(); });
    return backBarButtonItem_;
}

const ui::BarButtonItemPtr& NearbySearchViewController::forwardBarButtonItem() {
    if (!forwardBarButtonItem_)
        forwardBarButtonItem_ = std::make_shared<ui::BarButtonItem>(ui::Image::named("page_forward.png"),
                                                                    ui::BarButtonItemStyle::Plain, this,
                                                                    [this](ui::BarButtonItem&) { forwardPage(); });
    return forwardBarButtonItem_;
}

const ui::BarButtonItemPtr& NearbySearchViewController::currentPageBarButtonItem() {
    if (!currentPageBarButtonItem_) {
        currentPageBarButtonItem_ = std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain);
        // Only a counter: it has no action and is never enabled, which is why updateToolbarItems
        // colours its disabled state too.
        currentPageBarButtonItem_->setEnabled(false);
    }
    return currentPageBarButtonItem_;
}

void NearbySearchViewController::updateToolbarItems() {
    const auto space = [](ui::BarButtonSystemItem kind) { return std::make_shared<ui::BarButtonItem>(kind); };
    if (auto nav = navigationController()) {
        // The bar takes the navigation bar's tint as its colour, so the white counter and
        // arrows read on it.
        const auto& toolbar = nav->toolbar();
        toolbar->setBarStyle(ui::BarStyle::Default);
        toolbar->setBackgroundImage(nullptr, ui::BarPosition::Any, ui::BarMetrics::Default);
        toolbar->setBarTintColor(nav->navigationBar()->tintColor());
        toolbar->setTranslucent(false);
        nav->navigationBar()->setTranslucent(false);
    }
    const auto& page = currentPageBarButtonItem();
    // Pages count from 0 inside and from 1 on screen: currentPage_ 0 of 5 reads "1/5".
    page->setTitle(std::to_string(currentPage_ + 1) + "/" + std::to_string(totalPage_));
    ui::TextAttributes white;
    white.textColor = ui::Color::white();
    page->setTitleTextAttributes(white);
    // The counter takes no taps, yet reads as clearly as the arrows.
    page->setDisabledTitleTextAttributes(white);
    backBarButtonItem()->setEnabled(currentPage_ != 0);
    // With 5 pages the arrow is on up to currentPage_ 3 and off at 4. Adding on the left also
    // gives the right answer for no pages, where totalPage_ - 1 would not be a page.
    forwardBarButtonItem()->setEnabled(currentPage_ + 1 < totalPage_);
    // The flexible spaces on both sides of the counter share the free width and so keep it between
    // the arrows.
    setToolbarItems({space(ui::BarButtonSystemItem::FixedSpace), backBarButtonItem(),
                     space(ui::BarButtonSystemItem::FlexibleSpace), page, space(ui::BarButtonSystemItem::FlexibleSpace),
                     forwardBarButtonItem(), space(ui::BarButtonSystemItem::FixedSpace)},
                    true);
}

void NearbySearchViewController::nextPage() {
    // The back arrow's action: one page toward the first, with page 0 staying at 0.
    currentPage_ = currentPage_ > 0 ? currentPage_ - 1 : 0;
    search();
}

void NearbySearchViewController::forwardPage() {
    // The last page is not tested for here; updateToolbarItems disables the forward arrow there.
    ++currentPage_;
    search();
}

std::string NearbySearchViewController::stringFromCLLocationDistance(double meters) {
    // Exactly 1000 still reads "1000 m", while 1234 reads "1.2 km"; metres are rounded to whole
    // numbers, so 850.6 reads "851 m".
    if (meters > 1000.0) return format("<font size=13 color='#9f9f9f'>%.1f km</font>", meters / 1000);
    return format("<font size=13 color='#9f9f9f'>%.0f m</font>", meters);
}

// Returns the row's texts, building them on the first request: row 3 is kept under "(0,3)". The
// reference points into the cache and is good only until onGetPoiResult clears it. A row beyond
// the page throws from at().
const NearbySearchViewController::RowRecord& NearbySearchViewController::rowRecord(std::size_t row) {
    const std::string key = "(0," + std::to_string(row) + ")";
    if (auto it = reUseDataSource_.find(key); it != reUseDataSource_.end()) return it->second;
    const mapkit::PoiInfo& place = dataSources_.at(row);
    RowRecord record;
    // An empty name stays an empty string, without number or tags. Otherwise the number is the row
    // plus one, so each page starts again at 1, and the name is escaped so that a "<" or "&" in it
    // is not read as markup.
    if (!place.name.empty())
        record.name = "<font size=17 color='#313440'>" + std::to_string(row + 1) + "." + ui::escapeMarkup(place.name) +
                      "</font>";
    if (!place.address.empty())
        record.address = "<font size=15 color='#737373'>" + ui::escapeMarkup(place.address) + "</font>";
    record.phone = place.phone;
    record.location = place.pt;
    // Rows come from a search, and search() does not run before myLocation_ is set, so the default
    // coordinate is only a fallback.
    record.distance = stringFromCLLocationDistance(
        mapkit::metersBetweenCoordinates(myLocation_.value_or(mapkit::Coordinate{}), place.pt));
    return reUseDataSource_[key] = std::move(record);
}

// Measures the texts in throwaway labels, because the height is needed without a cell at hand. The
// labels take the table's width.
double NearbySearchViewController::rowHeight(std::size_t row) {
    const RowRecord& record = rowRecord(row);
    auto address = NearbyCell::textLabelForType(2, searchTableView_->bounds());
    address->setText(record.address);
    auto name = NearbyCell::textLabelForType(0, searchTableView_->bounds());
    name->setText(record.name);
    // With an address 18 high and a name 20 high this is 23 + 25 + 52 = 100; the 52 covers the
    // gaps, the separator and the phone button.
    return (address->optimumSize().height + 5) + (name->optimumSize().height + 5) + 52;
}

// Each row captures its index and not its place, and looks the record up when the table asks. The
// list therefore fits only the dataSources_ it was built from and is made anew for every page.
std::vector<ui::Row> NearbySearchViewController::rows() {
    std::vector<ui::Row> list;
    for (std::size_t i = 0; i < dataSources_.size(); ++i)
        list.push_back({.kind = ui::reusedCell<NearbyCell>(kCellIdentifier, ui::TableViewCellStyle::Subtitle),
                        .height = [this, i] { return rowHeight(i); },
                        .configure = ui::cellAs<NearbyCell>([this, i](NearbyCell& cell) {
                            const RowRecord& record = rowRecord(i);
                            cell.nameLabel()->setText(record.name);
                            cell.addressLabel()->setText(record.address);
                            cell.distanceLabel()->setText(record.distance);
                            cell.setPhone(record.phone);
                            cell.setPt(record.location);
                            // The new texts have other heights, so the cell has to run
                            // layoutSubviews again to move the address, separator and button.
                            cell.setNeedsLayout();
                        }),
                        .tap = [this, i] { openMap(i); }});
    return list;
}

void NearbySearchViewController::openMap(std::size_t row) {
    searchTableView_->deselectRowAtIndexPath(ui::IndexPath{0, static_cast<int>(row)}, true);
    // A tap on a row that the current page no longer has is dropped after the deselection.
    if (row >= dataSources_.size()) return;
    auto map = std::make_shared<NearbyMapViewController>();
    // The whole page goes along, because setSelected passes an index into it. All three setters
    // come before the push, as the map screen reads its title when it loads and the picked place
    // when the position arrives.
    map->setDatasource(dataSources_);
    map->setSelectTitles(dataSources_[row].name);
    map->setSelected(static_cast<std::int64_t>(row));
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(map, true);
}
