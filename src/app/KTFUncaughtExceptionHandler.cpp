/*
 * Turns an exception that nobody caught into a text file before the process dies.
 * setDefaultHandler installs onTerminate, which rethrows the escaped exception to learn its type,
 * wraps a foreign one in an AppException and passes it to UncaughtExceptionHandler; that formats
 * the report and writes it, after which the process aborts.
 */
#include "app/KTFUncaughtExceptionHandler.h"

#include "platform/foundation/RunLoop.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"

namespace {

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
// "St13runtime_error" becomes "std::runtime_error"; a name it cannot read is returned as it came.
std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? readable.get() : name;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

[[noreturn]] void onTerminate() {
    static std::atomic<bool> reported{false};
    // The first caller takes the report; a second thread, or a failure while reporting, goes
    // straight to abort.
    if (!reported.exchange(true)) {
        // Null when terminate was called with no exception in flight, such as by destroying a
        // joinable thread; the process then ends without a report.
        if (std::exception_ptr escaped = std::current_exception()) {
            // An uncaught exception reaches here before any unwinding, so a stack captured
            // now still shows where a foreign exception was thrown.
            try {
                std::rethrow_exception(escaped);
            } catch (const AppException& e) {
                UncaughtExceptionHandler(e);
            } catch (const std::exception& e) {
                UncaughtExceptionHandler(
                    AppException(demangle(typeid(e).name()), e.what(), AppException::captureCallStack(2)));
            } catch (...) {
                // Gives the type even of a thrown value that is no std::exception: `throw 42` is
                // reported as "int" with no reason.
                const std::type_info* type = abi::__cxa_current_exception_type();
                UncaughtExceptionHandler(
                    AppException(type ? demangle(type->name()) : "unknown", "", AppException::captureCallStack(2)));
            }
        }
    }
    std::abort();
}

}  // namespace

// The moment is passed in rather than read here, so the text depends on the arguments and the
// device's zone, not on when it is called.
std::string KTFUncaughtExceptionHandler::reportText(const AppException& exception, fnd::WallTime at) {
    const std::string time = fnd::DateFormatter(kCrashReportTimePattern).format(at);
    return std::string(kCrashReportFormatTitle) + "\ntime:" + time + "\nname:\n" + exception.name() + "\nreason:\n" +
           exception.reason() + "\ncallStackSymbols:\n" + join(exception.callStackSymbols());
}

void UncaughtExceptionHandler(const AppException& exception) {
    const std::string text = KTFUncaughtExceptionHandler::reportText(exception, fnd::Clock::current().now());
    fnd::writeFileAtomically(fnd::Paths::inDocuments(kCrashReportFileName), text, kCrashReportFileMode);
}

void KTFUncaughtExceptionHandler::setDefaultHandler() {
    std::set_terminate(&onTerminate);
    // Exceptions escaping queued work end the process too, so they reach the report.
    fnd::setEscapingExceptionsTerminate(true);
}

std::terminate_handler KTFUncaughtExceptionHandler::getHandler() { return std::get_terminate(); }

std::string KTFUncaughtExceptionHandler::applicationDocumentsDirectory() const { return fnd::Paths::documents(); }
