/*
 * Stalls chosen flushes by defining fsync and fdatasync for the whole process. Both wait in
 * waitIfHeld, which checks the descriptor's path against one shared Hold, before calling the real
 * function. HeldFlushes objects set and clear that Hold, so a second one replaces the first's text
 * and either releases both.
 */
#include "HeldFlushes.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace {

struct Hold {
    std::mutex mutex;
    std::condition_variable released, held;
    std::string pathPart;  // empty: nothing held
    bool heldOne = false;
};

Hold& hold() {
    static auto* h = new Hold;  // flushes may come from threads that outlive the statics
    return *h;
}

std::string pathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    // readlink adds no terminating zero, so n gives the length; on failure the empty path matches
    // no held text and the flush passes.
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

void waitIfHeld(int fd) {
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    if (h.pathPart.empty() || pathOf(fd).find(h.pathPart) == std::string::npos) return;
    h.heldOne = true;
    h.held.notify_all();
    // Waiting gives up the mutex so letGo can take it; a new hold set before this thread wakes
    // keeps it waiting.
    h.released.wait(lock, [&] { return h.pathPart.empty(); });
}

template <class F>
F* next(const char* name) {
    // RTLD_NEXT looks past this program's own definition, which would otherwise call itself.
    return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    waitIfHeld(fd);
    static auto* real = next<int(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    waitIfHeld(fd);
    static auto* real = next<int(int)>("fdatasync");
    return real(fd);
}

namespace store_test {

HeldFlushes::HeldFlushes(std::string pathPart) {
    std::lock_guard lock(hold().mutex);
    hold().pathPart = std::move(pathPart);
    hold().heldOne = false;
}

HeldFlushes::~HeldFlushes() { letGo(); }

void HeldFlushes::letGo() {
    {
        std::lock_guard lock(hold().mutex);
        hold().pathPart.clear();
    }
    hold().released.notify_all();
}

bool HeldFlushes::heldOne(double seconds) const {
    std::unique_lock lock(hold().mutex);
    // The flag outlasts letGo, until another object resets it.
    return hold().held.wait_for(lock, std::chrono::duration<double>(seconds), [] { return hold().heldOne; });
}

}  // namespace store_test
