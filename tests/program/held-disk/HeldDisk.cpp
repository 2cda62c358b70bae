// A disk that does not answer (a hung network home folder), for the program's tests:
// preloaded (LD_PRELOAD), it holds each fsync and fdatasync of a file without a name under
// the folder that $CAMPUS_HELD_DISK names, as the program's atomic writes make them
// (O_TMPFILE). The store's files, which have names, pass, unless asked for:
//   CAMPUS_HELD_DISK_ALL=1          every file under the folder is held, the store's too
//   CAMPUS_HELD_DISK_SECONDS=N      a held flush goes to the disk after N seconds (a slow
//                                   disk), instead of never
//   CAMPUS_HELD_DISK_AFTER=FILE     flushes are held only once FILE exists (from a step of
//                                   the program on, the snapshot a walk writes before it)
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

bool held(int fd) {
    const char* folder = std::getenv("CAMPUS_HELD_DISK");
    if (!folder || !*folder) return false;
    if (const char* after = std::getenv("CAMPUS_HELD_DISK_AFTER"); after && *after && ::access(after, F_OK) != 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0) return false;
    const std::string_view path(target, static_cast<std::size_t>(n));
    const char* all = std::getenv("CAMPUS_HELD_DISK_ALL");
    return path.starts_with(std::string_view(folder)) &&
           ((all && std::string_view(all) == "1") || path.ends_with(" (deleted)"));
}

void hold() {
    const char* seconds = std::getenv("CAMPUS_HELD_DISK_SECONDS");
    if (!seconds || !*seconds) {
        for (;;) ::pause();
    }
    // Whatever signals come meanwhile (the program's end thread is woken by its own).
    timespec left{std::atol(seconds), 0};
    while (::nanosleep(&left, &left) != 0) {
    }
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
