/*
 * Shows a fixed table of services as a paged grid and opens the tapped one's screen. Loading the
 * view reads the deferral flag, from which items() later picks the entries to show; the icon and
 * title lists are built from that choice, so one index means the same item in all three. A tap
 * goes from the grid's position to a click key and then to open(), which makes the screen, hands
 * it its options and pushes it. The evaluation notice enters open() directly. The flag must be
 * read before the grid first asks for its items, because the choice is kept.
 */
#include "screens/campus/QOVCollegeViewController.h"

#include <cmath>

#include "app/CommonTableOpening.h"
#include "app/MainTabbarViewController.h"
#include "app/NearbySearchOpening.h"
#include "app/Scenes.h"
#include "app/ScreenLifetime.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "screens/campus/ClassroomTableViewController.h"

namespace {

using namespace scenes;

ui::Font titleFont() { return ui::Font::boldSystemFont(QOVGridCell::kFontSize); }

}  // namespace

// The icon's origin here is provisional, since layoutSubviews() centres it again from the cell's
// real width.
QOVGridCell::QOVGridCell() {
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect{18, 0, kIconSide, kIconSide});
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setFont(titleFont());
    titleLabel_->setTextColor(kTitleColour);
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(imageView_);
    addSubview(titleLabel_);
}

// The label is sized before it is centred, as its width depends on the text. In a cell 104 wide
// both centres are at x = 52, and the 57-point icon spans y 11.5 to 68.5, clear of the title
// centred at 85. A cell made by the frame constructor has neither subview, hence the null checks.
void QOVGridCell::layoutSubviews() {
    ui::GridViewCell::layoutSubviews();
    const double midX = bounds().width() / 2;
    if (titleLabel_) titleLabel_->sizeToFit();
    if (imageView_) imageView_->setCenter({midX, kIconCentreY});
    if (titleLabel_) titleLabel_->setCenter({midX, kTitleCentreY});
}

// The order is the grid's order and has other dependants: isDeferralItem() knows its item by index
// 12 and startEvalue() opens the first. An entry inserted before either one must be matched there.
const std::vector<QOVCollegeViewController::Item>& QOVCollegeViewController::allItems() {
    static const std::vector<Item> items{
        {"教学评测", "wodemishu1.png", kEvaluation, titles::kEvaluation},
        {"学习状态", "xuexizhuangtai2.png", kCommonTable, "", lists::kStudyState.name},
        {"课堂点名", "ketangdianming0.png", kRollCall, titles::kRollCall},
        {"我的成绩", "wodechengji4.png", kGrades, titles::kGrades},
        {"自习教室", "kongxianjiaoshi.png", kClassroom, titles::kClassroom},
        {"课堂考试", "ketangkaoshi.png", kQuiz, titles::kQuiz},
        {"下学期课", "xiaxueqike3.png", kCommonTable, "", lists::kNextTermLessons.name},
        {"学校电话", "xuexiaodianhua.png", kCommonTable, "", lists::kDirectory.name},
        {"讲座签到", "jiangzuoqiandao.png", kLectureCheckIn, titles::kLectureCheckIn},
        {"空中选课", "kongzhongxuanke8.png", kCourseSelection, titles::kCourseSelection},
        {"重修报名", "chongxiubaoming.png", kRestudyRegistration, titles::kRestudyRegistration},
        {"考级报名", "kaoji.png", kGradeExamRegistration, titles::kGradeExamRegistration},
        {"缓考申请", "huankao.png", kExamDeferral, titles::kExamDeferral},
        {"我在哪", "wozaina.png", kMyPosition, titles::kMyPosition},
        {"去学校", "quxuexiao.png", kMySchool, titles::kMySchool},
        {"公交线路", "gongjiaoxianlu.png", kMyBus, titles::kMyBus},
        {"周边美食", "zhoubianmeishi.png", kNearbySearch, "", "", "美食"},
        {"周边购物", "zhoubiangouwu.png", kNearbySearch, "", "", "购物"},
        {"周边休闲", "zhoubianxiuxian.png", kNearbySearch, "", "", "休闲"},
    };
    return items;
}

// Compares addresses, not contents, so it holds only for references into allItems(); a copy of the
// deferral item would give false.
bool QOVCollegeViewController::isDeferralItem(const Item& item) { return &item == &allItems()[12]; }

// Must stay at least as long as allItems(), now 20 keys against 19 items, because a tap looks its
// key up with at(), which throws past the end.
const std::vector<std::string>& QOVCollegeViewController::clickKeyArray() {
    static const std::vector<std::string> keys{"s_school_sec",
                                               "s_school_mark",
                                               "s_school_nexttermylesson",
                                               "s_school_xk",
                                               "s_school_bm",
                                               "s_school_studystate",
                                               "s_school_classroom",
                                               "s_school_exam",
                                               "s_school_schoolphone",
                                               "map_myPosition",
                                               "map_goSchool",
                                               "map_busLine",
                                               "map_food",
                                               "map_shop",
                                               "map_happy",
                                               "JXPJ",
                                               "KZXK",
                                               "CXBM",
                                               "KJBM",
                                               "HK"};
    return keys;
}

const std::vector<std::string>& QOVCollegeViewController::IdentifierArray() {
    static const std::vector<std::string> ids{lists::kStudyState.name,
                                              lists::kNextTermLessons.name,
                                              "KTDM",
                                              lists::kMarks.name,
                                              lists::kExams.name,
                                              "KTKS",
                                              "classRoom",
                                              lists::kDirectory.name,
                                              "JZQDmyPosition",
                                              "goSchool",
                                              "busLine",
                                              "nearbyFood",
                                              "nearbyShop",
                                              "nearbyHappy",
                                              "JXPJ",
                                              "KZXK",
                                              "CXBM",
                                              "KJBM",
                                              "HK",
                                              "HK"};
    return ids;
}

// The tab item is set here rather than in viewDidLoad(), which runs only once the view is needed,
// while the tab bar has to show the item before that.
void QOVCollegeViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    setTabBarItem(MainTabbarViewController::tabItem(4));
}

void QOVCollegeViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    // Without a value the flag is empty, which differs from kDeferralOn and leaves the deferral
    // item out. It is read before the grid gets its data source, so that items() cannot settle its
    // list on an unread flag.
    hksqID_ = serviceHelper->hksq().value_or("");

    // The grid and the dots are placed for a view that reaches under the tab bar, as a tab
    // root's does on the phone; ours ends above it, so both measure from the bar's bottom.
    const double underBar = ui::Screen::kTabBarHeight;
    const ui::Rect b = view()->bounds();
    auto grid = std::make_shared<ui::GridView>(ui::Rect{b.x(), b.y() - 25, b.width(), b.height() - 20 + underBar});
    grid->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    grid->setBackgroundColor(ui::Color::clear());
    grid->setBounces(false);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setItemSpacing(2);
    grid->setMinEdgeInsets({2, 2, 2, 2});
    grid->setCenterGrid(true);
    grid->setLayoutStrategy(ui::GridLayoutStrategy::HorizontalPagedLTR);
    grid->setDelegate(this);
    grid->setActionDelegate(this);
    grid->setDataSource(this);
    view()->addSubview(grid);
    // Only a weak reference is kept here, so gridView() can return null and its users have to
    // check.
    gridView_.reset(grid.get());

    // The strip's y is reckoned from the screen's height but its width from the view's, so the two
    // measures must not be swapped when the layout changes.
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    pageControl_ = std::make_shared<ui::PageControl>(ui::Rect{0, screenHeight - 49 - 30 + underBar, b.width(), 30});
    pageControl_->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
    view()->addSubview(pageControl_);
}

void QOVCollegeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Registered at each appearance and released in viewWillDisappear(), so a hub covered by
    // another screen does not push the evaluation list. Delivery is on the main queue because the
    // handler pushes a screen.
    evaluationObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kEvaluationPush,
        screenkit::bound(*this, [](QOVCollegeViewController& s, const fnd::Notification&) { s.startEvalue(); }),
        fnd::Delivery::MainQueue);
}

void QOVCollegeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    auto grid = gridView();
    if (!grid) return;
    // The content width is known only after layout, so this comes before the page count. A width
    // of 640 gives 640 / 320 = 2 pages; a partial page is rounded down.
    grid->layoutIfNeeded();
    pageControl_->setNumberOfPages(static_cast<int>(std::floor(grid->contentSize().width / kPageWidth)));
    pageControl_->setPageIndicatorTintColor(ui::Color::rgb(211, 211, 211));   // light grey
    pageControl_->setCurrentPageIndicatorTintColor(ui::Color{1, 0.5, 0, 1});  // orange
    pageControl_->setCurrentPage(0);
    pageControl_->setHidesForSinglePage(true);
}

void QOVCollegeViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // Each screen the hub opens shows the bar again itself.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    evaluationObserver_.reset();
}

// The dots move when the scroll comes to rest, not during the drag. An offset of 320 gives page 1,
// and anything below it still page 0.
void QOVCollegeViewController::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
    pageControl_->setCurrentPage(static_cast<int>(std::floor(sv.contentOffset().x / kPageWidth)));
}

// An empty list means "not built yet", which is unambiguous because at least 18 items are always
// chosen. The stored pointers stay valid since allItems() is a static, constant vector; the loop
// must take references, or isDeferralItem() would compare the address of a copy.
const std::vector<const QOVCollegeViewController::Item*>& QOVCollegeViewController::items() {
    if (items_.empty()) {
        const bool deferral = hksqID_ == kDeferralOn;
        for (const Item& item : allItems())
            if (deferral || !isDeferralItem(item)) items_.push_back(&item);
    }
    return items_;
}

// Built once in the order of items(), like titleArray(), so neither follows a later change of
// hksqID_.
const std::vector<std::string>& QOVCollegeViewController::pictureArray() {
    if (pictureArray_.empty())
        for (const Item* item : items()) pictureArray_.emplace_back(item->icon);
    return pictureArray_;
}

const std::vector<std::string>& QOVCollegeViewController::titleArray() {
    if (titleArray_.empty())
        for (const Item* item : items()) titleArray_.emplace_back(item->title);
    return titleArray_;
}

int QOVCollegeViewController::numberOfItemsInGridView(ui::GridView&) { return static_cast<int>(pictureArray().size()); }

// A reused cell still carries its former item, so both image and title are set on every call. The
// layout request follows because the new title has another width and must be fitted and centred
// again. An index outside the lists makes at() throw.
ui::GridViewCellPtr QOVCollegeViewController::gridViewCellForItemAtIndex(ui::GridView& grid, int index) {
    auto cell = std::dynamic_pointer_cast<QOVGridCell>(grid.dequeueReusableCell());
    if (!cell) cell = std::make_shared<QOVGridCell>();
    const auto p = static_cast<std::size_t>(index);
    cell->imageView()->setImage(ui::Image::named(pictureArray().at(p)));
    cell->titleLabel()->setText(titleArray().at(p));
    cell->setNeedsLayout();
    return cell;
}

void QOVCollegeViewController::gridViewDidTapOnItemAtIndex(ui::GridView&, int index) {
    if (index < 0 || index >= static_cast<int>(items().size())) return;
    const auto p = static_cast<std::size_t>(index);
    // Counted before the screen is opened, so a tap counts even when open() finds no screen. The
    // key goes by position: without the deferral item, the entry at index 13 of allItems() stands
    // at position 12 and takes the key there.
    m_dbSingleton->saveClickNumByKey(clickKeyArray().at(p));
    open(*items()[p]);
}

void QOVCollegeViewController::gridViewDidTapOnEmptySpace(ui::GridView&) { fnd::Log::line(kEmptySpaceLog); }

// Takes the item from the full table, so it does not depend on what the grid shows, and records no
// click.
void QOVCollegeViewController::startEvalue() { open(allItems().front()); }

// Without a navigation controller there is nowhere to push, so nothing is made. The log for an
// absent screen is kept per scene, not per item: the three nearby searches share one scene and so
// give one line between them.
void QOVCollegeViewController::open(const Item& item) {
    auto nav = navigationController();
    if (!nav) return;
    auto screen = ui::Storyboard::storyboardWithName(kStoryboard)->instantiateViewControllerWithIdentifier(item.scene);
    if (!screen) {
        // A screen this build does not have: the tap shows nothing; say so once.
        if (missingScenesLogged_.insert(item.scene).second)
            fnd::Log::line(fnd::concat("services hub: no screen \"", item.scene, "\" for ", item.title));
        return;
    }
    // Each test looks at the first character, so an empty text means "not set"; the pointers
    // themselves must not be null. The options are handed over before the push, so that the screen
    // has them when it comes up. The nearby search is reached through its opening interface, and a
    // screen that lacks it is still pushed, without a category.
    if (*item.screenTitle) screen->setTitle(item.screenTitle);
    if (*item.list) CommonTableOpening::open(*screen, item.list);
    if (*item.category)
        if (auto* nearby = dynamic_cast<NearbySearchOpening*>(screen.get())) nearby->setSearchTitle(item.category);
    // Has to be set before the push, which is when the navigation controller reads it.
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewControllerAnimated(screen, true);
}
