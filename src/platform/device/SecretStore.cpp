/*
 * Keeps named texts in one property list. Every change reads the whole list, alters the map in
 * memory and hands the whole map to the files' writer, with the store's mutex held from the read
 * to the hand-over. Reading a secret goes through the same full read, so nothing is cached between
 * calls.
 */
#include "platform/device/SecretStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace device {

namespace {

constexpr unsigned kFileMode = 0600;
constexpr unsigned kFolderMode = 0700;

// An absent file is the normal state before the first secret and passes silently; one that cannot
// be read, or holds something other than a dictionary, is logged. Both come out as an empty map.
fnd::ValueMap readAll(const std::string& path) {
    std::string error;
    bool absent = false;
    auto value = fnd::readPropertyListAsWritten(path, &error, &absent);
    if (absent) return {};
    if (!value || !value->isMap()) {
        fnd::Log::line("SecretStore: unreadable file " + (value ? path + ": no dictionary" : error));
        return {};
    }
    return *value->map();
}

bool writeAll(const std::string& path, const fnd::ValueMap& secrets, SecretStore::Write when) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The folder comes first, and its failure is the one error that a later write can still report
    // to the caller.
    if (!folder.empty() && !fnd::Paths::makeDirectories(folder, kFolderMode)) return false;
    if (when == SecretStore::Write::Later) {
        fnd::writePropertyListLater(path, fnd::Value(secrets), kFileMode, "SecretStore: ");
        return true;
    }
    // At once: on the disk before the call returns, after the changes asked for before it; a
    // disk that does not answer holds this a few seconds at most, the write landing later.
    fnd::writePropertyListLater(path, fnd::Value(secrets), kFileMode, "SecretStore: ");
    if (!fnd::FilesWrittenLater::shared().synchronizeOrSay(fnd::FilesWrittenLater::kWaitSeconds, "SecretStore"))
        return false;
    // A write that failed said why in its line and left the old file: read back, it tells.
    const auto written = fnd::readPropertyList(path);
    return written && *written == fnd::Value(secrets);
}

}  // namespace

SecretStore& SecretStore::shared() {
    static SecretStore store{std::string()};
    return store;
}

SecretStore::SecretStore(std::string path) : path_(std::move(path)) {}

// Takes no lock, so the methods below can call it while they hold the mutex.
std::string SecretStore::path() const {
    return path_.empty() ? fnd::Paths::inDocuments("Library/secrets.plist") : path_;
}

std::optional<std::string> SecretStore::secret(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const fnd::ValueMap all = readAll(path());
    auto it = all.find(name);
    // An entry that is not text counts as no secret.
    if (it == all.end() || !it->second.isText()) return std::nullopt;
    return *it->second.text();
}

bool SecretStore::setSecret(const std::string& name, const std::string& value, Write when) {
    // Held over both the read and the write: two threads setting different names would otherwise
    // start from the same map, and the second would drop the first one's entry.
    std::lock_guard lock(mutex_);
    fnd::ValueMap all = readAll(path());
    all[name] = value;
    return writeAll(path(), all, when);
}

bool SecretStore::removeSecret(const std::string& name) {
    std::lock_guard lock(mutex_);
    fnd::ValueMap all = readAll(path());
    // Nothing changed, so nothing is written.
    if (all.erase(name) == 0) return true;
    // With the last secret gone the file goes too, rather than staying as an empty dictionary; a
    // later read takes its absence as no secrets.
    if (all.empty()) {
        fnd::FilesWrittenLater::shared().remove(path(), "SecretStore: ");
        return true;
    }
    return writeAll(path(), all, Write::Later);
}

}  // namespace device
