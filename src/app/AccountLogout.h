#pragma once
// Leaving the account from the settings screen. Without network the logout is refused
// (the chat server would never hear of it); once the student has confirmed, every trace
// of the account goes, in a fixed order: local reminders, the chat logout message, the
// settings file, the saved session, the user id, the cached tables (not the click
// records), the image disk cache, the chat stream and the chat's student, and last the
// tab container's view.
// Cancelling the profile completion leaves the same way, but keeps the reminders and the
// settings file.
#include <functional>

class AccountLogout {
public:
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kOfflineMessage = "无法连接服务器，注销失败，请联网后重试！";
    static constexpr const char* kOkButton = "确定";
    static constexpr long kOfflineAlertTag = 800;

    // True when the logout may go on. Offline: shows the refusal (tag 800) and changes
    // nothing.
    static bool mayLogOut(bool isNetConnected);
    // Runs every step at once, waiting for no answer; removeTabContainerView uncovers the
    // login screen.
    static void run(const std::function<void()>& removeTabContainerView);
    // The profile completion's cancel: the chat logout message, the session, the user id,
    // the cached tables, the image disk cache, the chat stream and student; then removeView.
    static void runFromProfileCompletion(const std::function<void()>& removeView);

private:
    static void forgetAccount(bool settingsFileToo);
};
