#pragma once
// Settings of the process's allocator, made by the program's start (and by a benchmark that
// measures memory as the program holds it).

namespace fnd {

// Blocks of 4 MiB and more (a picture made at a window's scale, a 4K frame's layer) are
// mapped on their own and given back when freed.
void mapLargeBlocksApart();

}  // namespace fnd
