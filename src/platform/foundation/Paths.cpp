#include "platform/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sstream>
#include <vector>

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

std::string Paths::resources() {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    if (s.resources.empty()) {
        if (const char* r = std::getenv("CAMPUS_RESOURCES"); r && *r)
            s.resources = r;
        else
            s.resources = CAMPUS_RESOURCE_DIR;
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

bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode, std::string* error) {
    auto fail = [&](const std::string& what, int e) {
        if (error) *error = path + ": " + what + ": " + errnoText(e);
        return false;
    };
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail("cannot create a temporary file", errno);
    const std::string tmp(name.data());
    auto abandon = [&](const std::string& what) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(what, e);
    };
    if (::fchmod(fd, mode) != 0) return abandon("cannot set permissions");
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write");
        }
        off += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot flush");
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        return fail("cannot close", e);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace", e);
    }
    return true;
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
