/*
 * Shows three timetable pages side by side under a row of three buttons. One index from 0 to 2
 * ties everything together: it is the button's tag, its entry in the button table and the page's
 * place in the scroll view. A tap goes from button to page by an animated scroll, a swipe from the
 * resting offset back to the button, and both end in the same selection step. The buttons are made
 * before the scroll view, whose callbacks select them.
 */
#include "screens/timetable/ScheduleViewController.h"

#include "app/MainTabbarViewController.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace {

struct SwitcherButton {
    const char* title;
    const char* normalImage;
    const char* selectedImage;
    const char* tapKey;    // a tap on the button
    const char* swipeKey;  // a swipe to its page; none for next week
};

// The order is that of the pages and tags; moving an entry means moving its page and its button
// member as well.
constexpr SwitcherButton kButtons[] = {
    {"最新安排", "benzhouzhibiao6S_left.png", "benzhouzhibiao6_left.png", "s_school_schedule_today",
     "s_school_schedule_today_to_information"},
    {"本周课程", "benzhouzhibiao6S_center.png", "benzhouzhibiao6_center.png", "s_school_schedule_timetable",
     "s_school_schedule_timetable_to_information"},
    // The next-week key names no column of the click table, so nothing is stored.
    {"下周课程", "benzhouzhibiao6S_right.png", "benzhouzhibiao6_right.png", "t_school_schedule_timetable_next",
     nullptr},
};

// The switcher's pictures are drawn small; their rounded ends and the selected page's bar
// stay as drawn while the middle stretches to the button.
ui::ImagePtr stretched(const char* name) {
    auto image = ui::Image::named(name);
    // A missing picture is passed on as null instead of being stretched.
    return image ? image->resizableImageWithCapInsets({6, 6, 6, 6}, ui::ImageResizingMode::Stretch) : image;
}

}  // namespace

// The tab item is set here and not in viewDidLoad, because the tab bar needs it before this tab's
// view is loaded.
void ScheduleViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    setTabBarItem(MainTabbarViewController::tabItem(0));
}

void ScheduleViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // There is no tab bar to tint when the screen stands outside a tab bar controller.
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    loadMyNav();
    loadMainView();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
}

void ScheduleViewController::loadMyNav() {
    const double W = ui::Screen::mainScreen().bounds().width();
    // Leaves 15 points free at both sides: at a width of 330 the buttons are 100 wide and start at
    // 15, 115 and 215.
    const double width = (W - 30) / 3;
    // Maps each tag to the member that keeps its button, so that one loop can fill all three.
    std::shared_ptr<ui::Button>* buttons[] = {&todayButton_, &weekButton_, &nextWeekButton_};
    for (long tag = 0; tag < 3; ++tag) {
        const SwitcherButton& spec = kButtons[tag];
        auto button = std::make_shared<ui::Button>(ui::Rect{tag * width + 15, 5, width, 40}, ui::ButtonType::Custom);
        button->titleLabel()->setFont(ui::Font::boldSystemFont(17));
        button->setTitleForState(std::string(spec.title), ui::ControlStateNormal);
        button->setTitleColorForState(hexStringToColor(kButtonTitleColour), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeColor(), ui::ControlStateSelected);
        button->setBackgroundColor(ui::Color::clear());
        button->setBackgroundImageForState(stretched(spec.normalImage), ui::ControlStateNormal);
        button->setBackgroundImageForState(stretched(spec.selectedImage), ui::ControlStateSelected);
        button->setTag(tag);
        // The first button starts selected to match the scroll view, which starts at offset 0.
        button->setSelected(tag == 0);
        button->addTarget(
            this, [this](ui::Control& sender) { titleButtonClicked(static_cast<ui::Button&>(sender)); },
            ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        *buttons[tag] = button;
    }
    auto line = std::make_shared<ui::View>(ui::Rect{0, 50, W, 1});
    line->setBackgroundColor(pelxThemeColor());
    view()->addSubview(line);
}

void ScheduleViewController::loadMainView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double W = screen.width(), H = screen.height();
    // The area starts right under the 1-point line at 50. Its content is as high as its frame, so
    // it scrolls sideways only.
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 51, W, H - 164});
    scrollView_->setContentSize({3 * W, H - 164});
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(true);
    scrollView_->setIndicatorStyle(ui::ScrollIndicatorStyle::White);
    scrollView_->setBackgroundColor(pelxThemeBackgroundColor());
    scrollView_->setDelegate(this);
    scrollView_->setTag(kPagesTag);
    scrollView_->setClipsToBounds(true);
    view()->addSubview(scrollView_);

    daySchedule_ = std::make_shared<TodayScheduleViewController>();
    weekSchedule_ = std::make_shared<ThisWeekScheduleViewController>();
    nextWeekSchedule_ = std::make_shared<NextWeekScheduleViewController>();
    const ui::ViewControllerPtr pages[] = {daySchedule_, weekSchedule_, nextWeekSchedule_};
    // The pages become children before their views load, so a page can reach the navigation
    // controller through its parent when it opens a detail screen.
    for (const auto& page : pages) addChildViewController(page);
    // Asking for the views loads them: the three pages start their loads now.
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        const auto& pageView = pages[i]->view();
        // Page i starts at i screen widths: 0, 320 and 640 on a screen 320 wide. The taps and
        // swipes below count on this spacing.
        pageView->setFrame({static_cast<double>(i) * W, 0, W, H - 144});
        scrollView_->addSubview(pageView);
    }
}

void ScheduleViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Counts every appearance, also the return from a pushed screen.
    m_dbSingleton->saveClickNumByKey(kTabClickKey);
}

// Expects a page from 0 to 2; another value would leave no button selected, so both callers check
// the range first.
void ScheduleViewController::select(long page) {
    todayButton_->setSelected(page == 0);
    weekButton_->setSelected(page == 1);
    nextWeekButton_->setSelected(page == 2);
}

void ScheduleViewController::titleButtonClicked(ui::Button& button) {
    const long tag = button.tag();
    if (tag < 0 || tag > 2) return;
    m_dbSingleton->saveClickNumByKey(kButtons[tag].tapKey);
    select(tag);
    const double W = ui::Screen::mainScreen().bounds().width();
    // The rectangle is exactly one page wide, so making it visible lines the page up. A scroll
    // started by code does not end in scrollViewDidEndDecelerating, so a tap stores its tap key
    // without a swipe key.
    scrollView_->scrollRectToVisible({static_cast<double>(tag) * W, 0, W, scrollView_->frame().height()}, true);
}

void ScheduleViewController::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
    if (sv.tag() != kPagesTag) return;
    const double W = ui::Screen::mainScreen().bounds().width();
    // Rounding to float first lifts a quotient a hair under a whole number, such as 1.9999999999,
    // to 2 before the cast cuts off the fraction. An offset of 640 at a width of 320 gives page 2.
    const auto page = static_cast<long>(static_cast<float>(sv.contentOffset().x / W));
    if (page < 0 || page > 2) return;
    // The key is stored even when the swipe falls back to the page it started from, as the
    // previous page is not compared.
    if (const char* key = kButtons[page].swipeKey) m_dbSingleton->saveClickNumByKey(key);
    select(page);
}
