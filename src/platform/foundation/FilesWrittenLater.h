#pragma once
// Small files of the program's own (the saved session, its secrets, the settings) written
// on the worker pool, one after another in the order asked for, as durable as a write in
// place: the main thread never waits for the disk to flush them. Until a file is written,
// what it will hold is read from here, so every reader sees the newest state at once.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"

namespace fnd {

class FilesWrittenLater {
public:
    static FilesWrittenLater& shared();
    FilesWrittenLater() = default;
    ~FilesWrittenLater();
    FilesWrittenLater(const FilesWrittenLater&) = delete;
    FilesWrittenLater& operator=(const FilesWrittenLater&) = delete;

    // Replaces path with bytes (writeFileAtomically) after everything asked for before;
    // a failure is logged as failureLine followed by why.
    void write(const std::string& path, std::string bytes, unsigned mode, std::string failureLine);
    void remove(const std::string& path, std::string failureLine);

    // What path will hold once the work asked for is done, where some of it is still to do:
    // nullopt when none is; an empty inner value when the file is to be removed.
    std::optional<std::optional<std::string>> pending(const std::string& path) const;
    // Whether path exists, or will once the work asked for is done.
    bool exists(const std::string& path) const;

    // Returns once everything asked for before is on the disk (the program's end, tests).
    void synchronize();

private:
    struct Pending {
        std::optional<std::string> bytes;  // empty: removed
        std::uint64_t change = 0;
    };
    void queue(const std::string& path, std::optional<std::string> bytes, unsigned mode, std::string failureLine);

    mutable std::mutex mutex_;
    std::map<std::string, Pending> pending_;
    std::uint64_t changes_ = 0;
    OrderedWork work_;  // last: destroyed first, once what was queued is written
};

// readPropertyList of what path holds once the writes asked for are done; nullopt with
// *absent set where there is, or will be, no file.
std::optional<Value> readPropertyListAsWritten(const std::string& path, std::string* error, bool* absent);
// writePropertyList through FilesWrittenLater::shared().
void writePropertyListLater(const std::string& path, const Value& value, unsigned mode, std::string failureLine);

}  // namespace fnd
