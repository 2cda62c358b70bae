#include "app/AccountLogout.h"

#include <memory>
#include <optional>

#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"

bool AccountLogout::mayLogOut(bool isNetConnected) {
    if (isNetConnected) return true;
    auto alert = std::make_shared<ui::AlertView>(kNoticeTitle, kOfflineMessage, nullptr, kOkButton);
    alert->setTag(kOfflineAlertTag);
    alert->show();
    return false;
}

void AccountLogout::run(const std::function<void()>& removeTabContainerView) {
    ui::Application::sharedApplication().cancelAllLocalNotifications();
    forgetAccount(true);
    if (removeTabContainerView) removeTabContainerView();
}

void AccountLogout::runFromProfileCompletion(const std::function<void()>& removeView) {
    forgetAccount(false);
    if (removeView) removeView();
}

void AccountLogout::forgetAccount(bool settingsFileToo) {
    auto facade = PELXWebServiceHelper::getSingletonInstance();
    auto chat = PELXWebServiceHelper::chatSessionLink();
    if (chat) chat->sendLogout();
    if (settingsFileToo) SettingHelper::sharedInstance()->resetDefault();
    facade->Logout();
    facade->setUmcid(std::nullopt);
    DBManager::sharedInstance()->deleteAllTable();
    net::ImageCache::shared().clearDisk();
    if (chat) {
        chat->teardownStream();
        chat->setUser(std::nullopt);
    }
}
