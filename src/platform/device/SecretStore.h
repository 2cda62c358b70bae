#pragma once
// Small secrets (the school password) kept apart from the ordinary files: one property
// list of name -> text, readable and writable only by the user (mode 0600). Every write
// replaces the whole file through a temporary file and a rename, on the files' writer
// (fnd::FilesWrittenLater), which one asked for at once waits for: reads see every change at
// once all the same.
#include <mutex>
#include <optional>
#include <string>

namespace device {

class SecretStore {
public:
    // The process's store: "Library/secrets.plist" under the documents folder (looked up
    // at each use, so a documents folder set later is honoured).
    static SecretStore& shared();

    explicit SecretStore(std::string path);

    std::string path() const;

    // nullopt when the name has no secret or the file cannot be read.
    std::optional<std::string> secret(const std::string& name) const;
    enum class Write { Later, Now };
    // Later: false only when its folder cannot be made (a failed write is logged). Now:
    // after the writes asked for before, on the disk when it returns true; false when the
    // file could not be written (the old file then staying as it was), or when the disk did
    // not answer within a few seconds (FilesWrittenLater::kWaitSeconds; a line says so, and
    // the write lands later).
    bool setSecret(const std::string& name, const std::string& value, Write when = Write::Later);
    // Removing a name that has no secret succeeds.
    bool removeSecret(const std::string& name);

private:
    std::string path_;
    mutable std::mutex mutex_;
};

}  // namespace device
