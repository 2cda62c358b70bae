/*
 * Runs the two transit map screens from one base class: it lays out the map, the two address rows
 * and the keys, then works through delegate callbacks. A location fix fills currentPTT_ and calls
 * the subclass's didLocate; a place search around that point turns its answers into markers; a
 * selected marker goes to choosePlace; planTransit's answer is handed to route_, which draws it
 * and steps through it. Delegates are attached on each appearance and detached on each
 * disappearance. cityStr_ links the two kinds of search: the first place found sets it, and the
 * next transit request uses it.
 */
#include "screens/campus/TransitRouteViewController.h"

#include <cstdio>

#include "app/ProgressOverlay.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "screens/campus/MapScreenSupport.h"

using namespace mapscreens;

namespace {

std::shared_ptr<ui::Label> rowLabel(ui::Rect frame, const char* text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::systemFont(16));
    return label;
}

// The tag is what textFieldDidEndEditing later uses to tell the two rows apart, since both share
// one delegate.
std::shared_ptr<ui::TextField> rowField(ui::Rect frame, const char* placeholder, long tag,
                                        ui::TextFieldDelegate* delegate) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setFont(ui::Font::systemFont(15));
    field->setDelegate(delegate);
    field->setTag(tag);
    return field;
}

// "%f" keeps six decimals, so 39.9087234 is stored as "39.908723", a loss of about a tenth of a
// metre at most. The widest coordinate, "-180.000000", takes 11 characters, well within the
// buffer.
std::string coordinateText(double degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", degrees);
    return text;
}

// The overlay of a request that is handed over at once: shown, then gone.
void flashOverlay(ui::ViewController& screen, const char* label) {
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(screen, label, true);
    ProgressOverlay::hideHUDForViewControllerAnimated(screen, true);
}

}  // namespace

void TransitRouteViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const double W = view()->bounds().width(), H = view()->bounds().height();
    contentView_ = std::make_shared<ui::View>(view()->bounds());
    view()->addSubview(contentView_);

    vqMapView_ = std::make_shared<mapkit::MapView>(ui::Rect{0, 0, W, H - 64});
    vqMapView_->setShowMapScaleBar(true);
    vqMapView_->setZoomLevel(kStartZoomLevel);
    vqMapView_->setCompassPosition({15, 10});
    vqMapView_->setMapScaleBarPosition({W - 60, 110});
    contentView_->addSubview(vqMapView_);

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, 100});
    header->setBackgroundColor(ui::Color::white());
    contentView_->addSubview(header);
    // The rows are fractions of the width. At W = 320 the label spans 10 to 90, the field 90 to
    // 250 and the search key 250 to 320, so the three meet without overlapping.
    header->addSubview(rowLabel({10, 10, W / 4, 25}, kStartLabel));
    startTextField_ = rowField({W / 4 + 10, 10, W / 2, 25}, kStartPlaceholder, kStartFieldTag, this);
    header->addSubview(startTextField_);
    header->addSubview(rowLabel({10, 40, W / 4, 25}, kSchoolLabel));
    endTextField_ = rowField({W / 4 + 10, 40, W / 2, 25}, kSchoolPlaceholder, kSchoolFieldTag, this);
    header->addSubview(endTextField_);

    const auto button = [this](ui::Rect frame, const char* title, long tag, ui::Control::Action action) {
        auto b = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
        b->setTitleForState(std::string(title), ui::ControlStateNormal);
        b->setTitleColorForState(pelxThemeColor(), ui::ControlStateNormal);
        b->setTag(tag);
        b->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
        return b;
    };
    // Both search keys share this action; the pressed key's tag tells searchPosition which row is
    // meant.
    const auto search = [this](ui::Control& key) { searchPosition(key.tag()); };
    auto startSearch = button({0.75 * W + 10, 10, W / 4 - 10, 25}, kSearchTitle, kStartSearchTag, search);
    // The start row's key is built in either case but joins the header only where the subclass
    // lets the start be searched.
    if (placesStartSearch()) header->addSubview(startSearch);
    header->addSubview(button({0.75 * W + 10, 40, W / 4 - 10, 25}, kSearchTitle, kSchoolSearchTag, search));
    header->addSubview(
        button({W / 2 + 10, 70, W / 2 - 20, 25}, kPlanTitle, kPlanTag, [this](ui::Control&) { routeBusLines(); }));

    const auto zoom = [this](ui::Control& key) { zoomLevelEx(key); };
    contentView_->addSubview(mapKey({W - 45, H - 200, 40, 40}, "zoomin.png", kZoomInTag, kZoomInLabel, this, zoom));
    contentView_->addSubview(mapKey({W - 45, H - 140, 40, 40}, "zoomout.png", kZoomOutTag, kZoomOutLabel, this, zoom));
    auto back = mapKey({15, H - 140, 40, 40}, "left.png", kStepBackTag, kBackStepLabel, this,
                       [this](ui::Control&) { leftButtonClick(); });
    auto forward = mapKey({65, H - 140, 40, 40}, "right.png", kStepForwardTag, kForwardStepLabel, this,
                          [this](ui::Control&) { rightButtonClick(); });
    // There is nothing to step through yet, so both keys start hidden; onGetTransitRouteResult
    // finds them by tag in contentView_ and shows them. Tags under contentView_ must therefore
    // stay distinct.
    for (const auto& key : {back, forward}) {
        key->setHidden(true);
        contentView_->addSubview(key);
    }

    locService_ = std::make_shared<mapkit::LocationService>();
    poiSearch_ = std::make_shared<mapkit::PoiSearch>();
    // Has to follow the creation of the text fields, because the school screen writes the
    // remembered name straight into endTextField_.
    restoreRemembered();
    // Without a stored text the city stays empty until a place search supplies one.
    if (const auto city = fnd::UserDefaults::standard().object(kCityKey); city.text()) cityStr_ = *city.text();
    setDragBack(*this, false);
}

void TransitRouteViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    vqMapView_->viewWillAppear();
    // Paired with the nullptr calls in viewWillDisappear, so the map and both services report here
    // only between the two.
    vqMapView_->setDelegate(this);
    locService_->setDelegate(this);
    poiSearch_->setDelegate(this);
    showLocatingOverlay(*this, kLocatingLabel);
    // Locating starts again on each appearance, so didLocate also runs again on return, and the
    // school screen then plans its route anew. The overlay shown above is taken down by whichever
    // callback comes, the position or the failure.
    locService_->startUserLocationService();
    followUser(*vqMapView_);
}

void TransitRouteViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    vqMapView_->viewWillDisappear();
    vqMapView_->setDelegate(nullptr);
    locService_->setDelegate(nullptr);
    poiSearch_->setDelegate(nullptr);
    setDragBack(*this, true);
}

void TransitRouteViewController::resignFields() {
    startTextField_->resignFirstResponder();
    endTextField_->resignFirstResponder();
}

// Asks for the first page only, at most kSearchCapacity places around currentPTT_. The answer
// arrives later in onGetPoiResult.
void TransitRouteViewController::searchNearby(const std::string& keyword) {
    mapkit::NearbySearchOption option;
    option.pageIndex = 0;
    option.pageCapacity = kSearchCapacity;
    option.location = currentPTT_;
    option.keyword = keyword;
    poiSearch_->poiSearchNearBy(option);
    flashOverlay(*this, kSearchingLabel);
}

// Each request gets its own search object, with the delegate set before sending so that the answer
// can reach onGetTransitRouteResult. The city comes from the last place search or from the user
// defaults, not from the two points.
void TransitRouteViewController::planTransit(mapkit::Coordinate from, mapkit::Coordinate to) {
    resignFields();
    auto search = std::make_shared<mapkit::RouteSearch>();
    search->setDelegate(this);
    mapkit::TransitRouteSearchOption option;
    option.city = cityStr_;
    option.transitPolicy = kTransitPolicy;
    option.from = mapkit::PlanNode::at(from);
    option.to = mapkit::PlanNode::at(to);
    const bool sent = search->transitSearch(option);
    flashOverlay(*this, kPlanningLabel);
    // The flag tells only whether the request was sent; whether a route exists is known when the
    // answer comes.
    fnd::Log::line(sent ? kSentLog : kNotSentLog);
}

void TransitRouteViewController::zoomLevelEx(ui::Control& key) {
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the free function that does the work.
    mapscreens::zoomLevelEx(*vqMapView_, key, contentView_);
}

void TransitRouteViewController::leftButtonClick() { route_.leftButtonClick(*vqMapView_); }
void TransitRouteViewController::rightButtonClick() { route_.rightButtonClick(*vqMapView_); }
void TransitRouteViewController::mapWithTransitRoutePlan() { route_.mapWithTransitRoutePlan(*vqMapView_); }

void TransitRouteViewController::textFieldDidEndEditing(ui::TextField& field) {
    (field.tag() == kStartFieldTag ? startPosiStr_ : endPosiStr_) = field.text();
}

// Place markers are plain PointAnnotations, not route markers, so they get null here; only the
// route's own marker class gets a view from route_.
mapkit::AnnotationViewPtr TransitRouteViewController::mapViewViewForAnnotation(mapkit::MapView& map,
                                                                               const mapkit::AnnotationPtr& a) {
    return route_.getRouteAnnotationView(map, a);
}

mapkit::OverlayViewPtr TransitRouteViewController::mapViewViewForOverlay(mapkit::MapView&,
                                                                         const mapkit::OverlayPtr& overlay) {
    return RouteDrawing::lineView(overlay);
}

void TransitRouteViewController::mapViewDidSelectAnnotationView(mapkit::MapView&, mapkit::AnnotationView& view) {
    // route_ is asked first because didSelect also updates the stepping position or clears the
    // button flag. A route marker must stop here, or its instruction text would be taken for a
    // place name.
    if (route_.didSelect(view) || !view.annotation()) return;
    // The user's own position can be selected like a marker but is not a search answer.
    if (view.annotation()->title() == kMyPosition) return;
    choosePlace(*view.annotation());
}

void TransitRouteViewController::didUpdateUserLocation(mapkit::LocationService&, const mapkit::UserLocation& location) {
    vqMapView_->updateLocationData(location);
    hideOverlay(*this);
    // An update without coordinates leaves the service running, so a later one can still deliver
    // the position.
    if (!location.location) return;
    // One position is enough. Stopping before didLocate keeps further updates from moving
    // currentPTT_ and planning the route over and over.
    locService_->stopUserLocationService();
    currentPTT_ = *location.location;
    didLocate();
}

void TransitRouteViewController::didStopLocatingUser(mapkit::LocationService&) { fnd::Log::line("stop locate"); }

void TransitRouteViewController::didFailToLocateUserWithError(mapkit::LocationService&, const ui::Error&) {
    hideOverlay(*this);
    screenkit::showAlert(kFailureTitle, kFailureMessage);
}

void TransitRouteViewController::onGetPoiResult(mapkit::PoiSearch&, const mapkit::PoiResult& result, int errorCode) {
    // Clearing comes before the error check, so a failed search also removes the old markers and
    // route instead of leaving them to look like its answer.
    clearMap(*vqMapView_, route_);
    if (errorCode != mapkit::kSearchNoError) return;
    std::shared_ptr<mapkit::PointAnnotation> first;
    for (const auto& place : result.poiInfoList) {
        auto marker = std::make_shared<mapkit::PointAnnotation>();
        marker->setCoordinate(place.pt);
        marker->setTitle(place.name);
        vqMapView_->addAnnotation(marker);
        // Every place gets a marker, but only the first goes on to centre the map, set and store
        // the city, and be selected. With no places found, the city stays as it was.
        if (first) continue;
        first = marker;
        vqMapView_->setCenterCoordinate(place.pt);
        cityStr_ = place.city;
        fnd::UserDefaults::standard().set(kCityKey, cityStr_);
        vqMapView_->selectAnnotation(marker, true);
    }
}

void TransitRouteViewController::onGetTransitRouteResult(mapkit::RouteSearch&, const mapkit::RouteResult& result,
                                                         int errorCode) {
    // The old route goes even when the new request failed or found nothing.
    clearMap(*vqMapView_, route_);
    if (errorCode != mapkit::kSearchNoError || result.routes.empty()) return;
    // Only the first route offered is used. It must be stored before drawing, since
    // mapWithTransitRoutePlan takes no route and draws the stored one.
    route_.setTransitRoutePlan(result.routes.front());
    mapWithTransitRoutePlan();
    for (long tag : {kStepBackTag, kStepForwardTag})
        if (auto key = contentView_->viewWithTag(tag)) key->setHidden(false);
}

// ---- the way to school

void MySchoolViewController::restoreRemembered() {
    auto& defaults = fnd::UserDefaults::standard();
    const std::string school = defaults.string(kSchoolKey);
    if (school.empty()) return;
    // A school whose place cannot be read ("nan", a damaged file) counts as not remembered:
    // the student searches it again rather than being sent nowhere.
    const auto at = mapkit::coordinateFromTexts(defaults.string(kLatitudeKey), defaults.string(kLongitudeKey));
    // Name and position are restored together or not at all. Filling endPosiStr_ without endPTT_
    // would make didLocate plan a route to a point that was never set.
    if (!at) return;
    endTextField_->setText(school);
    endPosiStr_ = school;
    endPTT_ = *at;
}

// The start text is for display only: this screen plans from currentPTT_. A known school name,
// restored or entered, starts the planning without a key press.
void MySchoolViewController::didLocate() {
    startTextField_->setText(kMyPosition);
    if (!endPosiStr_.empty()) routeBusLines();
}

void MySchoolViewController::searchPosition(long tag) {
    // Giving up the keyboard ends the editing, which copies the typed text into endPosiStr_; the
    // search below reads that string, not the field.
    resignFields();
    if (tag == kStartSearchTag) return;
    searchNearby(endPosiStr_);
}

// With no school entered, the cursor moves to the empty row and no request is sent.
void MySchoolViewController::routeBusLines() {
    if (endTextField_->text().empty()) {
        endTextField_->becomeFirstResponder();
        return;
    }
    planTransit(currentPTT_, endPTT_);
}

// Field, name and coordinate change together, so the plan key uses the place just selected. The
// same three values are stored for restoreRemembered to read at the next load.
void MySchoolViewController::choosePlace(const mapkit::Annotation& place) {
    const std::string name = place.title();
    endTextField_->setText(name);
    endPosiStr_ = name;
    endPTT_ = place.coordinate();
    auto& defaults = fnd::UserDefaults::standard();
    defaults.set(kSchoolKey, name);
    defaults.set(kLatitudeKey, coordinateText(endPTT_.latitude));
    // Written out at once, on a worker: the choice does not wait for the disk.
    defaults.set(kLongitudeKey, coordinateText(endPTT_.longitude));
}

// ---- transit between two places

void MyBusViewController::restoreRemembered() { firstReponseType_ = 0; }

void MyBusViewController::searchPosition(long tag) {
    resignFields();
    // Remembers the row before the answers arrive, because a marker does not say which search it
    // came from. Tag 1 gives 1, and the next marker selected fills the start; tag 2 gives 2, for
    // the end.
    firstReponseType_ = tag == kStartSearchTag ? 1 : 2;
    searchNearby(tag == kStartSearchTag ? startPosiStr_ : endPosiStr_);
}

void MyBusViewController::routeBusLines() {
    // The start is checked first, so with both rows empty the cursor goes there; a request needs
    // both filled.
    for (const auto& field : {startTextField_, endTextField_})
        if (field->text().empty()) {
            field->becomeFirstResponder();
            return;
        }
    planTransit(startPTT_, endPTT_);
}

void MyBusViewController::choosePlace(const mapkit::Annotation& place) {
    // Before the first search no row is waiting for a place. Afterwards the value stays, so
    // selecting another marker replaces the choice in the same row until the other row is
    // searched.
    if (firstReponseType_ == 0) return;
    const bool start = firstReponseType_ == 1;
    (start ? startTextField_ : endTextField_)->setText(place.title());
    (start ? startPosiStr_ : endPosiStr_) = place.title();
    (start ? startPTT_ : endPTT_) = place.coordinate();
}
