/*
 * Fills the navigation bar of a tab root with a settings button, a round avatar and a title that
 * names the teaching week and weekday, and keeps the last two current. viewDidLoad does the
 * wiring: it takes the facade and the store, builds the bar items, draws avatar and title once,
 * then observes notifications that redraw one or the other on the main queue. The title is worked
 * out afresh from the app delegate's term data and the clock each time, so no week number is kept
 * that could go stale.
 */
#include "app/BaseViewController.h"

#include <cmath>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/AvatarImage.h"
#include "app/NormalBaseViewController.h"
#include "app/ScreenLifetime.h"
#include "common/Notifications.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {

// Built on first use, so a factory can be registered during static initialisation, whatever the
// order of the source files.
BaseViewController::ScreenFactory& settingFactory() {
    static BaseViewController::ScreenFactory f;
    return f;
}

std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

}  // namespace

void BaseViewController::setSettingScreenFactory(ScreenFactory factory) { settingFactory() = std::move(factory); }

// Fills the two "%@" marks from left to right, so the base must go in before the id: base "B/" and
// id 42 give "B/head/42.jpg". Without an id the file name becomes "(null).jpg".
std::string BaseViewController::headImageURL(const PELXWebServiceHelper& facade) {
    const auto umcid = facade.umcid();
    std::string url = replaceFirst(kHeadImageFormat, "%@", facade.bname().value_or(""));
    return replaceFirst(url, "%@", umcid ? std::to_string(*umcid) : "(null)");
}

void BaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto nav = navigationController();
    if (nav) nav->navigationBar()->setTranslucent(false);
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();
    m_dbSingleton = DBManager::sharedInstance();
    basescreen::setUpBars(*this);

    auto settings = std::make_shared<ui::Button>(ui::Rect{0, 0, 32, 32});
    settings->setBackgroundImageForState(ui::Image::named(kSetImage), ui::ControlStateNormal);
    settings->setAccessibilityLabel(kSettingLabel);
    settings->addTarget(
        this, [this](ui::Control&) { setButtonClicked(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(settings));

    headImage_ = std::make_shared<ui::ImageView>(ui::Rect{6, 2, 40, 40});
    headImage_->setImage(ui::Image::named(kDefaultIcon));
    // Half of the 40-point side, which makes the square a circle; the clipping below is what cuts
    // the picture to it.
    headImage_->layer().cornerRadius = 20;
    headImage_->setClipsToBounds(true);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(headImage_));

    // Needs serviceHelper and headImage_, both set above: without the helper updateHeadImage
    // returns and the default icon stays.
    updateHeadImage();
    setTitle(navTitle());

    auto& center = fnd::NotificationCenter::defaultCenter();
    weekObserver_ = center.addObserver(
        notification::kJiaoXueZhou,
        screenkit::bound(*this, [](BaseViewController& s, const fnd::Notification&) { s.updateNavTitle(); }),
        fnd::Delivery::MainQueue);
    headObserver_ = center.addObserver(
        notification::kHeadImageChanged,
        screenkit::bound(*this, [](BaseViewController& s, const fnd::Notification&) { s.reloadHeadImage(); }),
        fnd::Delivery::MainQueue);
    // The title holds the weekday and the week number, so a change of day makes it out of date
    // even when the term data stays the same.
    timeObserver_ = center.addObserver(
        ui::kApplicationSignificantTimeChangeNotification,
        screenkit::bound(*this, [](BaseViewController& s, const fnd::Notification&) { s.updateNavTitle(); }),
        fnd::Delivery::MainQueue);
}

void BaseViewController::setButtonClicked() {
    if (m_dbSingleton) m_dbSingleton->saveClickNumByKey(kSettingClickKey);
    // An unset factory, or one that returns null, falls back to the plain screen, so there is
    // something to push either way.
    ui::ViewControllerPtr screen = settingFactory() ? settingFactory()() : nullptr;
    if (!screen) screen = std::make_shared<NormalBaseViewController>();
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(screen, true);
}

void BaseViewController::backUp() { basescreen::backUp(*this); }

// Numbers the days 1 (Monday) to 7 (Sunday). An unknown name counts as 1, so two unknown names
// compare as equal in navTitle and add no week.
int BaseViewController::myWeekday(const std::string& name) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i]) return i + 1;
    return 1;
}

std::string BaseViewController::today() { return fnd::DateFormatter("yyyy-MM-dd").format(fnd::Clock::current().now()); }

std::string BaseViewController::navTitle() const {
    const auto app = AppDelegate::sharedAppDelegate();
    // WEEK decides just whether a week title is shown; the number itself is computed from
    // TERMSTART below.
    if (!app || !app->WEEK()) return today();
    fnd::Log::line("MYAPPDELEGATE.WEEK " + fnd::shownInLog(*app->WEEK()));
    fnd::Log::line(app->TERMSTART() ? fnd::shownInLog(*app->TERMSTART()) : "(null)");

    const fnd::WallTime now = fnd::Clock::current().now();
    const fnd::DateFormatter weekday("EEEE");
    const std::string todayName = weekday.format(now);
    const auto start = app->TERMSTART() ? fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(*app->TERMSTART())
                                        : std::nullopt;
    // A calendar without a readable start counts as starting now (week 0).
    const fnd::WallTime s = start.value_or(now);
    const double d = fnd::secondsSince1970(now) - fnd::secondsSince1970(s);
    if (d <= 0) return replaceFirst(replaceFirst(kWeekTitleFormat, "%d", "0"), "%@", todayName);

    // Counts begun spans of seven days since the start: 3 days give 0.43, rounded up to 1, and 10
    // days give 1.43, rounded up to 2.
    int n = std::abs(static_cast<int>(std::ceil(static_cast<float>(d / 604800.0))));
    // Turns spans into calendar weeks that begin on Monday. A term that starts on a Friday (5) is,
    // 3 days later on Monday (1), still in its first span, but 5 > 1 makes it week 2.
    if (myWeekday(weekday.format(s)) > myWeekday(todayName)) n += 1;
    if (n == 0) n = 1;
    return replaceFirst(replaceFirst(kWeekTitleFormat, "%d", std::to_string(n)), "%@", todayName);
}

void BaseViewController::updateNavTitle() { setTitle(navTitle()); }

void BaseViewController::reloadHeadImage() { updateHeadImage(); }

void BaseViewController::updateHeadImage() {
    if (!serviceHelper) return;
    avatar::show(headImage_, headImageURL(*serviceHelper));
}
