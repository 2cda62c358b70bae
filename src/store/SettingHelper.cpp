#include "store/SettingHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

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
    const std::string path = fixedPath_ ? *fixedPath_ : fnd::Paths::inDocuments(kFileName);
    if (!fileExists(path)) fnd::writePropertyList(path, fnd::Value(defaults()), nullptr, kFileMode);
    return path;
}

fnd::ValueMap SettingHelper::load(const std::string& path) {
    std::string error;
    if (auto value = fnd::readPropertyList(path, &error); value && value->isMap()) return *value->map();
    // A damaged file reads as the defaults rather than as "everything off".
    fnd::Log::line("SettingHelper: unreadable " + (error.empty() ? path + ": no dictionary" : error));
    return defaults();
}

bool SettingHelper::readBool(const char* key) {
    std::lock_guard lock(mutex_);
    const fnd::ValueMap settings = load(getSettingFilePath());
    auto it = settings.find(key);
    if (it == settings.end() || !(it->second.isBoolean() || it->second.isNumber())) return false;
    return it->second.boolean().value_or(false);
}

void SettingHelper::store(const char* key, fnd::Value value) {
    std::lock_guard lock(mutex_);
    const std::string path = getSettingFilePath();
    fnd::ValueMap settings = load(path);
    if (value.isAbsent()) {
        settings.erase(key);
    } else {
        settings.insert_or_assign(key, std::move(value));
    }
    std::string error;
    if (!fnd::writePropertyList(path, fnd::Value(std::move(settings)), &error, kFileMode))
        fnd::Log::line("SettingHelper: cannot write " + path + ": " + error);
}

bool SettingHelper::sound() { return readBool(kSoundKey); }
void SettingHelper::setSound(bool on) { store(kSoundKey, fnd::Value(on)); }
bool SettingHelper::loadImage() { return readBool(kImageKey); }
void SettingHelper::setLoadImage(bool on) { store(kImageKey, fnd::Value(on)); }
bool SettingHelper::sec() { return readBool(kSecKey); }
void SettingHelper::setLoadSec(bool on) { store(kSecKey, fnd::Value(on)); }

std::optional<std::string> SettingHelper::secTime() {
    std::lock_guard lock(mutex_);
    const fnd::ValueMap settings = load(getSettingFilePath());
    auto it = settings.find(kSecTimeKey);
    if (it == settings.end() || !it->second.isText()) return std::nullopt;
    return *it->second.text();
}

void SettingHelper::setSecTime(const std::optional<std::string>& time) {
    store(kSecTimeKey, time ? fnd::Value(*time) : fnd::Value());
}

void SettingHelper::resetDefault() {
    std::lock_guard lock(mutex_);
    ::unlink(getSettingFilePath().c_str());
}
