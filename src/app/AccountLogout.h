#pragma once
// Leaving the account from the settings screen. Without network the logout is refused
// (the chat server would never hear of it); once the student has confirmed, every trace
// of the account goes, in a fixed order: local reminders, the chat logout message, the
// settings file, the saved session, the user id, the cached tables (not the click
// records), the image disk cache, the chat stream and the chat's student, and last the
// tab container's view.
// Cancelling the profile completion leaves the same way, but keeps the reminders and the
// settings file.
//
// A logout once asked is finished, whatever stops the process: a mark ("Library/logout.plist")
// is on the disk before anything of the student's is removed, and goes last. The password
// goes first, then the session and the settings files, then the store's rows, whose texts
// are left in none of its files. What waits for the disk runs on a worker: the login form
// shows at once, and the next login waits for it (waitUntilFinished). A start that finds
// the mark finishes the logout before anything else (finishCutShort).
#include <functional>

class AccountLogout {
public:
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kOfflineMessage = "无法连接服务器，注销失败，请联网后重试！";
    static constexpr const char* kOkButton = "确定";
    static constexpr long kOfflineAlertTag = 800;
    static constexpr const char* kMarkName = "Library/logout.plist";

    // True when the logout may go on. Offline: shows the refusal (tag 800) and changes
    // nothing.
    static bool mayLogOut(bool isNetConnected);
    // Runs every step, waiting for no answer and for no disk; removeTabContainerView
    // uncovers the login screen.
    static void run(const std::function<void()>& removeTabContainerView);
    // The profile completion's cancel: the chat logout message, the session, the user id,
    // the cached tables, the image disk cache, the chat stream and student; then removeView.
    static void runFromProfileCompletion(const std::function<void()>& removeView);

    // At the start, before anything reads the documents: a logout a kill or a crash cut
    // short is finished. Waits for the disk. True when there was one.
    static bool finishCutShort();
    // Whether the last logout's removals are all on the disk: true once they are, false
    // when `seconds` (real time) pass first.
    static bool waitUntilFinished(double seconds);

private:
    static void forgetAccount(bool settingsFileToo);
};
