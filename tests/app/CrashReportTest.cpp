/*
 * Checks the crash report from the text of a single report up to the death of a process. Most
 * cases call the handler directly with an AppException and read Exception.txt back from a
 * temporary documents folder. The death cases install the handler in a child process, let an
 * exception escape there from a thread or a queue, and read the file the child left behind. The
 * clock is manual, so the time line of the report can be compared exactly.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/KTFUncaughtExceptionHandler.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"

namespace {

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array and not a string literal, because mkdtemp replaces the X characters in
        // place with the name it chose.
        char pattern[] = "/tmp/crash-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The documents path is a global setting, so the old one is kept and put back in TearDown
        // before the folder is deleted.
        previous = fnd::Paths::documents();
        fnd::Paths::setDocuments(dir);
    }
    void TearDown() override {
        fnd::Paths::setDocuments(previous);
        std::filesystem::remove_all(dir);
    }
    std::string report() {
        std::string text;
        EXPECT_TRUE(fnd::readFile(dir + "/Exception.txt", text));
        return text;
    }
    fnd::WallTime at(int h, int m, int s) {
        fnd::DateParts p;
        p.year = 2026, p.month = 3, p.day = 2, p.hour = h, p.minute = m, p.second = s;
        return fnd::fromDateParts(p);
    }

    fnd::ScopedManualClock clock;
    std::string dir, previous;
};

}  // namespace

TEST_F(CrashReportTest, ReportHasTheExactFormatWithATwelveHourTime) {
    // 15:04:05 is reported as 03:04:05 with no mark for the afternoon. The next test covers the
    // other end: half past midnight is written as 12:30:00, not 00:30:00.
    clock->setNow(at(15, 4, 5));
    UncaughtExceptionHandler(AppException("NSRangeException", "index 3 beyond bounds", {"0 frame one", "1 frame two"}));
    EXPECT_EQ(report(),
              "==异常崩溃报告==\ntime:2026/03/02 03:04:05\nname:\nNSRangeException\nreason:\nindex 3 beyond bounds\n"
              "callStackSymbols:\n0 frame one\n1 frame two");
}

TEST_F(CrashReportTest, EmptyStackEndsWithTheHeadingAndALineFeed) {
    clock->setNow(at(0, 30, 0));
    // The empty vector is given explicitly, since an exception built without a stack argument
    // captures its own.
    UncaughtExceptionHandler(AppException("E", "", std::vector<std::string>{}));
    const std::string text = report();
    EXPECT_TRUE(text.ends_with("reason:\n\ncallStackSymbols:\n")) << text;
    EXPECT_NE(text.find("time:2026/03/02 12:30:00\n"), std::string::npos) << text;
}

TEST_F(CrashReportTest, ALaterCrashReplacesTheReport) {
    // Longer than the report that follows, so that text left over from an incomplete replacement
    // would show up at the end.
    UncaughtExceptionHandler(AppException("First", "a much longer first reason text", {"0 a", "1 b", "2 c"}));
    UncaughtExceptionHandler(AppException("Second", "b", {"0 z"}));
    const std::string text = report();
    EXPECT_EQ(text.find("First"), std::string::npos);
    EXPECT_TRUE(text.ends_with("name:\nSecond\nreason:\nb\ncallStackSymbols:\n0 z")) << text;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
}

TEST_F(CrashReportTest, UnwritableFolderIsIgnored) {
    // A documents path below a plain file can be neither created nor written.
    ASSERT_TRUE(fnd::writeFileAtomically(dir + "/plain", "x"));
    fnd::Paths::setDocuments(dir + "/plain/documents");
    // A handler that runs while the process is already failing must not throw in turn, so a report
    // that cannot be written is dropped quietly.
    EXPECT_NO_THROW(UncaughtExceptionHandler(AppException("E", "r", {})));
    EXPECT_FALSE(std::filesystem::exists(dir + "/plain/documents/Exception.txt"));
}

TEST(AppException, CapturesItsStackAtConstruction) {
    const AppException e("Name", "Reason");
    EXPECT_EQ(e.name(), "Name");
    EXPECT_EQ(e.reason(), "Reason");
    EXPECT_STREQ(e.what(), "Reason");
    EXPECT_GE(e.callStackSymbols().size(), 2u);
    // The report puts one frame on each line, so a line feed inside a frame would break that
    // layout.
    for (const std::string& frame : e.callStackSymbols()) EXPECT_EQ(frame.find('\n'), std::string::npos);
}

TEST(KTFUncaughtExceptionHandler, InstallsItselfAsTheTerminateHandler) {
    // The handler is process-wide; the saved one is restored at the end so that later tests do not
    // run with the crash report installed.
    const std::terminate_handler before = std::get_terminate();
    KTFUncaughtExceptionHandler::setDefaultHandler();
    EXPECT_NE(KTFUncaughtExceptionHandler::getHandler(), before);
    EXPECT_EQ(KTFUncaughtExceptionHandler::getHandler(), std::get_terminate());
    std::set_terminate(before);
}

using CrashReportDeathTest = CrashReportTest;

TEST_F(CrashReportDeathTest, EscapingExceptionsAreReportedBeforeTheProcessEnds) {
    // The block runs in a child process, so the handler installed there does not affect this one,
    // while the report is written to the shared file system and can be read here. The empty
    // pattern accepts whatever the child prints.
    EXPECT_DEATH(
        {
            KTFUncaughtExceptionHandler::setDefaultHandler();
            std::thread([] { throw AppException("NSInvalidArgumentException", "unrecognized selector"); }).join();
        },
        "");
    std::string text = report();
    EXPECT_NE(text.find("name:\nNSInvalidArgumentException\nreason:\nunrecognized selector\ncallStackSymbols:\n"),
              std::string::npos)
        << text;

    EXPECT_DEATH(
        {
            KTFUncaughtExceptionHandler::setDefaultHandler();
            std::thread([] { throw std::out_of_range("vector index"); }).join();
        },
        "");
    text = report();
    // A standard exception has no name or reason fields: the report uses its type name and the
    // text of what().
    EXPECT_NE(text.find("name:\nstd::out_of_range\nreason:\nvector index\ncallStackSymbols:\n"), std::string::npos)
        << text;
    // std::out_of_range carries no stack of its own, so frames below the heading show that the
    // stack was obtained in some other way than from the exception object.
    EXPECT_FALSE(text.ends_with("callStackSymbols:\n")) << "the stack of the throw is missing";

    // Work on a queue or the run loop is no exception: it reaches the report too.
    EXPECT_DEATH(
        {
            KTFUncaughtExceptionHandler::setDefaultHandler();
            fnd::globalQueue().async([] { throw AppException("NSRangeException", "index 3 beyond bounds"); });
            fnd::RunLoop::current().runUntil([] { return false; }, 10.0);
        },
        "");
    // The run loop's condition is never true, so the child waits up to ten seconds for the queued
    // work to bring it down. Had it survived, the block would have finished and the death check
    // would have failed.
    text = report();
    EXPECT_NE(text.find("name:\nNSRangeException\nreason:\nindex 3 beyond bounds\n"), std::string::npos) << text;
}
