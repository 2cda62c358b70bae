/*
 * Hosts the five tabs and runs the app's start-up chores around them. registerScene hands the
 * scene a set-up step that builds one navigation stack per tab from the registered factories.
 * Loading the view schedules the daily reminder and asks for the location; the first appearance
 * connects the chat session, then checks for a new version and uploads old click counts. Later,
 * notifications set badges on tabs 2 and 3 or jump to tab 4, with currentSelectedItemIndex_
 * recording which tab is open.
 */
#include "app/MainTabbarViewController.h"

#include <array>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/BaseViewController.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "app/ScreenLifetime.h"
#include "common/DateFormate.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "store/SettingHelper.h"
#include "store/StoreSchema.h"

namespace {

const fnd::SettingKey kStoreAddress{"app.store.address", std::string("https://apps.example.com"),
                                    "the app store's web address"};
const fnd::SettingKey kStoreProductId{"app.store.productId", std::int64_t{900000001},
                                      "the product's numeric identifier in the app store"};

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// One slot per tab, empty until setTabRootFactory fills it.
std::array<MainTabbarViewController::RootFactory, 5>& rootFactories() {
    static std::array<MainTabbarViewController::RootFactory, 5> f;
    return f;
}

// The picture pair (unselected, selected) of each tab's item.
constexpr std::array<std::pair<const char*, const char*>, 5> kTabImages{{{"Daily.png", "DailyS.png"},
                                                                         {"news.png", "newsS.png"},
                                                                         {"message.png", "messageS.png"},
                                                                         {"communication.png", "communicationS.png"},
                                                                         {"school.png", "schoolS.png"}}};

std::string fill(std::string format, const std::string& value) {
    const auto at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

const std::vector<std::string>& MainTabbarViewController::tabTitles() {
    static const std::vector<std::string> t(kTabTitles.begin(), kTabTitles.end());
    return t;
}

// The lookups use at(), so an index outside 0 to 4 throws std::out_of_range; a negative one turns
// into a huge unsigned value and throws too.
std::shared_ptr<ui::TabBarItem> MainTabbarViewController::tabItem(int index) {
    const auto at = static_cast<std::size_t>(index);
    const auto& [image, selected] = kTabImages.at(at);
    auto item = std::make_shared<ui::TabBarItem>(kTabTitles.at(at), ui::Image::named(image), index);
    item->setSelectedImage(ui::Image::named(selected));
    item->setFinishedSelectedImageWithFinishedUnselectedImage(item->selectedImage(), item->image());
    return item;
}

// In tab order: tabBarDidSelectItem uses the tab's index to pick the key, so moving an entry would
// count clicks under another tab's key.
const std::vector<std::string>& MainTabbarViewController::tabClickKeys() {
    static const std::vector<std::string> k{"s_school_schedule", "s_school_news", "s_school_notice", "s_interflow",
                                            "s_school_mycollege"};
    return k;
}

// An index outside 0 to 4 is ignored. The slot is read when the tabs are set up, so a factory set
// after that does not change tabs already built.
void MainTabbarViewController::setTabRootFactory(int index, RootFactory factory) {
    if (index >= 0 && index < 5) rootFactories()[static_cast<std::size_t>(index)] = std::move(factory);
}

void MainTabbarViewController::registerScene() {
    // The five stacks, each on its tab's root.
    const auto setUp = [](MainTabbarViewController& tabs) {
        std::vector<ui::ViewControllerPtr> stacks;
        bool standIns = false;
        for (int i = 0; i < 5; ++i) {
            const auto& factory = rootFactories()[static_cast<std::size_t>(i)];
            ui::ViewControllerPtr root = factory ? factory() : nullptr;
            if (!root) {
                root = std::make_shared<BaseViewController>();
                root->setTabBarItem(tabItem(i));
                standIns = true;
            }
            auto nav = std::make_shared<ui::NavigationController>(root);
            // The tab bar controller holds the stack, not the root, so the root's item has to be
            // passed up to it.
            nav->setTabBarItem(root->tabBarItem());
            stacks.push_back(nav);
        }
        tabs.setViewControllers(std::move(stacks));
        // Every tab root tints the bar so; the stand-ins do it for the roots not yet there.
        if (standIns) tabs.tabBar()->setTintColor(pelxThemeGreenColor());
    };
    scenes::add<MainTabbarViewController>(scenes::kMainTabbarVC, "", scenes::TabBar::OpenerDecides, setUp);
}

std::string MainTabbarViewController::storePageURL() {
    return kStoreAddress.text() + "/us/app/id" + std::to_string(kStoreProductId.integer());
}

MainTabbarViewController::MainTabbarViewController() = default;

// Also arms shouldLoad_, which lets the next viewDidAppear run the start-up checks.
void MainTabbarViewController::awakeFromNib() {
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();
    m_dbSingleton = DBManager::sharedInstance();
    shouldLoad_ = true;
}

void MainTabbarViewController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    // Covers a controller for which awakeFromNib has not run. It has to come before the reminder,
    // which reads the login name through serviceHelper.
    if (!serviceHelper) awakeFromNib();
    scheduleDailyReminder();
    startLocationFix();
}

void MainTabbarViewController::scheduleDailyReminder() {
    auto& app = ui::Application::sharedApplication();
    auto* settings = SettingHelper::sharedInstance();
    // A notification that is already scheduled, whichever it is, stops a new one, so loading the
    // view again does not pile up daily reminders.
    if (!app.scheduledLocalNotifications().empty() || !settings->sec()) return;
    app.scheduleLocalNotification(dailyReminder(serviceHelper->loginusername()));
}

ui::LocalNotification MainTabbarViewController::dailyReminder(const std::optional<std::string>& displayName) {
    ui::LocalNotification reminder;
    // The setting holds just hours and minutes; the daily repeat below is what makes it a time of
    // day rather than a single date.
    reminder.fireDate = fnd::DateFormatter("HH:mm").parse(SettingHelper::sharedInstance()->secTime().value_or(""));
    reminder.timeZone = fnd::Clock::current().timeZone();
    reminder.repeatInterval = ui::CalendarUnit::Day;
    reminder.soundName = ui::kLocalNotificationDefaultSoundName;
    reminder.alertBody = fill(kReminderFormat, displayName.value_or("(null)"));
    return reminder;
}

void MainTabbarViewController::startLocationFix() {
    // Both are members because their answers arrive after this method has returned.
    locationManager_ = std::make_unique<device::LocationManager>();
    geocoder_ = std::make_unique<device::Geocoder>();
    locationManager_->setUpdateHandler(screenkit::bound(
        *this,
        [](MainTabbarViewController& s, const device::Location& location, const std::optional<device::Location>&) {
            // One fix is enough for the city, so updates stop before the lookup starts.
            s.locationManager_->stopUpdatingLocation();
            s.geocoder_->reverseGeocodeLocation(
                location, [](const std::vector<device::Placemark>& marks, const std::optional<std::string>& error) {
                    if (error) {
                        fnd::Log::line("failed with error: " + fnd::shownInLog(*error, 256));
                        return;
                    }
                    if (marks.empty()) return;
                    const auto state = marks.front().addressDictionary.find("State");
                    // Written out at once, on a worker.
                    fnd::UserDefaults::standard().set(
                        kCurrentCityKey, state != marks.front().addressDictionary.end() ? state->second : fnd::Value());
                });
        }));
    // Just a denied permission is shown to the user; other failures pass silently. Both handlers
    // are set before updates start, so no early answer is missed.
    locationManager_->setFailureHandler([](const device::LocationError& error) {
        if (error.code == device::LocationError::Code::Denied)
            std::make_shared<ui::AlertView>("", kLocationOff, nullptr, kOkButton)->show();
    });
    locationManager_->startUpdatingLocation();
}

void MainTabbarViewController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Runs at every appearance, so the former tokens are dropped first; otherwise the list would
    // grow and a message could be handled more than once.
    observers_.clear();
    for (const char* name :
         {notification::kReceiveGroupMsg, notification::kReceiveHeadlineMsg, notification::kReceiveSchoolNotify})
        observers_.push_back(center.addObserver(
            name,
            screenkit::bound(*this, [](MainTabbarViewController& s, const fnd::Notification& n) { s.reserviceMsg(n); }),
            fnd::Delivery::MainQueue));
    for (const char* name : kConnectionNotifications)
        observers_.push_back(center.addObserver(
            name, [](const fnd::Notification&) {}, fnd::Delivery::MainQueue));
    // Kept apart from observers_ because viewDidDisappear ends it. Messages can thus still set
    // badges while the tabs are covered, but an evaluation jump is not followed then.
    evaluationObserver_ = center.addObserver(
        notification::kEvaluationJump,
        screenkit::bound(*this, [](MainTabbarViewController& s, const fnd::Notification&) { s.selectedTabbarIndex(); }),
        fnd::Delivery::MainQueue);
}

void MainTabbarViewController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    if (!shouldLoad_) return;
    // Cleared before connecting, so a failed connection is not tried again at the next appearance.
    shouldLoad_ = false;
    auto app = AppDelegate::sharedAppDelegate();
    if (!app || !app->connect()) return;  // the chat session reported why; nothing more this time
    checkUpdate();
}

void MainTabbarViewController::viewDidDisappear(bool animated) {
    ui::TabBarController::viewDidDisappear(animated);
    evaluationObserver_.reset();
}

void MainTabbarViewController::tabBarDidSelectItem(ui::TabBar& bar, ui::TabBarItem& item) {
    const int index = bar.indexOfItem(&item);
    if (index < 0) return;
    if (index < static_cast<int>(tabClickKeys().size()))
        m_dbSingleton->saveClickNumByKey(tabClickKeys()[static_cast<std::size_t>(index)]);
    // These are the two tabs that reserviceMsg can badge; opening one marks its messages as seen.
    if (index == 2 || index == 3) item.setBadgeValue(std::nullopt);
    currentSelectedItemIndex_ = static_cast<unsigned long>(index);
}

void MainTabbarViewController::badgeTab(int index) {
    // The open tab gets no badge: a group message that arrives while tab 3 is open changes
    // nothing, but with tab 0 open it marks tab 3.
    if (currentSelectedItemIndex_ == static_cast<unsigned long>(index)) return;
    const auto& items = tabBar()->items();
    if (index < static_cast<int>(items.size()))
        items[static_cast<std::size_t>(index)]->setBadgeValue(std::string(kBadgeNew));
}

void MainTabbarViewController::reserviceMsg(const fnd::Notification& note) {
    if (note.name == notification::kReceiveSchoolNotify) badgeTab(2);
    else if (note.name == notification::kReceiveGroupMsg || note.name == notification::kReceiveHeadlineMsg) badgeTab(3);
}

void MainTabbarViewController::selectedTabbarIndex() {
    // Set here directly, not left to tabBarDidSelectItem, so badgeTab takes tab 4 as the open one
    // from this point on.
    currentSelectedItemIndex_ = 4;
    setSelectedIndex(4);
    // The push is announced after a delay rather than at once, which leaves time for tab 4 to come
    // up and for its observers to register.
    evaluationTimer_ = screenkit::afterDelay(*this, kEvaluationPushDelay,
                                             [](MainTabbarViewController& s) { s.btypess(); });
}

void MainTabbarViewController::btypess() {
    fnd::NotificationCenter::defaultCenter().post(notification::kEvaluationPush);
}

void MainTabbarViewController::checkUpdate() {
    const auto offer = serviceHelper->main().versionUpdateNew();
    // An optional inside an optional: the alert needs both filled. If either is empty, the method
    // goes straight on to the click record.
    if (offer && *offer) {
        const NewVersion& newer = **offer;
        const std::string title = screenkit::schoolText(fill(kNewVersionTitle, newer.version));
        const std::string message = screenkit::schoolText(newer.message);
        if (newer.forced) {
            auto alert = std::make_shared<ui::AlertView>(title, message, this, kOkButton);
            alert->setTag(kForcedUpdateTag);
            alert->show();
            return;  // the student must update: no upload
        }
        auto alert = std::make_shared<ui::AlertView>(title, message, this, kSkipButton,
                                                     std::vector<std::string>{kUpgradeButton});
        // The tag is how alertViewClickedButtonAtIndex tells the two alerts apart, so it is set
        // before the alert is shown. The upload check below does not wait for the user's answer.
        alert->setTag(kOptionalUpdateTag);
        alert->show();
    }
    checkClickRecord();
}

void MainTabbarViewController::checkClickRecord() {
    const fnd::DateFormatter format(kTimeFormat);
    // The current time is written and read back with the pattern used for the stored time, so both
    // sides of the subtraction below are in whole seconds.
    const auto now = format.parse(DateFormate::GetCurrentTime(kTimeFormat));
    const DBRows rows = m_dbSingleton->selectFromTable(StoreSchema::kClickOne);
    if (rows.empty() || !now) return;
    const auto it = rows.front().find(StoreSchema::kClickTimeColumn);
    // Null when the first row has no time column or the column holds no text. That differs from an
    // empty text, which clears the table without an upload.
    const std::string* time = it != rows.front().end() ? it->second.text() : nullptr;
    if (time && time->empty()) {
        m_dbSingleton->ClearClickTable();
        return;
    }
    // A start that cannot be read has no age; it is uploaded rather than kept forever.
    const auto start = time ? format.parse(*time) : std::nullopt;
    // A record exactly kClickUploadAge seconds old still waits; it goes up once it is older.
    if (start && fnd::secondsSince1970(*now) - fnd::secondsSince1970(*start) <= kClickUploadAge) return;
    DBRow sent;
    // The call reports through `sent` what it uploaded, and that is what gets cleared. After a
    // failed upload the table stays as it is, to be tried by a later check.
    if (serviceHelper->main().submitClickRecord(&sent)) m_dbSingleton->ClearUploadedClicks(sent);
}

void MainTabbarViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    auto& app = ui::Application::sharedApplication();
    if (alert.tag() == kForcedUpdateTag) {
        app.openURL(storePageURL());
        // Comes after openURL, since nothing runs once the process has ended. The button index is
        // not looked at: whatever closes a forced alert leads here.
        app.exitProcess(0);
    } else if (alert.tag() == kOptionalUpdateTag && buttonIndex == 1) {
        app.openURL(storePageURL());
    }
}
