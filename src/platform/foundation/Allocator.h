#pragma once
// Settings of the process's allocator, made by the program's start (and by a benchmark that
// measures memory as the program holds it), and the free memory its heaps give back.

namespace fnd {

// Blocks of 4 MiB and more (a picture made at a window's scale, a 4K frame's layer) are
// mapped on their own and given back when freed.
void mapLargeBlocksApart();

// How long the main run loop has had no work before the heaps give back what they keep free.
inline constexpr double kIdleBeforeGivingBackSeconds = 10;

// The heaps give the memory they keep free back to the system (on a worker) once the main
// run loop has been idle kIdleBeforeGivingBackSeconds: not while the student goes on, whose
// next screen would touch it anew. Asked again before then, it still happens once. Any
// thread.
void giveBackFreeMemoryWhenIdle();
// How many times the heaps gave it back (tests).
int freeMemoryGivenBackForTesting();

}  // namespace fnd
