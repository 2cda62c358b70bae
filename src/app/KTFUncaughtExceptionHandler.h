#pragma once
// The crash report: when an exception escapes, "Exception.txt" in the documents folder is
// replaced by a report of its name, reason and call stack; the process then ends.
#include <exception>
#include <string>

#include "common/AppException.h"
#include "platform/foundation/Clock.h"

inline constexpr const char* kCrashReportFormatTitle = "==异常崩溃报告==";
// The report quotes what the program held: the user's own, like every file of the
// documents folder.
inline constexpr unsigned kCrashReportFileMode = 0600;
// The time of the report: 12-hour clock without an am/pm marker, device zone.
inline constexpr const char* kCrashReportTimePattern = "yyyy/MM/dd hh:mm:ss";

// The writer: formats the report with the current time and writes it atomically as UTF-8;
// a failed write is ignored.
void UncaughtExceptionHandler(const AppException& exception);

class KTFUncaughtExceptionHandler {
public:
    // Installs the writer as the process's terminate handler, replacing any other.
    static void setDefaultHandler();
    // The process's current terminate handler.
    static std::terminate_handler getHandler();
    // The report text for an exception at a moment.
    static std::string reportText(const AppException& exception, fnd::WallTime at);

    std::string applicationDocumentsDirectory() const;
};
