#pragma once
// Where the program keeps its files.
#include <cstddef>
#include <optional>
#include <string>

namespace fnd {

class Paths {
public:
    // The documents folder: set by --documents, else $CAMPUS_DOCUMENTS, else
    // $XDG_DATA_HOME/campus, else ~/.local/share/campus. Created on first use.
    static std::string documents();
    // Waits a few seconds at most for the files written later to be on the disk first (a
    // line names those that are not: they land in the folder left, later).
    static void setDocuments(const std::string& dir);
    // <documents>/Library/Preferences (user defaults) and <documents>/Library/Caches.
    static std::string preferences();
    static std::string caches();
    // Joins a file name onto documents().
    static std::string inDocuments(const std::string& name);
    // The bundle's resource folder (images, plists, sounds).
    static std::string resources();
    static void setResources(const std::string& dir);
    // Creates dir and its parents; true when it exists afterwards.
    static bool makeDirectories(const std::string& dir, unsigned mode = 0755);

    // Takes the documents folder for this process alone while it runs: a lock on
    // <documents>/Library/campus.lock, which the kernel lets go of when the process ends,
    // however it ends. InUse: another process holds it. Unlocked: the lock could not be
    // taken at all (*why says why; the folder is used as before).
    enum class DocumentsLock { Taken, InUse, Unlocked };
    static DocumentsLock lockDocuments(std::string* why = nullptr);
};

// Writes bytes to path via a temporary file and rename (atomic replace). The temporary file
// has no name while it is written, so a kill leaves no copy of the bytes beside path.
bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644,
                         std::string* error = nullptr);

// writeFileAtomically in two steps, for a writer that learns only once the disk has taken
// the bytes whether the file is still wanted: `write` fills and flushes the file without a
// name, `name` then puts it at path at once. Dropped unnamed, it leaves nothing.
class PreparedFile {
public:
    static std::optional<PreparedFile> write(const std::string& path, const std::string& bytes, unsigned mode,
                                             std::string* error = nullptr);
    PreparedFile(PreparedFile&& other) noexcept;
    PreparedFile& operator=(PreparedFile&&) = delete;
    ~PreparedFile();
    // Once; false (the file dropped) when it cannot.
    bool name(std::string* error = nullptr);

private:
    PreparedFile() = default;
    void drop();
    bool fail(std::string* error, const std::string& what, int e);

    std::string path_, tmp_;  // tmp_: the named temporary file, once there is one
    int fd_ = -1;
    bool unnamed_ = false;
};
// Removes the temporary files that writes into folder left when the process was killed
// ("<name>.tmp-XXXXXX", and the "<name>.plist.XXXXXX" of earlier versions); how many.
// Only while nothing writes there (at start).
int removeStaleTemporaryFiles(const std::string& folder);
bool readFile(const std::string& path, std::string& out);
// The same for a file of at most maxBytes; a longer or endless one (/dev/zero) is refused
// with tooLarge set.
bool readFile(const std::string& path, std::string& out, std::size_t maxBytes, bool* tooLarge = nullptr);

}  // namespace fnd
