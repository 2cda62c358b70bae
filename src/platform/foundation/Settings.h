#pragma once
// The settings file (--config FILE): values the code would otherwise hard-wire
// (addresses, chat domain, port, resource and password, user agent, trusted senders...).
// Each subsystem registers its keys with their default values; the file, a JSON object,
// overrides some of them. Unknown keys in the file are an error, so typos are caught.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

class Settings {
public:
    static Settings& instance();

    // Registers a key and its default. Registering the same key again with the same kind
    // is allowed (the first default stays).
    void registerDefault(const std::string& key, Value defaultValue, std::string description = {});

    // Settings files are small; anything larger (or endless) is refused unread.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // Loads the file; on error returns false and sets *error to a one-line message naming
    // the file and the problem (unreadable, too large, not JSON, unknown key, wrong kind).
    bool load(const std::string& path, std::string* error);
    // Applies overrides from a map (tests). Same checks as load.
    bool apply(const ValueMap& overrides, std::string* error);
    // Back to the registered defaults.
    void reset();

    Value get(const std::string& key) const;  // absent for an unregistered key
    std::string text(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    bool boolean(const std::string& key) const;
    void set(const std::string& key, Value v);  // tests and --config

    ValueMap all() const;  // effective values

private:
    Settings() = default;
    mutable std::mutex mutex_;
    ValueMap defaults_, overrides_;
    std::map<std::string, std::string> descriptions_;
};

// Registers a default at static-initialisation time:
//   static const fnd::SettingKey kChatPort{"chat.port", 5222};
struct SettingKey {
    SettingKey(const char* key, Value defaultValue, const char* description = "");
    const char* key;
    Value value() const { return Settings::instance().get(key); }
    std::string text() const { return Settings::instance().text(key); }
    std::int64_t integer() const { return Settings::instance().integer(key); }
    bool boolean() const { return Settings::instance().boolean(key); }
};

}  // namespace fnd
