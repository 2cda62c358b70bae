/*
 * Builds exceptions that carry a name, a reason and a call stack, either captured at construction
 * or handed in.
 */
#include "common/AppException.h"

#include <execinfo.h>

#include <cstdlib>

AppException::AppException(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)), callStack_(captureCallStack(1)) {}

AppException::AppException(std::string name, std::string reason, std::vector<std::string> callStackSymbols)
    : name_(std::move(name)), reason_(std::move(reason)), callStack_(std::move(callStackSymbols)) {}

std::vector<std::string> AppException::captureCallStack(int skip) {
    void* frames[128];
    const int count = backtrace(frames, 128);
    std::vector<std::string> lines;
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return lines;
    // Frame 0 is this function; the constructor's skip of 1 drops its own frame too, so its lines
    // start at frame 2.
    for (int i = 1 + skip; i < count; ++i) lines.emplace_back(symbols[i]);
    // backtrace_symbols allocates one block, so the strings are not freed singly.
    std::free(symbols);
    return lines;
}
