#pragma once
// A disk that holds the files written later (fnd::FilesWrittenLater) for the life of the
// object: each change waits on its writing thread before it goes to the disk, until released.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/FilesWrittenLater.h"

namespace testsupport {

class HeldWrites {
public:
    HeldWrites() {
        fnd::FilesWrittenLater::setWriteHookForTesting([this](const std::string& path) {
            std::unique_lock lock(mutex_);
            held_.push_back(path);
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        });
    }
    ~HeldWrites() {
        release();
        fnd::FilesWrittenLater::setWriteHookForTesting(nullptr);
    }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

    // Whether a change of path came to the disk (and waits there) within the time.
    bool reached(const std::string& path) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return std::find(held_.begin(), held_.end(), path) != held_.end(); });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> held_;
    bool released_ = false;
};

}  // namespace testsupport
