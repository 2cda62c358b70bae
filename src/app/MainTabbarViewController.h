#pragma once
// The five-tab container a logged-in student works in: records a click per selected tab,
// badges the notices and messaging tabs, jumps to the services tab on request, schedules
// the daily reminder, takes one location fix, and on its first appearance connects the
// chat session, checks the version and uploads the day's click record.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Notifications.h"
#include "platform/device/Location.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "store/DBManager.h"

class PELXWebServiceHelper;

class MainTabbarViewController : public ui::TabBarController, public ui::AlertViewDelegate {
public:
    static constexpr const char* kBadgeNew = "new";
    static constexpr const char* kReminderFormat = "%@,您好,栖木学苑栗栗提醒您:看看今明两天的安排和通知哟";
    static constexpr const char* kNewVersionTitle = "发现新版本 V%@";
    static constexpr const char* kOkButton = "确定";
    static constexpr const char* kSkipButton = "跳过";
    static constexpr const char* kUpgradeButton = "升级";
    static constexpr const char* kLocationOff = "定位未开启";
    static constexpr const char* kCurrentCityKey = "currentCity";
    static constexpr long kForcedUpdateTag = 111;
    static constexpr long kOptionalUpdateTag = 222;
    static constexpr double kEvaluationPushDelay = 0.5;
    static constexpr double kClickUploadAge = 86400;
    // The messaging session's connection notifications; observed, nothing done.
    static constexpr const char* kConnectionNotifications[] = {
        notification::kXMPPConnecting, notification::kXMPPConnected, notification::kXMPPDisconnecting,
        notification::kXMPPMessageReceived, notification::kXMPPMessageReceiving};

    // Tab titles and the click key recorded when the user selects each tab.
    static constexpr std::array<const char*, 5> kTabTitles{"日程安排", "校园新闻", "信息中心", "学习交流", "我的大学"};
    static const std::vector<std::string>& tabTitles();
    static const std::vector<std::string>& tabClickKeys();
    // The item of tab `index` as its root shows it (and the stand-in before the root is
    // there): its title, its picture and the picture when selected, both drawn in their own
    // colours (not tinted).
    static std::shared_ptr<ui::TabBarItem> tabItem(int index);

    // The roots of the five stacks: each tab's own screen once registered, else a plain
    // base screen.
    using RootFactory = std::function<ui::ViewControllerPtr()>;
    static void setTabRootFactory(int index, RootFactory factory);
    // Registers "MainTabbarVC" in the main storyboard.
    static void registerScene();
    // The product's page in the app store.
    static std::string storePageURL();
    // The daily reminder at the settings' time, greeting the student by display name (the
    // settings screen schedules the same one).
    static ui::LocalNotification dailyReminder(const std::optional<std::string>& displayName);

    MainTabbarViewController();

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void tabBarDidSelectItem(ui::TabBar& bar, ui::TabBarItem& item) override;

    void reserviceMsg(const fnd::Notification& note);
    void selectedTabbarIndex();
    void btypess();
    void checkUpdate();
    void checkClickRecord();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    unsigned long currentSelectedItemIndex() const { return currentSelectedItemIndex_; }
    bool shouldLoad() const { return shouldLoad_; }
    const device::LocationManager* locationManager() const { return locationManager_.get(); }

private:
    void scheduleDailyReminder();
    void startLocationFix();
    void badgeTab(int index);

    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<DBManager> m_dbSingleton;
    unsigned long currentSelectedItemIndex_ = 0;
    bool shouldLoad_ = true;
    std::unique_ptr<device::LocationManager> locationManager_;
    std::unique_ptr<device::Geocoder> geocoder_;
    std::vector<fnd::ObserverToken> observers_;
    fnd::ObserverToken evaluationObserver_;
    fnd::TimerToken evaluationTimer_;
};
