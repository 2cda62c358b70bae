#pragma once
// Files of the program's own written on a thread of their own, one change after another in
// the order asked for, each as durable as a write in place (writeFileAtomically): the caller
// never waits for the disk. Until a change is on the disk, what the file will hold is read
// from here, so every reader sees the newest state at once. No change is skipped or moved
// past one of another file, so the files on the disk only ever hold, together, a state the
// program had: of changes of one file in a row, only the last goes to the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"

namespace fnd {

// What a file is to hold: given, or made on the writing thread as it is written (a picture
// encoded).
class FileContent {
public:
    virtual ~FileContent() = default;
    virtual std::string bytes() const = 0;
};

class FilesWrittenLater {
public:
    // The small files of the program: the session's, the password's, the settings' and the
    // user defaults'. Never destroyed: the program's end synchronizes it.
    static FilesWrittenLater& shared();
    FilesWrittenLater() = default;
    ~FilesWrittenLater();  // once what was asked for is done
    FilesWrittenLater(const FilesWrittenLater&) = delete;
    FilesWrittenLater& operator=(const FilesWrittenLater&) = delete;

    // Replaces path with the content after every change asked for before; a failure is
    // logged as failureLine followed by why.
    void write(const std::string& path, std::string bytes, unsigned mode, std::string failureLine);
    void write(const std::string& path, std::shared_ptr<const FileContent> content, unsigned mode,
               std::string failureLine);
    void remove(const std::string& path, std::string failureLine);

    // What path will hold once the changes asked for are on the disk, where one still is to
    // go: nullopt when none is; a null content when the file is to be removed.
    std::optional<std::shared_ptr<const FileContent>> pending(const std::string& path) const;
    // Whether path exists, or will once the changes asked for are on the disk.
    bool exists(const std::string& path) const;

    // Returns true once every change asked for before is on the disk (or failed, with its
    // line); false when `seconds` of real time pass first (a disk that does not answer).
    bool synchronize(double seconds = kLongestDelaySeconds);
    // The longest a caller waits that needs the changes asked for on the disk before it goes
    // on (a logout, a change of documents folder, a secret written at once): a disk that does
    // not answer holds it this long.
    static constexpr double kWaitSeconds = 3.0;
    // synchronize(seconds); when the time passes first, also a line "<who>: the disk did not
    // answer within N s; not on it yet: <the files>".
    bool synchronizeOrSay(double seconds, const std::string& who);
    // The files whose changes are not on the disk yet, in the order they were asked for.
    std::vector<std::string> unwritten() const;

    // Called on the writing thread with a file's path before its change goes to the disk
    // (tests: a disk that holds a write, the states the disk goes through).
    static void setWriteHookForTesting(std::function<void(const std::string& path)> hook);

private:
    struct Change {
        std::uint64_t id = 0;
        std::string path;
        std::shared_ptr<const FileContent> content;  // null: removed
        unsigned mode = 0;
        std::string failureLine;
    };
    struct Latest {
        std::uint64_t id = 0;
        std::shared_ptr<const FileContent> content;
    };
    void queue(Change change);
    void writeNext();

    mutable std::mutex mutex_;
    std::condition_variable written_;
    std::deque<Change> queued_;             // not taken by the writer yet
    std::map<std::string, Latest> latest_;  // each file's last change not on the disk yet
    std::uint64_t asked_ = 0, done_ = 0;    // changes asked for, and the last one on the disk
    SerialQueue writer_{"files written later", SerialQueue::Kind::Worker};  // last: destroyed first
};

// readPropertyList of what path holds once the writes asked for are done; nullopt with
// *absent set where there is, or will be, no file.
std::optional<Value> readPropertyListAsWritten(const std::string& path, std::string* error, bool* absent);
// writePropertyList through FilesWrittenLater::shared(); a list the writer refuses (past a
// bound) is said at once as failureLine, the path, "not written" and why, and the file keeps
// what it was to hold.
void writePropertyListLater(const std::string& path, const Value& value, unsigned mode, std::string failureLine);

}  // namespace fnd
