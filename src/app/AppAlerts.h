#pragma once
// The facade's alert, shown through the presenter installed here (the chat reconnect
// question), and the sliding no-network banner that many screens share.
#include "platform/ui/View.h"

class AppAlerts {
public:
    static constexpr const char* kOkButton = "确定";
    static constexpr const char* kReminderTitle = "温馨提示";
    static constexpr const char* kReconnectMessage = "与服务器断开连接，是否重新连接？";
    static constexpr const char* kCancelButton = "取消";
    static constexpr const char* kReconnectButton = "重连";
    static constexpr const char* kNoNetworkBannerTitle = "网络不可用，请检查网络设置！";
    static constexpr long kReconnectAlertTag = 100;
    static constexpr long kNoNetworkBannerTag = 1823;
    static constexpr double kReconnectDelay = 0.3;

    // Makes these the facade's alerts (once per process; later calls change nothing).
    static void install();

    // The sliding no-network banner at the top of the view.
    static void showNetDisconnetAlertInView(const ui::ViewPtr& view);
    // The banner's tap: moves it above the view's edge at once.
    static void closeAlertView(ui::View& banner);
};
