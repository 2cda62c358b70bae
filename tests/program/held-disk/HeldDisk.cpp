// A disk that does not answer (a hung network home folder), for the program's tests:
// preloaded (LD_PRELOAD), it holds for ever each fsync and fdatasync of a file without a name
// under the folder that $CAMPUS_HELD_DISK names, as the program's atomic writes make them
// (O_TMPFILE). The store's files, which have names, pass.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool held(int fd) {
    const char* folder = std::getenv("CAMPUS_HELD_DISK");
    if (!folder || !*folder) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0) return false;
    const std::string_view path(target, static_cast<std::size_t>(n));
    return path.starts_with(std::string_view(folder)) && path.ends_with(" (deleted)");
}

[[noreturn]] void hold() {
    for (;;) ::pause();
}

template <class F>
F* next(const char* name) {
    return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    if (held(fd)) hold();
    static auto* real = next<int(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    if (held(fd)) hold();
    static auto* real = next<int(int)>("fdatasync");
    return real(fd);
}
