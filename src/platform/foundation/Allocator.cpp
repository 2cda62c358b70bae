#include "platform/foundation/Allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {

namespace {

std::atomic<int> gGivenBack{0};

// The main thread's.
TimerToken& pendingGiveBack() {
    static auto* token = new TimerToken;
    return *token;
}

}  // namespace

void mapLargeBlocksApart() {
    // glibc would raise this threshold to the size of the first such block freed, up to 32
    // MiB; a window given size after size then kept each size's pictures in the heaps of the
    // workers that made them (173 MB more over twenty bursts of 30 resizes at 4K, against 6
    // MB here).
    constexpr int kOwnMappingBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void giveBackFreeMemoryWhenIdle() {
    auto arm = [] {
        TimerToken& pending = pendingGiveBack();
        if (pending.active()) return;
        pending = RunLoop::main().performWhenIdle(kIdleBeforeGivingBackSeconds, [] {
            globalQueue().async([] {
                // The main heap keeps some free at its top, where the frames allocate.
                constexpr std::size_t kKeptAtTheMainHeapsTop = std::size_t{8} << 20;
                ::malloc_trim(kKeptAtTheMainHeapsTop);
                ++gGivenBack;
            });
        });
    };
    if (RunLoop::isMainThread()) arm();
    else mainQueue().async(arm);
}

int freeMemoryGivenBackForTesting() { return gGivenBack.load(); }

}  // namespace fnd
