#pragma once
// Keys to Values, persisted as a property list under Paths::preferences().
#include <cstdint>
#include <mutex>
#include <string>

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
    // Takes effect at once; the file is written on a worker, as soon as it can be, with the
    // state then (a screen's tap never waits for the disk). Setting a key to the value it
    // holds writes nothing.
    void set(const std::string& key, Value value);  // absent or null removes the key (a property list holds no null)
    void remove(const std::string& key);
    // Writes what is not written yet (a write under way is waited for; one that failed is
    // tried again); false when that fails. The program's end calls it.
    bool synchronize();

    // Drops the in-memory state and reloads from the current documents folder (tests,
    // and after Paths::setDocuments), once what was set is written where it belongs.
    void reload();

private:
    UserDefaults() = default;
    void ensureLoaded() const;
    bool save();
    bool saveWriting();  // with writing_ held

    mutable std::mutex mutex_;  // the values and the counts of changes
    std::mutex writing_;        // one write of the file at a time, each of a later state
    ValueMap values_;
    bool loaded_ = false;
    bool damaged_ = false;  // the file could not be read as a dictionary: kept aside before it is replaced
    bool queued_ = false;   // a write waits for a worker
    std::uint64_t changes_ = 0, saved_ = 0;  // changes made, and how many of them the file holds
    std::string path_;
};

}  // namespace fnd
