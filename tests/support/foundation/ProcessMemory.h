#pragma once
// The process's resident memory as the kernel counts it: for benchmarks that measure what a
// piece of work holds at its peak.
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

// A size of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
inline std::size_t statusBytes(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    return 0;
}

inline std::size_t residentBytes() { return statusBytes("VmRSS"); }
// The peak since the last resetPeak().
inline std::size_t peakResidentBytes() { return statusBytes("VmHWM"); }
// "5" starts the peak resident size anew from the current one.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace testsupport
