// The program killed (SIGKILL) at a random moment while it stores a backlog of one-to-one
// messages that the local school's chat server kept for the student: at the next login
// every message is stored, each once. The server hands a backlog over all at once and
// forgets each message as the program acknowledges it, so what the program had not stored
// when it died comes again; what it had stored and not yet acknowledged comes again too,
// and is known by its id. CAMPUS_CRASH_RUNS=N plays it N times (once by default), each with
// a backlog and a store of its own, and prints what each run had stored when it was killed
// and after the next login.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "RunProgram.h"
#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Paths.h"
#include "platform/xmpp/Stanza.h"
#include "store/DBManager.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"

namespace {

constexpr int kBacklog = 1500;
constexpr const char* kSender = "346";  // the classmate 李四

using SteadyClock = std::chrono::steady_clock;

// The one-to-one messages of one run in a store: how many rows and how many ids.
struct Stored {
    int rows = 0;
    int ids = 0;
};

// Reads the store while the program writes it (the store keeps a write-ahead log, so a
// reader never holds the writer up); nothing while it has no such table yet.
class StoreReader {
public:
    StoreReader(std::string path, int run) : path_(std::move(path)), prefix_("r" + std::to_string(run) + "-%") {}
    ~StoreReader() { close(); }

    std::optional<Stored> read() {
        if (!db_ && (!std::filesystem::exists(path_) ||
                     sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)) {
            close();
            return std::nullopt;
        }
        sqlite3_stmt* statement = nullptr;
        std::optional<Stored> out;
        if (sqlite3_prepare_v2(db_,
                               "SELECT COUNT(*), COUNT(DISTINCT msgid) FROM T_HEADLINE_MSG "
                               "WHERE umcidsender = ?1 AND content LIKE ?2",
                               -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, std::atoll(kSender));
            sqlite3_bind_text(statement, 2, prefix_.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                out = Stored{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)};
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    void close() {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    std::string path_;
    std::string prefix_;
    sqlite3* db_ = nullptr;
};

// Sends the run's backlog to the student, who is away: as the classmate's client writes
// them, most in the chat's own form ("name/id" under the stanza's id), every tenth as a
// standard client sends it, with neither id nor subject. Back once the server has kept all.
::testing::AssertionResult sendBacklog(const chatserver::ProsodyServer& server, const std::string& password,
                                       const std::string& student, int run) {
    xmpp::testing::RecordingDelegate rec;
    auto stream = xmpp::makeGlooxStream();
    stream->setDelegate(&rec);
    if (!stream->connect(xmpp::testing::prosodyOptions(server, kSender, "backlog")) ||
        !xmpp::testing::waitFor([&] { return rec.has("connect"); }) || !stream->authenticate(password) ||
        !xmpp::testing::waitFor([&] { return rec.has("authenticate"); }))
        return ::testing::AssertionFailure() << "the classmate did not log in";
    const std::string prefix = "r" + std::to_string(run) + "-";
    for (int i = 0; i < kBacklog; ++i) {
        xmpp::Element m("message");
        m.setAttribute("type", "chat");
        m.setAttribute("to", student + "@" + server.domain());
        if (i % 10 != 0) {
            m.setAttribute("id", prefix + "c" + std::to_string(i));
            m.addChild(xmpp::Element("subject", "李四/" + prefix + "c" + std::to_string(i)));
        }
        m.addChild(xmpp::Element("body", prefix + std::to_string(i)));
        stream->send(m);
    }
    stream->send(xmpp::pingRequest("kept"));
    const bool kept = xmpp::testing::waitFor([&] { return rec.has("iq:result"); }, 60);
    stream->teardown();
    if (!kept) return ::testing::AssertionFailure() << "the server did not answer after the backlog";
    return ::testing::AssertionSuccess();
}

// Waits until pred holds, looking every millisecond; false after `seconds`.
template <typename Pred>
bool waitUntil(Pred pred, double seconds) {
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (SteadyClock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int runsAsked() {
    const char* runs = std::getenv("CAMPUS_CRASH_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 1;
}

}  // namespace

TEST(ProgramCrash, ABacklogCutShortByAKillIsStoredWholeAtTheNextLogin) {
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    std::string error;
    auto chat = localschool::startChat(data, &error);
    ASSERT_TRUE(chat) << error;
    const std::string base = fnd::Paths::documents() + "/crash";
    std::mt19937 random{std::random_device{}()};

    for (int run = 1; run <= runsAsked(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string dir = base + "/" + std::to_string(run);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        programtest::writeFile(dir + "/settings.json", school.settingsJSON(chat.get()));
        localschool::writeSavedSession(dir, data);
        ASSERT_TRUE(sendBacklog(*chat, data.chatPassword, data.umcid(), run)) << chat->log();

        const std::vector<std::string> program = {
            CAMPUS_PROGRAM, "--config", dir + "/settings.json", "--documents", dir, "--exit-after", "900"};
        StoreReader reader(dir + "/" + StoreSchema::kDatabaseFileName, run);
        auto stored = [&] { return reader.read().value_or(Stored{}); };

        // Killed once the store holds a random part of the backlog, a moment later still.
        const int pid = chatserver::startProgram(program, dir + "/first.err");
        ASSERT_GT(pid, 0);
        const int killAt = std::uniform_int_distribution<int>(1, kBacklog * 9 / 10)(random);
        const bool begun = waitUntil([&] { return stored().rows >= killAt; }, programtest::kGuardSeconds);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 10000)(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const Stored atKill = stored();
        ASSERT_TRUE(begun) << "the backlog was not being stored: " << atKill.rows << " rows\n" << chat->log();

        // The next login: every message, once.
        const int again = chatserver::startProgram(program, dir + "/next.err");
        ASSERT_GT(again, 0);
        waitUntil([&] { return stored().rows >= kBacklog; }, programtest::kGuardSeconds);
        // Anything stored twice would come with the rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        chatserver::stopProgram(again);
        const Stored after = stored();
        std::cout << "run " << run << ": killed with " << atKill.rows << " of " << kBacklog
                  << " stored; after the next login " << after.rows << " rows, " << after.ids << " ids" << std::endl;
        EXPECT_EQ(after.rows, kBacklog);
        EXPECT_EQ(after.ids, kBacklog);
    }
}
