#pragma once
// The project's exception base: a name, a reason and the call stack where it was made,
// which the crash report writes out when one escapes.
#include <exception>
#include <string>
#include <vector>

// The crash report's file in the documents folder: written when an exception escapes
// (app/KTFUncaughtExceptionHandler), read whole by the feedback screen.
inline constexpr const char* kCrashReportFileName = "Exception.txt";

class AppException : public std::exception {
public:
    AppException(std::string name, std::string reason);
    // For tests and for exceptions built from elsewhere: the stack given, nothing captured.
    AppException(std::string name, std::string reason, std::vector<std::string> callStackSymbols);

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const std::vector<std::string>& callStackSymbols() const { return callStack_; }
    const char* what() const noexcept override { return reason_.c_str(); }

    // The caller's stack, one line per frame, innermost first, without this function's frame
    // and `skip` more.
    static std::vector<std::string> captureCallStack(int skip = 0);

private:
    std::string name_, reason_;
    std::vector<std::string> callStack_;
};
