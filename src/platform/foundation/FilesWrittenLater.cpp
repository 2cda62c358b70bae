#include "platform/foundation/FilesWrittenLater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace fnd {

FilesWrittenLater& FilesWrittenLater::shared() {
    // Never destroyed: the program's end synchronizes it before the exit handlers run.
    static auto* files = new FilesWrittenLater;
    return *files;
}

FilesWrittenLater::~FilesWrittenLater() = default;

void FilesWrittenLater::write(const std::string& path, std::string bytes, unsigned mode, std::string failureLine) {
    queue(path, std::move(bytes), mode, std::move(failureLine));
}

void FilesWrittenLater::remove(const std::string& path, std::string failureLine) {
    queue(path, std::nullopt, 0, std::move(failureLine));
}

void FilesWrittenLater::queue(const std::string& path, std::optional<std::string> bytes, unsigned mode,
                              std::string failureLine) {
    std::uint64_t change = 0;
    {
        std::lock_guard lock(mutex_);
        change = ++changes_;
        pending_[path] = Pending{std::move(bytes), change};
    }
    work_.async([this, path, change, mode, failureLine = std::move(failureLine)] {
        std::optional<std::string> bytes;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(path);
            // A later change of the same file is queued behind: it alone needs the disk.
            if (it == pending_.end() || it->second.change != change) return;
            bytes = it->second.bytes;
        }
        std::string error;
        if (bytes) {
            if (!writeFileAtomically(path, *bytes, mode, &error)) Log::line(failureLine + error);
        } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            Log::line(failureLine + path + ": cannot remove: " + std::strerror(errno));
        }
        std::lock_guard lock(mutex_);
        auto it = pending_.find(path);
        if (it != pending_.end() && it->second.change == change) pending_.erase(it);
    });
}

std::optional<std::optional<std::string>> FilesWrittenLater::pending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(path);
    if (it == pending_.end()) return std::nullopt;
    return it->second.bytes;
}

bool FilesWrittenLater::exists(const std::string& path) const {
    if (auto later = pending(path)) return later->has_value();
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void FilesWrittenLater::synchronize() { work_.wait(); }

std::optional<Value> readPropertyListAsWritten(const std::string& path, std::string* error, bool* absent) {
    *absent = false;
    if (auto later = FilesWrittenLater::shared().pending(path)) {
        if (!*later) {
            *absent = true;
            return std::nullopt;
        }
        std::string why;
        auto value = parsePropertyList(**later, &why);
        if (!value && error) *error = path + ": " + why;
        return value;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        *absent = true;
        return std::nullopt;
    }
    return readPropertyList(path, error);
}

void writePropertyListLater(const std::string& path, const Value& value, unsigned mode, std::string failureLine) {
    FilesWrittenLater::shared().write(path, toPropertyListXml(value), mode, std::move(failureLine));
}

}  // namespace fnd
