/*
 * Queues writes and removals of files so that callers return without touching the disk, and
 * carries them out one at a time on a serial queue. Each change gets a rising number and goes both
 * into queued_, which the writer empties, and into latest_, which answers readers until the disk
 * has caught up. Once a change has been tried, the writer raises done_, which synchronize waits
 * for. mutex_ guards these members and is released during disk work, so a slow disk does not hold
 * up callers or readers.
 */
#include "platform/foundation/FilesWrittenLater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace fnd {

namespace {

class GivenBytes final : public FileContent {
public:
    explicit GivenBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes() const override { return bytes_; }

private:
    std::string bytes_;
};

std::mutex gHookMutex;
std::function<void(const std::string&)> gWriteHook;

// Calls a copy outside the lock, so a hook that blocks does not keep another thread from replacing
// it.
void writeHook(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gWriteHook;
    }
    if (hook) hook(path);
}

}  // namespace

FilesWrittenLater& FilesWrittenLater::shared() {
    static auto* files = new FilesWrittenLater;
    return *files;
}

FilesWrittenLater::~FilesWrittenLater() = default;

void FilesWrittenLater::setWriteHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(gHookMutex);
    gWriteHook = std::move(hook);
}

void FilesWrittenLater::write(const std::string& path, std::string bytes, unsigned mode, std::string failureLine) {
    write(path, std::make_shared<const GivenBytes>(std::move(bytes)), mode, std::move(failureLine));
}

void FilesWrittenLater::write(const std::string& path, std::shared_ptr<const FileContent> content, unsigned mode,
                              std::string failureLine) {
    queue(Change{0, path, std::move(content), mode, std::move(failureLine)});
}

void FilesWrittenLater::remove(const std::string& path, std::string failureLine) {
    queue(Change{0, path, nullptr, 0, std::move(failureLine)});
}

void FilesWrittenLater::queue(Change change) {
    {
        std::lock_guard lock(mutex_);
        // Number, latest_ and queued_ change under one lock, so the queue's order is that of the
        // numbers and done_ can only rise.
        change.id = ++asked_;
        latest_[change.path] = Latest{change.id, change.content};
        queued_.push_back(std::move(change));
    }
    // One task for each change, though a task takes whatever is in front: with A, A, B queued, the
    // first writes the second A, the next writes B and the last finds nothing.
    writer_.async([this] { writeNext(); });
}

void FilesWrittenLater::writeNext() {
    Change change;
    {
        std::lock_guard lock(mutex_);
        if (queued_.empty()) return;  // taken with the change before it
        change = std::move(queued_.front());
        queued_.pop_front();
        // Changes of one file in a row: the disk goes from the state before them to the state
        // after the last, which the program had, with no other file changed between.
        while (!queued_.empty() && queued_.front().path == change.path) {
            change = std::move(queued_.front());
            queued_.pop_front();
        }
    }
    writeHook(change.path);
    std::string error;
    if (change.content) {
        // bytes() may do real work, such as encoding, and runs here without the lock. A failed
        // write is logged and not tried again.
        if (!writeFileAtomically(change.path, change.content->bytes(), change.mode, &error))
            Log::line(change.failureLine + error);
    } else if (::unlink(change.path.c_str()) != 0 && errno != ENOENT) {
        Log::line(change.failureLine + change.path + ": cannot remove: " + std::strerror(errno));
    }
    {
        std::lock_guard lock(mutex_);
        // Set after a failure too, or synchronize would wait for a change that never comes. Where
        // changes 1 and 2 were merged it goes straight to 2.
        done_ = change.id;
        auto it = latest_.find(change.path);
        // If change 5 of this file was asked for while 4 was being written, the entry holds 5 and
        // must stay, or readers would get the older state from the disk.
        if (it != latest_.end() && it->second.id == change.id) latest_.erase(it);
    }
    written_.notify_all();
}

std::optional<std::shared_ptr<const FileContent>> FilesWrittenLater::pending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = latest_.find(path);
    if (it == latest_.end()) return std::nullopt;
    return it->second.content;
}

bool FilesWrittenLater::exists(const std::string& path) const {
    if (auto later = pending(path)) return *later != nullptr;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool FilesWrittenLater::synchronize(double seconds) {
    // Real time: the disk's, whatever clock a test installs.
    const auto until = std::chrono::steady_clock::now() + toDuration(std::min(seconds, kLongestDelaySeconds));
    std::unique_lock lock(mutex_);
    // Fixed at the call, so changes queued during the wait do not prolong it.
    const std::uint64_t asked = asked_;
    return written_.wait_until(lock, until, [&] { return done_ >= asked; });
}

bool FilesWrittenLater::synchronizeOrSay(double seconds, const std::string& who) {
    if (synchronize(seconds)) return true;
    std::string left;
    for (const std::string& path : unwritten()) left += (left.empty() ? "" : ", ") + path;
    char within[32];
    std::snprintf(within, sizeof within, "%g", seconds);
    Log::line(who + ": the disk did not answer within " + within + " s; not on it yet: " + left);
    return false;
}

std::vector<std::string> FilesWrittenLater::unwritten() const {
    std::vector<std::pair<std::uint64_t, std::string>> byChange;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [path, latest] : latest_) byChange.emplace_back(latest.id, path);
    }
    // latest_ is sorted by path; the numbers restore the order asked for, a file changed twice
    // counting by its later change.
    std::sort(byChange.begin(), byChange.end());
    std::vector<std::string> paths;
    for (auto& [id, path] : byChange) paths.push_back(std::move(path));
    return paths;
}

std::optional<Value> readPropertyListAsWritten(const std::string& path, std::string* error, bool* absent) {
    *absent = false;
    // Asked before the disk: an entry goes only after its change was tried, so finding none means
    // the disk already has the outcome.
    if (auto later = FilesWrittenLater::shared().pending(path)) {
        if (!*later) {
            *absent = true;
            return std::nullopt;
        }
        std::string why;
        auto value = parsePropertyList((*later)->bytes(), &why);
        if (!value && error) *error = path + ": " + why;
        return value;
    }
    struct stat st {};
    // Only a missing file counts as absent; other stat failures go on to readPropertyList.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        *absent = true;
        return std::nullopt;
    }
    return readPropertyList(path, error);
}

void writePropertyListLater(const std::string& path, const Value& value, unsigned mode, std::string failureLine) {
    std::string why;
    // Converted on the caller's thread, so a refused list never enters the queue.
    if (auto bytes = toPropertyList(value, &why))
        FilesWrittenLater::shared().write(path, std::move(*bytes), mode, std::move(failureLine));
    else Log::line(failureLine + path + ": not written: " + why);
}

}  // namespace fnd
