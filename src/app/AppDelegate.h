#pragma once
// The application object's delegate: the launch (bar looks, map facility, network watch,
// window, push registration, badge, push-off warning, crash hook), the network flag that
// every screen reads before a service call, the term calendar the timetable fills, and the
// chat session it owns and forwards connect and teardown to.
#include <memory>
#include <optional>
#include <string>

#include "facade/ChatSessionLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/map/MapManager.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

class AppDelegate : public ui::ApplicationDelegate, public ui::AlertViewDelegate {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kFirstNotiResignKey = "FirstNotiResign";
    static constexpr const char* kPushOffTitle = "提醒";
    static constexpr const char* kPushOffMessage =
        "您的推送未打开,会收不到学校的通知消息,如果需要,请前往'设置->通知中心'打开推送!";
    static constexpr const char* kOkButton = "确定";
    static constexpr const char* kMapStartFailed = "manager start failed!";
    static constexpr unsigned kAllNotificationTypes = ui::NotificationTypeBadge | ui::NotificationTypeSound |
                                                      ui::NotificationTypeAlert;

    AppDelegate();
    ~AppDelegate() override;

    // The application's delegate, when it is an AppDelegate.
    static std::shared_ptr<AppDelegate> sharedAppDelegate();

    // Application life cycle.
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value& options) override;
    void applicationDidRegisterUserNotificationSettings(ui::Application&, unsigned types) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                     const std::vector<std::uint8_t>& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&, const ui::Error&) override;
    void applicationDidReceiveRemoteNotification(ui::Application&, const fnd::Value&) override;
    void applicationDidReceiveLocalNotification(ui::Application&, const ui::LocalNotification&) override {}
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillEnterForeground(ui::Application&) override;

    void customizeApperance();
    void startNotificationNetwork();
    void reachabilityChanged(const fnd::Notification& note);
    void updateInterfaceWithReachability(const std::shared_ptr<net::NetworkReachability>& reachability);

    // The chat half: the session this delegate owns (see messaging). Without one nothing
    // can be started. connect hands it the logged-in student first.
    bool connect();
    void teardownStream();
    bool isXmppConnected() const;
    void setChatSession(std::shared_ptr<ChatSessionLink> session);

    bool isNetConnected() const { return isNetConnected_; }
    void setIsNetConnected(bool c) { isNetConnected_ = c; }
    const Text& XUENIAN() const { return xuenian_; }
    void setXUENIAN(Text t) { xuenian_ = std::move(t); }
    const Text& WEEK() const { return week_; }
    void setWEEK(Text t) { week_ = std::move(t); }
    const Text& TERMSTART() const { return termStart_; }
    void setTERMSTART(Text t) { termStart_ = std::move(t); }
    const Text& COUNT() const { return count_; }
    void setCOUNT(Text t) { count_ = std::move(t); }
    const std::shared_ptr<net::NetworkReachability>& reachability() const { return reachability_; }
    void setReachability(std::shared_ptr<net::NetworkReachability> r) { reachability_ = std::move(r); }
    const mapkit::MapManager& mapManager() const { return mapManager_; }

    // "yyyy-MM-dd HH:mm:ss" to the number its digits form; 0 for none or the empty text.
    static double convertTime(const Text& time);
    void alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) override;

private:
    static void removeStaleTemporaryFiles();
    void registerForRemoteNotifications(ui::Application& app);
    static double systemVersionNumber();

    std::shared_ptr<net::NetworkReachability> reachability_;
    fnd::ObserverToken reachabilityObserver_;
    bool isNetConnected_ = false;
    Text xuenian_, week_, termStart_, count_;
    mapkit::MapManager mapManager_;
    std::shared_ptr<ChatSessionLink> chat_;
    bool pushRetried_ = false;  // a failed registration is asked again once per launch
};
