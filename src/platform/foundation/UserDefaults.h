#pragma once
// Keys to Values, persisted as a property list under Paths::preferences().
#include <mutex>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

namespace fnd {

class UserDefaults {
public:
    // Loads <preferences>/defaults.plist on first use. A file that holds no dictionary (empty,
    // cut short, no property list) or cannot be opened reads as empty, with a line, and is kept
    // aside as "defaults.plist.damaged-<when>" before the first change replaces it.
    static UserDefaults& standard();

    Value object(const std::string& key) const;        // absent when unset
    std::string string(const std::string& key) const;  // "" unless a text
    bool boolean(const std::string& key) const;        // false unless true / non-zero
    double real(const std::string& key) const;
    // Takes effect at once; the file is written later (FilesWrittenLater::shared(), in order
    // with the program's other files), with the state then: a screen's tap never waits for
    // the disk. Setting a key to the value it holds writes nothing.
    void set(const std::string& key, Value value);  // absent or null removes the key (a property list holds no null)
    void remove(const std::string& key);
    // Returns once what was set is on the disk; false when the damaged file it replaces could
    // not be kept aside, or `seconds` of real time passed first. The program's end calls it.
    bool synchronize(double seconds = kLongestDelaySeconds);

    // Drops the in-memory state and reloads from the current documents folder (tests,
    // and after Paths::setDocuments), once what was set is written where it belongs: a disk
    // that does not answer holds it a few seconds at most (FilesWrittenLater::kWaitSeconds),
    // and the file is read as it will be once the changes on their way are on the disk.
    void reload();

private:
    UserDefaults() = default;
    void ensureLoaded() const;
    void queueWrite();  // with mutex_ held

    mutable std::mutex mutex_;
    ValueMap values_;
    bool loaded_ = false;
    bool damaged_ = false;   // the file could not be read as a dictionary: kept aside before it is replaced
    bool heldBack_ = false;  // a change not written: the damaged file could not be kept aside
    std::string path_;
};

}  // namespace fnd
