#pragma once
// The user's four settings in "setting.plist" in the documents folder. The file is read once
// (for each documents folder) and its dictionary kept: no other program writes it, and a
// news list reads a setting for every row. Every write rewrites it atomically, later
// (fnd::FilesWrittenLater).
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class SettingHelper {
public:
    static inline constexpr const char* kFileName = "setting.plist";
    static inline constexpr unsigned kFileMode = 0600;  // the user's own, like every file of the documents folder
    static inline constexpr const char* kSoundKey = "sound";
    static inline constexpr const char* kImageKey = "image";
    static inline constexpr const char* kSecKey = "sec";
    static inline constexpr const char* kSecTimeKey = "secTime";
    static inline constexpr const char* kDefaultSecTime = "7:30";

    static SettingHelper* sharedInstance();

    // The file in the current documents folder.
    SettingHelper() = default;
    // A file at a fixed path (tests).
    explicit SettingHelper(std::string path) : fixedPath_(std::move(path)) {}

    // Creates the file with the defaults when none exists; returns its path.
    std::string getSettingFilePath();

    bool sound();
    void setSound(bool on);
    bool loadImage();
    void setLoadImage(bool on);
    bool sec();
    void setLoadSec(bool on);
    std::optional<std::string> secTime();
    void setSecTime(const std::optional<std::string>& time);  // nullopt removes the key
    // Deletes the file; the next operation recreates it with the defaults.
    void resetDefault();

    static fnd::ValueMap defaults();

private:
    // The file's dictionary; the defaults when the file cannot be read as one, none when
    // there is no file.
    static std::optional<fnd::ValueMap> load(const std::string& path);
    // With mutex_ held: the settings of the current file, made with the defaults when there
    // is none.
    fnd::ValueMap& settings();
    bool readBool(const char* key);
    void store(const char* key, fnd::Value value);

    std::optional<std::string> fixedPath_;
    std::recursive_mutex mutex_;
    std::string heldPath_;               // the file whose settings are held
    std::optional<fnd::ValueMap> held_;  // what reads of it give; none while there is no file
};
