#include "platform/foundation/Allocator.h"

#include <malloc.h>

namespace fnd {

void mapLargeBlocksApart() {
    // glibc would raise this threshold to the size of the first such block freed, up to 32
    // MiB; a window given size after size then kept each size's pictures in the heaps of the
    // workers that made them (173 MB more over twenty bursts of 30 resizes at 4K, against 6
    // MB here).
    constexpr int kOwnMappingBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

}  // namespace fnd
