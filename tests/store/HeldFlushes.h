#pragma once
// A disk that holds the flushes of some files, inside the test's own process: while an object
// lives, each fsync and fdatasync of a file whose path holds the text given waits until the
// object lets go. This program defines both calls, which SQLite and the C++ library reach in
// place of the C library's; without an object they pass at once.
#include <cstddef>
#include <string>

namespace store_test {

class HeldFlushes {
public:
    explicit HeldFlushes(std::string pathPart);
    ~HeldFlushes();  // lets go
    HeldFlushes(const HeldFlushes&) = delete;
    HeldFlushes& operator=(const HeldFlushes&) = delete;

    // The held flushes go to the disk, and those asked for later pass.
    void letGo();
    // Whether a flush has been held since the object was made, once one is or `seconds`
    // (real time) have passed.
    bool heldOne(double seconds = 0) const;
};

}  // namespace store_test
