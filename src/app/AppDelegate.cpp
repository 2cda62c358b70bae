/*
 * Brings the app up, then passes system events on to the chat session and the screens. The launch
 * clears leftover temporary files and sets the shared bar looks, takes a first network reading,
 * and only then shows the window and asks for push. Later readings update one flag, post a
 * notification and wake a chat that waits for the network. The chat session is held here and given
 * to the facade as the same pointer; it closes in the background and connects again on return when
 * the facade has a umcid.
 */
#include "app/AppDelegate.h"

#include <cctype>
#include <cstdlib>

#include "app/AppAlerts.h"
#include "app/KTFUncaughtExceptionHandler.h"
#include "common/Global.h"
#include "common/Notifications.h"
#include "common/TextAdditions.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"

namespace {

const fnd::SettingKey kMapKey{"map.key", std::string(), "the map facility's deployment key"};

}  // namespace

// The facade's alerts are the app's from the start.
AppDelegate::AppDelegate() { AppAlerts::install(); }

// The facade's link is cleared only while it still is this delegate's session; one that somebody
// else has set since stays.
AppDelegate::~AppDelegate() {
    if (chat_ && PELXWebServiceHelper::chatSessionLink() == chat_) PELXWebServiceHelper::setChatSessionLink({});
}

std::shared_ptr<AppDelegate> AppDelegate::sharedAppDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::sharedApplication().delegate());
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app, const fnd::Value& options) {
    removeStaleTemporaryFiles();
    customizeApperance();
    app.setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::None);
    app.setStatusBarStyle(ui::StatusBarStyleKind::Default);

    // A map facility that does not start is only logged; the launch goes on without it.
    if (!mapManager_.start(kMapKey.text())) fnd::Log::line(kMapStartFailed);

    // Takes its first reading before it returns, so isNetConnected_ is already right when the
    // window's screens appear.
    startNotificationNetwork();

    if (auto w = window()) w->makeKeyAndVisible();

    registerForRemoteNotifications(app);

    app.setApplicationIconBadgeNumber(0);
    if (options.isMap() && options.map()->count(ui::kApplicationLaunchOptionsRemoteNotificationKey)) {
        // The badge was set to 0 just above, so going through 1 makes the second 0 a real change.
        app.setApplicationIconBadgeNumber(1);
        app.setApplicationIconBadgeNumber(0);
    }

    // The key is written when a device token arrives. The warning therefore comes only where push
    // has worked before and is off now, not on a first launch.
    const bool resignedBefore = !fnd::UserDefaults::standard().object(kFirstNotiResignKey).isAbsent();
    const bool pushOff = systemVersionNumber() >= 8.0 ? !app.isRegisteredForRemoteNotifications()
                                                      : app.enabledRemoteNotificationTypes() == 0;
    if (resignedBefore && pushOff)
        std::make_shared<ui::AlertView>(kPushOffTitle, kPushOffMessage, nullptr, kOkButton)->show();

    KTFUncaughtExceptionHandler::setDefaultHandler();
    return true;
}

// The fnd:: in the call matters: without it the name would mean this method, which takes no
// folder.
void AppDelegate::removeStaleTemporaryFiles() {
    // Writes that a kill interrupted (before this version, one could hold the password), the
    // pictures' too. Nothing of ours writes these folders yet: the session, the store and the
    // pictures come later.
    for (const std::string& folder : {fnd::Paths::documents(), fnd::Paths::inDocuments("Library"),
                                      fnd::Paths::preferences(), net::ImageCache::shared().folder()})
        fnd::removeStaleTemporaryFiles(folder);
}

// From 8.0 on this is the first of two steps: the settings are registered here, and the token is
// asked for in applicationDidRegisterUserNotificationSettings. Otherwise one call does both.
void AppDelegate::registerForRemoteNotifications(ui::Application& app) {
    if (systemVersionNumber() >= 8.0 && app.supportsUserNotificationSettings())
        app.registerUserNotificationSettings(kAllNotificationTypes);
    else app.registerForRemoteNotificationTypes(kAllNotificationTypes);
}

double AppDelegate::systemVersionNumber() {
    // The leading decimal value: "8.1.2" reads as 8.1.
    const std::string v = Global::getOSVersion();
    // Stops at the second dot or the first other character, so "10.3.1" gives 10.3. Compared as a
    // number, 10.3 is above 8.0, where a comparison of texts would put it below. Text that starts
    // with a letter gives 0 and takes the path for old systems.
    std::size_t end = 0;
    bool dot = false;
    while (end < v.size() && (std::isdigit(static_cast<unsigned char>(v[end])) || (v[end] == '.' && !dot))) {
        if (v[end] == '.') dot = true;
        ++end;
    }
    return end ? std::strtod(v.substr(0, end).c_str(), nullptr) : 0.0;
}

void AppDelegate::applicationDidRegisterUserNotificationSettings(ui::Application& app, unsigned) {
    app.registerForRemoteNotifications();
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                              const std::vector<std::uint8_t>& token) {
    PELXWebServiceHelper::getSingletonInstance()->setDeviceToken(
        stringWithHexBytes(fnd::Bytes(token.begin(), token.end())));
    // Only the key's presence is read, at the next launch; the value stored has no meaning of its
    // own.
    fnd::UserDefaults::standard().set(kFirstNotiResignKey, fnd::Value(std::string(kFirstNotiResignKey)));
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application& app, const ui::Error&) {
    // One more request per launch; asking after every failure would never end when the
    // device cannot register at all.
    if (pushRetried_) return;
    // Set before the request, so that a failure reported from within the call already finds it and
    // does not ask again.
    pushRetried_ = true;
    app.registerForRemoteNotificationTypes(kAllNotificationTypes);
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application& app, const fnd::Value&) {
    app.setApplicationIconBadgeNumber(1);
    app.setApplicationIconBadgeNumber(0);
}

// The process may be suspended or end right after (the desktop's close): the chat's close
// does not await the server's answer.
void AppDelegate::applicationDidEnterBackground(ui::Application&) {
    if (chat_) chat_->teardownStreamQuickly();
}

void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
    app.setApplicationIconBadgeNumber(1);
    app.setApplicationIconBadgeNumber(0);
    // Reopens what the background closed, but only with a umcid. The result is dropped, since
    // nothing here depends on it.
    if (PELXWebServiceHelper::getSingletonInstance()->umcid()) (void)connect();
}

// Writes to the shared appearance objects, not to single bars, which is why the launch calls it
// before the window is shown.
void AppDelegate::customizeApperance() {
    using ui::BarMetrics;
    auto& toolbar = ui::Toolbar::appearance();
    toolbar.backgroundImages[{ui::BarPosition::Any, BarMetrics::Default}] = ui::Image::named("toolbar_bg.png");

    auto& search = ui::SearchBar::appearance();
    search.iconImages[{ui::SearchBarIcon::Search, ui::ControlStateNormal}] = ui::Image::named(
        "searchbar_icon_search.png");
    const auto searchBg = ui::Image::named("searchbar_bg.png")->stretchableImageWithLeftCapWidthTopCapHeight(10, 10);
    search.backgroundImage = searchBg;
    search.scopeBarBackgroundImage = searchBg;

    auto& segmented = ui::SegmentedControl::appearance();
    const ui::EdgeInsets caps{5, 5, 5, 5};
    const auto normal = ui::Image::named("segmented_bg.png")->resizableImageWithCapInsets(caps);
    const auto selected = ui::Image::named("segment_btn.png")->resizableImageWithCapInsets(caps);
    const auto divider = ui::Image::named("divider_normal");
    // Both bar heights get the same pictures. The divider is set only for two neighbours in the
    // normal state.
    for (BarMetrics m : {BarMetrics::Default, BarMetrics::LandscapePhone}) {
        segmented.backgroundImages[{ui::ControlStateNormal, m}] = normal;
        segmented.backgroundImages[{ui::ControlStateSelected, m}] = selected;
        segmented.dividerImages[{ui::ControlStateNormal, ui::ControlStateNormal, m}] = divider;
    }
    ui::TextAttributes titles;
    titles.textColor = ui::Color::white();
    titles.shadowColor = ui::Color::clear();
    titles.shadowOffset = ui::Size{0, 0};
    titles.font = ui::Font::named("HelveticaNeue-Bold", 13);
    segmented.titleTextAttributes[ui::ControlStateNormal] = titles;
    segmented.titleTextAttributes[ui::ControlStateSelected] = titles;
}

void AppDelegate::startNotificationNetwork() {
    // The observer is in place before the notifier starts, so no change is missed between the two.
    // It holds a bare this, so the registration must not outlive the delegate.
    reachabilityObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        net::kReachabilityChangedNotification, [this](const fnd::Notification& n) { reachabilityChanged(n); });
    reachability_ = net::NetworkReachability::reachabilityForInternetConnection();
    reachability_->startNotifier();
    updateInterfaceWithReachability(reachability_);
}

void AppDelegate::reachabilityChanged(const fnd::Notification& note) {
    // The pointer form of any_cast gives null for an object of another type, so such a
    // notification is ignored instead of throwing.
    if (auto r = std::any_cast<std::shared_ptr<net::NetworkReachability>>(&note.object))
        updateInterfaceWithReachability(*r);
}

void AppDelegate::updateInterfaceWithReachability(const std::shared_ptr<net::NetworkReachability>& reachability) {
    if (!reachability) return;
    const bool before = isNetConnected_;
    // Updated before the post, so that observers that ask for the flag get the new value. The post
    // goes out after every reading, even an unchanged one, while the chat is told only on the step
    // from false to true.
    isNetConnected_ = reachability->currentReachabilityStatus() != net::NetworkStatus::NotReachable;
    fnd::NotificationCenter::defaultCenter().post(notification::kXMPPStateChange);
    // A chat waiting to reconnect need not wait any longer.
    if (!before && isNetConnected_ && chat_) chat_->networkBecameReachable();
}

bool AppDelegate::connect() {
    if (!chat_) return false;
    // Each connect after a login (the tabs' first appearance, the foreground) hands the chat
    // the student as the session holds them now.
    chat_->setUser(PELXWebServiceHelper::getSingletonInstance()->chatUser());
    return chat_->connect();
}

void AppDelegate::teardownStream() {
    if (chat_) chat_->teardownStream();
}

bool AppDelegate::isXmppConnected() const { return chat_ && chat_->isXmppConnected(); }

// Replaces the session here and in the facade together; an empty pointer clears both.
void AppDelegate::setChatSession(std::shared_ptr<ChatSessionLink> session) {
    chat_ = std::move(session);
    PELXWebServiceHelper::setChatSessionLink(chat_);
}

// "2014-09-01 08:00:00" becomes 20140901080000, which a double holds exactly. Results of the same
// zero-padded format compare in time order, but their difference is not a number of seconds.
double AppDelegate::convertTime(const Text& time) {
    if (!time || time->empty()) return 0;
    std::string digits;
    for (char c : *time)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
}

// Any button posts the tab change. The push-off warning has no delegate and does not come here.
void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    fnd::NotificationCenter::defaultCenter().post(notification::kChangeTabIndex);
}
