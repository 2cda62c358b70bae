/*
 * Keeps one dictionary of settings in memory and answers each read from it, going to the disk only
 * when the path changes. Readers and writers alike take the mutex and then go through settings(),
 * which finds the current path, loads or makes the dictionary and leaves its path in heldPath_. A
 * change is made in memory first, and the whole dictionary is then queued for writing.
 */
#include "store/SettingHelper.h"

#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

SettingHelper* SettingHelper::sharedInstance() {
    static SettingHelper* helper = new SettingHelper();  // thread-safe static init
    return helper;
}

fnd::ValueMap SettingHelper::defaults() {
    return fnd::ValueMap{
        {kSoundKey, fnd::Value(true)},
        {kImageKey, fnd::Value(true)},
        {kSecKey, fnd::Value(false)},
        {kSecTimeKey, fnd::Value(kDefaultSecTime)},
    };
}

std::string SettingHelper::getSettingFilePath() {
    std::lock_guard lock(mutex_);
    (void)settings();
    return heldPath_;
}

// The reference returned points into held_, so callers must keep the mutex for as long as they use
// it.
fnd::ValueMap& SettingHelper::settings() {
    const std::string path = fixedPath_ ? *fixedPath_ : fnd::Paths::inDocuments(kFileName);
    // The path is worked out on each call, so a changed documents folder drops the old dictionary
    // and loads the new folder's. After resetDefault() the path is unchanged, so load() is skipped
    // and the defaults are made below.
    if (path != heldPath_) {
        heldPath_ = path;
        held_ = load(path);
    }
    if (!held_) {
        held_ = defaults();
        fnd::writePropertyListLater(path, fnd::Value(*held_), kFileMode, "SettingHelper: cannot write ");
    }
    return *held_;
}

// An absent file gives nullopt, which makes settings() write the defaults out; an unreadable one
// gives the defaults in memory only, so the file stays as it is until the next store().
std::optional<fnd::ValueMap> SettingHelper::load(const std::string& path) {
    std::string error;
    bool absent = false;
    if (auto value = fnd::readPropertyListAsWritten(path, &error, &absent); value && value->isMap())
        return *value->map();
    if (absent) return std::nullopt;
    // A damaged file reads as the defaults rather than as "everything off".
    fnd::Log::line("SettingHelper: unreadable " + (error.empty() ? path + ": no dictionary" : error));
    return defaults();
}

bool SettingHelper::readBool(const char* key) {
    std::lock_guard lock(mutex_);
    const fnd::ValueMap& held = settings();
    auto it = held.find(key);
    // A missing key or a value of another kind reads as false, even for a key whose default is
    // true.
    if (it == held.end() || !(it->second.isBoolean() || it->second.isNumber())) return false;
    return it->second.boolean().value_or(false);
}

void SettingHelper::store(const char* key, fnd::Value value) {
    std::lock_guard lock(mutex_);
    fnd::ValueMap& held = settings();
    if (value.isAbsent()) {
        held.erase(key);
    } else {
        held.insert_or_assign(key, std::move(value));
    }
    // heldPath_ is current here because settings() has just run under the same lock.
    fnd::writePropertyListLater(heldPath_, fnd::Value(held), kFileMode, "SettingHelper: cannot write ");
}

bool SettingHelper::sound() { return readBool(kSoundKey); }
void SettingHelper::setSound(bool on) { store(kSoundKey, fnd::Value(on)); }
bool SettingHelper::loadImage() { return readBool(kImageKey); }
void SettingHelper::setLoadImage(bool on) { store(kImageKey, fnd::Value(on)); }
bool SettingHelper::sec() { return readBool(kSecKey); }
void SettingHelper::setLoadSec(bool on) { store(kSecKey, fnd::Value(on)); }

std::optional<std::string> SettingHelper::secTime() {
    std::lock_guard lock(mutex_);
    const fnd::ValueMap& held = settings();
    auto it = held.find(kSecTimeKey);
    if (it == held.end() || !it->second.isText()) return std::nullopt;
    return *it->second.text();
}

void SettingHelper::setSecTime(const std::optional<std::string>& time) {
    store(kSecTimeKey, time ? fnd::Value(*time) : fnd::Value());
}

void SettingHelper::resetDefault() {
    std::lock_guard lock(mutex_);
    (void)settings();
    // The settings() call above is needed first: without it heldPath_ could be empty or name a
    // previous folder's file.
    fnd::FilesWrittenLater::shared().remove(heldPath_, "SettingHelper: ");
    held_.reset();
}
