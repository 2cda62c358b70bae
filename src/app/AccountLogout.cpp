#include "app/AccountLogout.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/image/ImageCache.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"

namespace {

constexpr const char* kSettingsKey = "settings";
constexpr unsigned kMarkMode = 0600;

std::string markPath() { return fnd::Paths::inDocuments(AccountLogout::kMarkName); }

// Waits as long as the disk takes: nothing of a logout may be skipped.
void synchronizeFiles(const char* who) {
    auto& files = fnd::FilesWrittenLater::shared();
    if (files.synchronizeOrSay(fnd::FilesWrittenLater::kWaitSeconds, who)) return;
    files.synchronize();
}

// The logouts asked for and those whose removals are all on the disk.
struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t asked = 0, done = 0;
};
Progress& progress() {
    static auto* p = new Progress;  // the worker may outlive the statics
    return *p;
}

fnd::SerialQueue& worker() {
    static auto* queue = new fnd::SerialQueue("campus.logout", fnd::SerialQueue::Kind::Worker);
    return *queue;
}

// The store's rows (deleted securely, the pictures with them): only once the mark is on the
// disk, so that a start finishes what a kill cut short.
void emptyTheStore() {
    DBManager::sharedInstance()->deleteAllTable();
    net::ImageCache::shared().clearDisk();
}

// What waits for the disk: the files' removals, the rows where they could not go at once,
// the store's journal emptied of the texts; then the mark goes.
void finishOnTheDisk(bool rowsToo) {
    synchronizeFiles("Logout");
    if (rowsToo) emptyTheStore();
    const auto store = DBManager::sharedInstance();
    if (!store->journalEmptied(fnd::FilesWrittenLater::kWaitSeconds)) {
        fnd::Log::line("Logout: the store's journal waits for the disk");
        store->journalEmptied(fnd::kLongestDelaySeconds);
    }
    fnd::FilesWrittenLater::shared().remove(markPath(), "Logout: ");
    synchronizeFiles("Logout");
}

}  // namespace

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
    // The files' writer keeps the order asked for: the mark reaches the disk before any
    // removal, and the password goes first.
    auto& files = fnd::FilesWrittenLater::shared();
    (void)fnd::Paths::makeDirectories(fnd::Paths::inDocuments("Library"), 0700);
    fnd::writePropertyListLater(markPath(), fnd::Value(fnd::ValueMap{{kSettingsKey, fnd::Value(settingsFileToo)}}),
                                kMarkMode, "Logout: ");
    device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
    facade->Logout();  // the session's file; waits a few seconds at most for the disk
    if (settingsFileToo) SettingHelper::sharedInstance()->resetDefault();
    facade->setUmcid(std::nullopt);
    // Commits wait for no flush: the rows go at once where the mark is on the disk already,
    // otherwise on the worker once it is.
    const bool marked = !files.pending(markPath());
    if (marked) emptyTheStore();
    {
        std::lock_guard lock(progress().mutex);
        ++progress().asked;
    }
    worker().async([rowsToo = !marked] {
        finishOnTheDisk(rowsToo);
        {
            std::lock_guard lock(progress().mutex);
            ++progress().done;
        }
        progress().changed.notify_all();
    });
    if (chat) {
        chat->teardownStream();
        chat->setUser(std::nullopt);
    }
}

bool AccountLogout::waitUntilFinished(double seconds) {
    Progress& p = progress();
    std::unique_lock lock(p.mutex);
    const std::uint64_t asked = p.asked;
    return p.changed.wait_for(lock, fnd::toDuration(std::min(seconds, fnd::kLongestDelaySeconds)),
                              [&] { return p.done >= asked; });
}

bool AccountLogout::finishCutShort() {
    std::string error;
    bool absent = false;
    const std::optional<fnd::Value> mark = fnd::readPropertyListAsWritten(markPath(), &error, &absent);
    if (absent) return false;
    fnd::Log::line("Logout: the last logout was cut short; finishing it");
    // A mark damaged by a crash asks for the settings' removal too: the student chose to leave.
    const fnd::Value* settings = mark && mark->isMap() && mark->map()->count(kSettingsKey)
                                     ? &mark->map()->at(kSettingsKey)
                                     : nullptr;
    device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
    fnd::FilesWrittenLater::shared().remove(fnd::Paths::inDocuments(PELXWebServiceHelper::kSessionFileName),
                                            "Logout: ");
    if (!settings || !settings->isBoolean() || *settings->boolean()) SettingHelper::sharedInstance()->resetDefault();
    finishOnTheDisk(true);
    return true;
}
