#pragma once
// Keys to Values, persisted as a property list under Paths::preferences().
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

class UserDefaults {
public:
    static UserDefaults& standard();  // loads <preferences>/defaults.plist on first use

    Value object(const std::string& key) const;        // absent when unset
    std::string string(const std::string& key) const;  // "" unless a text
    bool boolean(const std::string& key) const;        // false unless true / non-zero
    double real(const std::string& key) const;
    void set(const std::string& key, Value value);  // absent or null removes the key (a property list holds no null)
    void remove(const std::string& key);
    // Writes what a failed write left unsaved (each change is written as it is made, and
    // setting a key to the value it holds writes nothing); false when that fails again.
    bool synchronize();

    // Drops the in-memory state and reloads from the current documents folder (tests,
    // and after Paths::setDocuments).
    void reload();

private:
    UserDefaults() = default;
    mutable std::mutex mutex_;
    ValueMap values_;
    bool loaded_ = false;
    bool unsaved_ = false;  // a write failed: the file lacks a change
    std::string path_;
    void ensureLoaded() const;
};

}  // namespace fnd
