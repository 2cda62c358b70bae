#include "platform/foundation/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/FilesWrittenLater.h"

namespace fnd {

namespace {
struct PathState {
    std::mutex mutex;
    std::string documents;
    std::string resources;
};

PathState& pathState() {
    static auto* s = new PathState;
    return *s;
}

std::string defaultDocuments() {
    if (const char* d = std::getenv("CAMPUS_DOCUMENTS"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/campus";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/campus";
    return "./campus-documents";
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string errnoText(int e) { return std::strerror(e); }
}  // namespace

std::string Paths::documents() {
    auto& s = pathState();
    std::string dir;
    {
        std::lock_guard lock(s.mutex);
        if (s.documents.empty()) s.documents = defaultDocuments();
        dir = s.documents;
    }
    makeDirectories(dir, 0700);
    return dir;
}

void Paths::setDocuments(const std::string& dir) {
    // What is still to be written under the folder left lands there first; a disk that does
    // not answer holds this a few seconds at most, and what it holds lands there later (each
    // change keeps its path).
    (void)FilesWrittenLater::shared().synchronizeOrSay(FilesWrittenLater::kWaitSeconds, "Paths");
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    s.documents = dir;
}

std::string Paths::preferences() {
    const std::string dir = join(documents(), "Library/Preferences");
    makeDirectories(dir, 0700);
    return dir;
}

std::string Paths::caches() {
    const std::string dir = join(documents(), "Library/Caches");
    makeDirectories(dir, 0700);
    return dir;
}

std::string Paths::inDocuments(const std::string& name) { return join(documents(), name); }

Paths::DocumentsLock Paths::lockDocuments(std::string* why) {
    const std::string library = join(documents(), "Library");
    makeDirectories(library, 0700);
    const std::string path = join(library, "campus.lock");
    // Not a pid in a file: a lock on an open descriptor dies with its process, a killed one too.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return DocumentsLock::Taken;  // held open until the end
    const int e = errno;
    if (fd >= 0) ::close(fd);
    if (e == EWOULDBLOCK) return DocumentsLock::InUse;
    if (why) *why = path + ": " + errnoText(e);
    return DocumentsLock::Unlocked;
}

std::string Paths::resources() {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    if (s.resources.empty()) {
        if (const char* r = std::getenv("CAMPUS_RESOURCES"); r && *r) s.resources = r;
        else s.resources = CAMPUS_RESOURCE_DIR;
    }
    return s.resources;
}

void Paths::setResources(const std::string& dir) {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    s.resources = dir;
}

bool Paths::makeDirectories(const std::string& dir, unsigned mode) {
    if (dir.empty()) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // Parent by parent, so each new level gets the mode asked for.
    std::string partial;
    std::stringstream ss(dir);
    std::string part;
    if (dir[0] == '/') partial = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        partial = join(partial, part);
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return std::filesystem::is_directory(dir, ec);
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX

bool isSuffixChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// "<name>.tmp-XXXXXX", and "<name>.plist.XXXXXX" as earlier versions named them.
bool isTemporaryName(std::string_view name) {
    if (name.size() <= kTemporarySuffix) return false;
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffix);
    if (!std::all_of(suffix.begin(), suffix.end(), isSuffixChar)) return false;
    const std::string_view stem = name.substr(0, name.size() - kTemporarySuffix);
    return (stem.size() > kTemporaryMark.size() && stem.ends_with(kTemporaryMark)) ||
           (stem.size() > 7 && stem.ends_with(".plist."));
}

std::string randomSuffix() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string out;
    for (std::size_t i = 0; i < kTemporarySuffix; ++i) out += kChars[pick(engine)];
    return out;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the filled file without a name (an O_TMPFILE inode) the name "<path>.tmp-XXXXXX";
// -1 with errno when it cannot.
int linkUnnamed(int fd, const std::string& path, std::string& linked) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        linked = path + std::string(kTemporaryMark) + randomSuffix();
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

std::optional<PreparedFile> PreparedFile::write(const std::string& path, const std::string& bytes, unsigned mode,
                                                std::string* error) {
    PreparedFile file;
    file.path_ = path;
    auto failed = [&](const char* what) {
        file.fail(error, what, errno);
        return std::nullopt;
    };
    // The bytes go into a file without a name first, so a process killed while writing
    // leaves nothing behind (a secret above all); it gets a temporary name only once whole,
    // for the moment before the rename. Where the file system has no unnamed files, a named
    // temporary file does, which removeStaleTemporaryFiles clears after a kill.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    file.fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    file.unnamed_ = file.fd_ >= 0;
    if (!file.unnamed_) {
        std::string tmpl = path + std::string(kTemporaryMark) + std::string(kTemporarySuffix, 'X');
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        file.fd_ = ::mkstemp(name.data());
        if (file.fd_ < 0) return failed("cannot create a temporary file");
        file.tmp_ = name.data();
    }
    if (::fchmod(file.fd_, mode) != 0) return failed("cannot set permissions");
    if (!writeAll(file.fd_, bytes)) return failed("cannot write");
    if (::fsync(file.fd_) != 0) return failed("cannot flush");
    return file;
}

PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : path_(std::move(other.path_)),
      tmp_(std::move(other.tmp_)),
      fd_(std::exchange(other.fd_, -1)),
      unnamed_(other.unnamed_) {
    other.tmp_.clear();
}

PreparedFile::~PreparedFile() { drop(); }

void PreparedFile::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    tmp_.clear();
}

bool PreparedFile::fail(std::string* error, const std::string& what, int e) {
    drop();
    if (error) *error = path_ + ": " + what + ": " + errnoText(e);
    return false;
}

bool PreparedFile::name(std::string* error) {
    if (fd_ < 0) return false;
    if (unnamed_ && linkUnnamed(fd_, path_, tmp_) != 0) {
        tmp_.clear();
        return fail(error, "cannot name the file", errno);
    }
    if (::close(std::exchange(fd_, -1)) != 0) return fail(error, "cannot close", errno);
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) return fail(error, "cannot replace", errno);
    tmp_.clear();
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode, std::string* error) {
    auto file = PreparedFile::write(path, bytes, mode, error);
    return file && file->name(error);
}

int removeStaleTemporaryFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !isTemporaryName(it->path().filename().string())) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool readFile(const std::string& path, std::string& out) {
    return readFile(path, out, std::numeric_limits<std::size_t>::max());
}

bool readFile(const std::string& path, std::string& out, std::size_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    // A file's size as it is now: one past the bound is not read, another is read into room
    // made once (a file that grows meanwhile still stops at the bound).
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        if (tooLarge) *tooLarge = true;
        return false;
    }
    if (S_ISREG(st.st_mode)) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > maxBytes - data.size()) {  // stops an endless file too
            ::close(fd);
            if (tooLarge) *tooLarge = true;
            return false;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

}  // namespace fnd
