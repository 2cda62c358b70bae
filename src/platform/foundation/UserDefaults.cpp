#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace fnd {

namespace {
constexpr const char* kDefaultsFile = "defaults.plist";

// Gives a damaged file a name of its own before a write replaces it: "<file>.damaged-" and
// when it was set aside, so a later damage never replaces an earlier copy and the newest
// shows last. A link, which refuses a name already taken.
bool keepAside(const std::string& path) {
    const std::string stamp = DateFormatter("yyyyMMdd-HHmmss", "en_US_POSIX").format(Clock::current().now());
    const std::string name = path + ".damaged-" + stamp;
    int failure = EEXIST;
    for (int n = 1; n <= 100 && failure == EEXIST; ++n) {
        const std::string kept = n == 1 ? name : name + "-" + std::to_string(n);
        if (::link(path.c_str(), kept.c_str()) == 0) {
            Log::line("user defaults: the damaged " + path + " is kept as " + kept);
            return true;
        }
        failure = errno;
        if (failure == ENOENT) return true;  // gone meanwhile: nothing to keep
    }
    Log::line("user defaults not saved: the damaged " + path + " could not be kept aside (" + std::strerror(failure) +
              ")");
    return false;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
    static auto* d = new UserDefaults;
    return *d;
}

void UserDefaults::ensureLoaded() const {
    if (loaded_) return;
    auto* self = const_cast<UserDefaults*>(this);
    self->path_ = Paths::preferences() + "/" + kDefaultsFile;
    self->values_.clear();
    self->damaged_ = false;
    std::string error;
    struct stat st {};
    // A change on its way to the file is what it holds (the folder's earlier use, reloaded).
    if (auto later = FilesWrittenLater::shared().pending(path_)) {
        const auto v = *later ? parsePropertyList((*later)->bytes(), &error) : std::nullopt;
        if (v && v->map()) self->values_ = *v->map();
    } else if (auto v = readPropertyList(path_, &error); v && v->map()) {
        self->values_ = *v->map();
    } else if (v || ::lstat(path_.c_str(), &st) == 0 || errno != ENOENT) {
        // Read as empty; the file stays as it is until a change is written. One that cannot
        // be opened is kept aside too: a later start that can read it finds it there.
        self->damaged_ = true;
        Log::line("user defaults: " + (v ? path_ + ": no dictionary" : error) +
                  "; read as empty, the damaged file kept aside at the first change");
    }
    self->loaded_ = true;
}

Value UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

std::string UserDefaults::string(const std::string& key) const { return object(key).textOr(); }

bool UserDefaults::boolean(const std::string& key) const {
    const Value v = object(key);
    if (auto t = v.text()) return *t == "YES" || *t == "yes" || *t == "true" || std::atoll(t->c_str()) != 0;
    return v.boolean().value_or(false);
}

double UserDefaults::real(const std::string& key) const {
    const Value v = object(key);
    if (auto t = v.text()) return std::atof(t->c_str());
    return v.real().value_or(v.boolean().value_or(false) ? 1.0 : 0.0);
}

void UserDefaults::set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto it = values_.find(key);
    const bool removed = value.isAbsent() || value.isNull();
    // The same value again (several screens setting one key as they load) writes nothing.
    if (!heldBack_ && (removed ? it == values_.end() : it != values_.end() && it->second == value)) return;
    if (removed) values_.erase(key);
    else values_[key] = std::move(value);
    queueWrite();
}

void UserDefaults::remove(const std::string& key) { set(key, Value()); }

void UserDefaults::queueWrite() {
    // The damaged file is still the one read: no write of it is queued before this one.
    if (damaged_) {
        heldBack_ = !keepAside(path_);
        if (heldBack_) return;
        damaged_ = false;
    }
    // The file's write waits for the disk (tens of milliseconds when it is busy), which a
    // tap's handling on the main thread must not.
    std::string why;
    if (auto bytes = toPropertyList(Value(values_), &why))
        FilesWrittenLater::shared().write(path_, std::move(*bytes), 0600, "user defaults not saved: ");
    else Log::line("user defaults not saved: " + path_ + ": not written: " + why);
}

bool UserDefaults::synchronize(double seconds) {
    {
        std::lock_guard lock(mutex_);
        if (heldBack_) queueWrite();
        if (heldBack_) return false;
    }
    return FilesWrittenLater::shared().synchronize(seconds);
}

void UserDefaults::reload() {
    // What was set is written where it belongs first; a disk that does not answer holds this
    // a few seconds at most, and the file is read as it will be once it has answered.
    (void)synchronize(FilesWrittenLater::kWaitSeconds);
    std::lock_guard lock(mutex_);
    loaded_ = false;
    heldBack_ = false;
    ensureLoaded();
}

}  // namespace fnd
