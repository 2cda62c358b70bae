// The program ended from outside, as a desktop ends it: SIGTERM, SIGHUP and SIGINT take the
// orderly end of a closed window (the setting just set is in its file, the store closed),
// signals sent together (a session's logout) are one request, a signal more than a second
// into the end ends it at once, and a signal it was started to ignore stays ignored; a
// forced update's exit takes that end too. And a second start on the same documents folder
// ends at once with a line of its own, the first going on untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "chat-server/Process.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/EndSignals.h"
#include "platform/foundation/PropertyList.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

namespace fs = std::filesystem;
using programtest::appears;
using programtest::endOf;
using programtest::kGuardSeconds;
using programtest::readFile;

// The sample student, who goes straight to the tabs, at a school of her own, and a folder
// holding the settings for it and her documents with a saved session.
struct Student {
    using Change = std::function<void(localschool::SampleData&)>;
    localschool::SampleData data;
    localschool::LocalSchool school{data};
    std::string dir;

    int pid = -1;  // the program started in the background

    explicit Student(const std::string& name, const Change& change = nullptr)
        : data([&change] {
              auto d = localschool::sampleData();
              d.completeProfile();
              if (change) change(d);
              return d;
          }()),
          dir(fnd::Paths::documents() + "/" + name) {
        fs::remove_all(dir);
        fs::create_directories(dir + "/documents");
        programtest::writeFile(dir + "/settings.json", school.settingsJSON());
        localschool::writeSavedSession(dir + "/documents", data);
    }
    ~Student() {
        if (pid > 0) chatserver::stopProgram(pid);
    }
    std::vector<std::string> arguments(const std::string& exitAfter) const {
        return {"--config", dir + "/settings.json", "--documents", dir + "/documents", "--exit-after", exitAfter};
    }
    // Run to its end in the foreground, with those arguments more.
    programtest::Outcome run(const std::string& exitAfter, const std::vector<std::string>& more = {}) const {
        std::string line;
        for (const std::string& a : arguments(exitAfter)) line += " " + a;
        for (const std::string& a : more) line += " " + a;
        return programtest::runProgram(line);
    }
    // Started in the background (after `before`, a program that execs it; with `more`
    // arguments), its output in campus.log; at the tabs once they asked the school for the
    // version. The signals it is sent are not ignored, whatever the tests' runner ignores (a
    // background job's SIGINT).
    ::testing::AssertionResult startAtTheTabs(const std::vector<std::string>& before = {},
                                              const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv{"env", "--default-signal=INT,HUP,TERM"};
        argv.insert(argv.end(), before.begin(), before.end());
        argv.push_back(CAMPUS_PROGRAM);
        for (std::string& a : arguments("300")) argv.push_back(std::move(a));
        argv.insert(argv.end(), more.begin(), more.end());
        const std::size_t asked = school.requestBodies("ververify_B").size();
        pid = chatserver::startProgram(argv, dir + "/campus.log");
        if (pid > 0 && school.waitForOperation("ververify_B", 60, asked + 1)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the tabs did not open\n" << log();
    }
    // Sends it the signal.
    ::testing::AssertionResult signal(int signal) const {
        if (::kill(pid, signal) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << std::strerror(errno);
    }
    // How it ended within `seconds` (none: it still runs).
    std::optional<int> ended(double seconds) {
        const auto end = pid > 0 ? endOf(pid, seconds) : std::nullopt;
        if (end) pid = -1;
        return end;
    }
    std::string log() const { return readFile(dir + "/campus.log"); }
    // The saved session as this version saves it, the password in a file of its own: an
    // older file's password is moved at the start, on the main thread, waiting for the disk.
    bool saveSessionAsThisVersionDoes() const {
        const std::string documents = dir + "/documents";
        fs::create_directories(documents + "/Library");
        return fnd::writePropertyList(
                   documents + "/data.plist",
                   fnd::Value(fnd::ValueMap{
                       {"loginname", data.loginname}, {"autologin", "YES"}, {"umcid", std::stod(data.umcid())}})) &&
               fnd::writePropertyList(documents + "/Library/secrets.plist",
                                      fnd::Value(fnd::ValueMap{{"loginpass", data.password}}));
    }
    std::string store() const { return dir + "/documents/teacherCache.sqlite"; }
    // What an orderly end leaves: the setting the tabs made as they opened (written on a
    // worker) in its file, the store closed (its journal folded back into the file).
    void expectEndedInOrder() const {
        const auto defaults = fnd::readPropertyList(dir + "/documents/Library/Preferences/defaults.plist");
        ASSERT_TRUE(defaults && defaults->isMap());
        EXPECT_EQ(defaults->map()->count("ZEBRefreshTableView_LastRefresh"), 1u);
        EXPECT_TRUE(fs::exists(store()));
        EXPECT_FALSE(fs::exists(store() + "-wal"));
    }
};

// The tabs have just opened (the timetable set its last-refresh line as it loaded, a write
// the workers make) and the version check waits for its answer: a signal ends the program
// as closing its window does, its setting written and its store closed.
TEST(ProgramSignals, EachEndsTheProgramAsClosingItsWindowDoes) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        Student student("signal");
        ASSERT_TRUE(student.startAtTheTabs());
        ASSERT_TRUE(student.signal(signal));
        EXPECT_EQ(student.ended(kGuardSeconds), std::optional<int>(0)) << student.log();
        student.expectEndedInOrder();
    }
}

// A session's logout sends SIGTERM and at once SIGHUP: signals that come together are one
// request, the orderly end; so is a signal the program was started to ignore (nohup)
// followed by SIGTERM.
TEST(ProgramSignals, SignalsSentTogetherAreOneOrderlyEndAndOneStartedIgnoredStaysIgnored) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"a session's logout: SIGTERM and at once SIGHUP", {}, {SIGTERM, SIGHUP}},
        {"SIGTERM, SIGHUP and SIGINT", {}, {SIGTERM, SIGHUP, SIGINT}},
        {"nohup: SIGHUP, then SIGTERM", {"nohup"}, {SIGHUP, SIGTERM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Student student("together");
        ASSERT_TRUE(student.startAtTheTabs(c.before));
        for (const int signal : c.signals) ASSERT_TRUE(student.signal(signal));
        EXPECT_EQ(student.ended(kGuardSeconds), std::optional<int>(0)) << student.log();
        student.expectEndedInOrder();
    }
}

// A forced update's alert, whose one button ends the program: its orderly end, as a closed
// window's, not an exit from inside the alert with the store open.
TEST(ProgramEnds, AForcedUpdatesButtonEndsTheProgramInOrder) {
    Student student("forced-update", [](localschool::SampleData& d) { d.version = {"9", "请更新", "True", "x"}; });
    programtest::writeFile(student.dir + "/update.walk", "press 确定\n");
    const programtest::Outcome outcome = student.run("60", {"--walk", student.dir + "/update.walk"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(student.school.requestBodies("ververify_B").size(), 1u);
    student.expectEndedInOrder();
}

// The signals' end around a program of its own whose end holds until the test lets it go
// (end_signals_probe), so that what a signal does while the end runs shows whatever the
// end would take.
class HeldEnd {
public:
    HeldEnd() : dir_(fnd::Paths::documents() + "/held-end") {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~HeldEnd() {
        if (pid_ > 0) chatserver::stopProgram(pid_, 1);
    }
    ::testing::AssertionResult start() {
        pid_ = chatserver::startProgram({"env", "--default-signal=INT,HUP,TERM", END_SIGNALS_PROBE, release()}, log());
        if (pid_ > 0 && says("ready")) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the probe did not start: " << readFile(log());
    }
    void signal(int signal) const { ::kill(pid_, signal); }
    // Whether the probe said the line within `seconds`.
    bool says(const std::string& line, double seconds = kGuardSeconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (readFile(log()).find(line + "\n") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    void letGo() const { programtest::writeFile(release(), ""); }
    std::optional<int> ended(double seconds) {
        const auto end = pid_ > 0 ? endOf(pid_, seconds) : std::nullopt;
        if (end) pid_ = -1;
        return end;
    }

private:
    std::string release() const { return dir_ + "/release"; }
    std::string log() const { return dir_ + "/probe.log"; }
    std::string dir_;
    int pid_ = -1;
};

// Signals sent together while the end holds change nothing: let go, it ends in order. One
// that comes more than a second into the end, while it still holds, ends the program at
// once, by that signal, and not by one that came with the first.
TEST(ProgramSignals, WithinTheEndsFirstSecondSignalsChangeNothingAndALaterOneEndsAtOnce) {
    {
        SCOPED_TRACE("SIGTERM, SIGHUP and SIGINT together, then let go");
        HeldEnd probe;
        ASSERT_TRUE(probe.start());
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) probe.signal(signal);
        ASSERT_TRUE(probe.says("ending"));
        probe.letGo();
        EXPECT_EQ(probe.ended(kGuardSeconds), std::optional<int>(0));
    }
    SCOPED_TRACE("SIGTERM and SIGHUP together, SIGINT more than a second later");
    HeldEnd probe;
    ASSERT_TRUE(probe.start());
    probe.signal(SIGTERM);
    probe.signal(SIGHUP);
    ASSERT_TRUE(probe.says("ending"));
    std::this_thread::sleep_for(std::chrono::duration<double>(fnd::kEndSignalsTogetherSeconds + 0.2));
    probe.signal(SIGINT);
    EXPECT_EQ(probe.ended(kGuardSeconds), std::optional<int>(128 + SIGINT));
}

// The signals' thread would take the main run loop for its own were it the first to ask for
// it: asking before the main thread has one is refused.
TEST(ProgramSignals, AskedBeforeTheMainRunLoopExistsTheSignalsAreRefused) {
    std::string said;
    EXPECT_EQ(chatserver::runProgram({END_SIGNALS_PROBE, "--before-main"}, &said), 3) << said;
    EXPECT_NE(said.find("refused"), std::string::npos) << said;
}

// A disk that does not answer (a hung network home folder) holds every write of the program's
// files: a SIGTERM still ends it within a few seconds, with a line naming what it left
// unwritten, and an exit code that says the end was not whole.
TEST(ProgramEnds, ADiskThatDoesNotAnswerHoldsTheEndAFewSecondsAndALineNamesWhatWasLeft) {
    Student student("held-disk");
    const std::string documents = student.dir + "/documents";
    ASSERT_TRUE(student.saveSessionAsThisVersionDoes());
    ASSERT_TRUE(
        student.startAtTheTabs({std::string("LD_PRELOAD=") + CAMPUS_HELD_DISK, "CAMPUS_HELD_DISK=" + documents}));
    ASSERT_TRUE(student.signal(SIGTERM));
    EXPECT_EQ(student.ended(kGuardSeconds), std::optional<int>(6)) << student.log();
    const std::string log = student.log();
    const auto line = log.find("campus: the disk did not answer within 2 s; left unwritten: ");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find("Library/Preferences/defaults.plist", line), std::string::npos) << log;
}

// The rows of the tables a logout empties, in the store's file at path; none when it
// cannot be read.
std::optional<std::int64_t> rowsALogoutEmpties(const std::string& path) {
    sqlite3* db = nullptr;
    std::optional<std::int64_t> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        rows = 0;
        for (const char* table : StoreSchema::tablesEmptiedOnLogout()) {
            sqlite3_stmt* count = nullptr;
            const std::string sql = std::string("SELECT count(*) FROM ") + table;
            const bool read = sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK &&
                              sqlite3_step(count) == SQLITE_ROW;
            if (read) *rows += sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
            if (!read) {
                rows.reset();
                break;
            }
        }
    }
    sqlite3_close(db);
    return rows;
}

// A notice of the student's, stored as at an earlier start.
bool storeANotice(const Student& student) {
    DBManager store(student.store());
    SchoolNotifyXMPP notice;
    notice.umcid = std::stoll(student.data.umcid());
    notice.conid = 9001;
    notice.title = std::string("期中考试安排");
    const bool stored = store.insertSchoolNotifyTable(notice);
    store.close();
    return stored;
}

// A logout on a disk whose every flush takes half a minute, the store's among them, from the
// moment the student confirms it: the login form shows a few seconds later (the main thread
// waits for no flush of the store), and a SIGTERM then ends the program within the end's
// bound, with a line naming the store it left and the exit status of files left unwritten.
// The logout is whole or not begun: its mark on the disk, and the next start finishes it,
// none of the student's rows, session or password left; or nothing of it on the disk (the
// rows go only after the mark), the student still logged in, whole. The store is sound.
TEST(ProgramEnds, ALogoutOnASlowDiskShowsTheFormAtOnceAndAnEndMeanwhileKeepsItsBound) {
    Student student("slow-logout");
    const std::string documents = student.dir + "/documents";
    ASSERT_TRUE(student.saveSessionAsThisVersionDoes());
    ASSERT_TRUE(storeANotice(student));
    const std::string snapshots = student.dir + "/snapshots";
    programtest::writeFile(student.dir + "/logout.walk",
                           "tab 4\ntap 设置\nscroll 0 600\ntap 退出当前账号\nsnapshot sheet\npress 确定\n"
                           "snapshot form\nwait 600\n");
    constexpr int kHeldSeconds = 30;
    ASSERT_TRUE(
        student.startAtTheTabs({std::string("LD_PRELOAD=") + CAMPUS_HELD_DISK, "CAMPUS_HELD_DISK=" + documents,
                                "CAMPUS_HELD_DISK_ALL=1", "CAMPUS_HELD_DISK_SECONDS=" + std::to_string(kHeldSeconds),
                                "CAMPUS_HELD_DISK_AFTER=" + snapshots + "/sheet.png"},
                               {"--walk", student.dir + "/logout.walk", "--snapshots", snapshots}));
    ASSERT_TRUE(appears(snapshots + "/sheet.png", 120)) << student.log();
    // The flushes held from the sheet on: the form comes long before the first of them ends.
    EXPECT_TRUE(appears(snapshots + "/form.png", kHeldSeconds * 0.8)) << student.log();

    ASSERT_TRUE(student.signal(SIGTERM));
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(student.ended(kHeldSeconds * 2.5), std::optional<int>(6)) << student.log();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::duration<double>(kHeldSeconds / 3.0));
    const std::string log = student.log();
    const auto line = log.find("campus: the disk did not answer within 2 s; left unwritten: ");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find("teacherCache.sqlite", line), std::string::npos) << log;

    const bool marked = fs::exists(documents + "/Library/logout.plist");
    if (!marked) {
        EXPECT_GT(rowsALogoutEmpties(student.store()).value_or(0), 0);
        EXPECT_TRUE(fs::exists(documents + "/data.plist"));
        EXPECT_TRUE(fs::exists(documents + "/Library/secrets.plist"));
    }
    const programtest::Outcome next = student.run("2");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err.find("damaged"), std::string::npos) << next.err;
    if (marked) {
        EXPECT_EQ(rowsALogoutEmpties(student.store()), std::optional<std::int64_t>(0));
        EXPECT_FALSE(fs::exists(documents + "/data.plist"));
        EXPECT_FALSE(fs::exists(documents + "/Library/secrets.plist"));
        EXPECT_FALSE(fs::exists(documents + "/Library/logout.plist"));
    }
}

// A logout a kill cut short (its mark on the disk, the session, the password and the rows
// still there): the next start finishes it before it reads the session, so it logs nobody
// in and leaves nothing of the student.
TEST(ProgramDocuments, AStartFindingALogoutCutShortFinishesItBeforeLoggingIn) {
    Student student("cut-short-logout");
    const std::string documents = student.dir + "/documents";
    ASSERT_TRUE(student.saveSessionAsThisVersionDoes());
    ASSERT_TRUE(storeANotice(student));
    ASSERT_TRUE(fnd::writePropertyList(documents + "/Library/logout.plist",
                                       fnd::Value(fnd::ValueMap{{"settings", fnd::Value(true)}})));

    const programtest::Outcome start = student.run("2");
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_TRUE(student.school.requestBodies("loginverifystudent_V2").empty());
    EXPECT_EQ(rowsALogoutEmpties(student.store()), std::optional<std::int64_t>(0));
    for (const char* file : {"data.plist", "Library/secrets.plist", "Library/logout.plist"})
        EXPECT_FALSE(fs::exists(documents + "/" + file)) << file;
}

// A launcher clicked twice: the second start on the folder says so in one line and ends
// with its own code before it logs in; the first goes on and ends in order. The folder is
// free again once the first has ended, however it ended.
TEST(ProgramDocuments, ASecondStartOnTheSameFolderEndsAndTheFirstGoesOn) {
    Student student("twice-started");
    ASSERT_TRUE(student.startAtTheTabs());
    const programtest::Outcome second = student.run("5");
    EXPECT_EQ(second.status, 4) << second.err;
    EXPECT_EQ(second.err.find('\n'), second.err.size() - 1) << second.err;  // one line
    EXPECT_NE(second.err.find(student.dir + "/documents"), std::string::npos) << second.err;
    EXPECT_EQ(student.school.requestBodies("loginverifystudent_V2").size(), 1u);

    ASSERT_TRUE(student.signal(SIGTERM));
    EXPECT_EQ(student.ended(kGuardSeconds), std::optional<int>(0)) << student.log();
    EXPECT_FALSE(fs::exists(student.store() + "-wal"));

    ASSERT_TRUE(student.startAtTheTabs());
    ASSERT_TRUE(student.signal(SIGKILL));
    ASSERT_TRUE(student.ended(kGuardSeconds));
    const programtest::Outcome after = student.run("1");
    EXPECT_EQ(after.status, 0) << after.err;
}

}  // namespace
