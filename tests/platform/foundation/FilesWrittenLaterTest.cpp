#include "platform/foundation/FilesWrittenLater.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/HeldWrites.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "later-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

std::optional<std::string> onDisk(const std::string& path) {
    std::string bytes;
    return fnd::readFile(path, bytes) ? std::optional(bytes) : std::nullopt;
}

// What a reader sees of path: the change on its way, else the disk.
std::optional<std::string> asRead(const fnd::FilesWrittenLater& files, const std::string& path) {
    if (auto later = files.pending(path)) return *later ? std::optional((*later)->bytes()) : std::nullopt;
    return onDisk(path);
}

using HeldDisk = testsupport::HeldWrites;

}  // namespace

// While the writer waits, the disk keeps the old state and readers see the newest; once the
// writes are done, the disk holds the newest state, whatever came between.
TEST(FilesWrittenLater, ReadersSeeTheNewestStateAtOnceAndTheDiskGetsItInOrder) {
    struct Step {
        bool write;  // else a removal
        const char* bytes;
    };
    struct Case {
        const char* name;
        std::optional<std::string> before;  // the file as it was
        std::vector<Step> steps;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"written", std::nullopt, {{true, "one"}}, "one"},
        {"replaced twice", "old", {{true, "one"}, {true, "two"}}, "two"},
        {"written, removed", "old", {{true, "one"}, {false, ""}}, std::nullopt},
        {"removed, written", "old", {{false, ""}, {true, "two"}}, "two"},
        {"removed where there is none", std::nullopt, {{false, ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const std::string path = folder.path + "/file.plist";
        if (c.before) {
            ASSERT_TRUE(fnd::writeFileAtomically(path, *c.before));
        }
        fnd::FilesWrittenLater files;
        fnd::pauseGlobalQueueForTesting(true);
        for (const Step& step : c.steps) {
            if (step.write) files.write(path, step.bytes, 0600, "not written: ");
            else files.remove(path, "not removed: ");
        }
        EXPECT_EQ(onDisk(path), c.before);
        EXPECT_EQ(asRead(files, path), c.after);
        EXPECT_EQ(files.exists(path), c.after.has_value());
        EXPECT_EQ(files.unwritten(), std::vector<std::string>{path});
        fnd::pauseGlobalQueueForTesting(false);
        EXPECT_TRUE(files.synchronize());
        EXPECT_EQ(onDisk(path), c.after);
        EXPECT_EQ(files.pending(path), std::nullopt);
        EXPECT_EQ(files.exists(path), c.after.has_value());
        EXPECT_TRUE(files.unwritten().empty());
        if (c.after) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
}

TEST(FilesWrittenLater, AWriteThatFailsIsToldInALineAndTheFileReadsAsItIs) {
    Folder folder;
    const std::string path = folder.path + "/gone/file.plist";  // no such folder
    fnd::LogCapture log;
    fnd::FilesWrittenLater files;
    files.write(path, "one", 0600, "settings not written: ");
    EXPECT_TRUE(files.synchronize());
    EXPECT_TRUE(log.contains("settings not written: " + path + ": ")) << log.joined();
    EXPECT_EQ(files.pending(path), std::nullopt);
    EXPECT_FALSE(files.exists(path));
}

// A logout (the settings, the session and the password removed) and the classmate's login
// (his password, then his session, then the settings made anew), asked for while the disk
// holds the writes: whatever the disk holds of the three files at any moment is a state the
// program had, in the order it had them. Never the student's session beside the classmate's
// password, which the next start would log in with.
TEST(FilesWrittenLater, TheDiskOnlyEverHoldsAStateOfTheFilesTheProgramHadInItsOrder) {
    using State = std::array<std::optional<std::string>, 3>;
    Folder folder;
    const std::array<std::string, 3> paths = {folder.path + "/data.plist", folder.path + "/secrets.plist",
                                              folder.path + "/setting.plist"};
    fnd::FilesWrittenLater files;
    const auto disk = [&] { return State{onDisk(paths[0]), onDisk(paths[1]), onDisk(paths[2])}; };
    const auto read = [&] { return State{asRead(files, paths[0]), asRead(files, paths[1]), asRead(files, paths[2])}; };
    files.write(paths[0], "student's session", 0600, "");
    files.write(paths[1], "student's password", 0600, "");
    files.write(paths[2], "sound off", 0600, "");
    ASSERT_TRUE(files.synchronize());

    // The states the program has, one change after another, and those the disk goes through:
    // as each change reaches the disk, and at the end.
    std::vector<State> had{read()}, seen;
    fnd::FilesWrittenLater::setWriteHookForTesting([&](const std::string&) { seen.push_back(disk()); });
    fnd::pauseGlobalQueueForTesting(true);
    const auto change = [&](int file, std::optional<std::string> bytes) {
        if (bytes) files.write(paths[file], *bytes, 0600, "");
        else files.remove(paths[file], "");
        had.push_back(read());
    };
    change(2, std::nullopt);
    change(0, std::nullopt);
    change(1, std::nullopt);
    change(1, "classmate's password");
    change(0, "classmate's session");
    change(2, "defaults");
    change(2, "sound on");
    fnd::pauseGlobalQueueForTesting(false);
    ASSERT_TRUE(files.synchronize());
    fnd::FilesWrittenLater::setWriteHookForTesting(nullptr);
    seen.push_back(disk());

    std::size_t at = 0;
    for (const State& state : seen) {
        const auto found = std::find(had.begin() + static_cast<std::ptrdiff_t>(at), had.end(), state);
        ASSERT_NE(found, had.end()) << "the disk held " << state[0].value_or("-") << " / " << state[1].value_or("-")
                                    << " / " << state[2].value_or("-") << ", no state the program had after the " << at
                                    << "th";
        at = static_cast<std::size_t>(found - had.begin());
    }
    EXPECT_EQ(seen.back(), had.back());
}

// A disk that does not answer: the wait for it ends at its time, naming the files still to be
// written; the changes go on once the disk answers, in order.
TEST(FilesWrittenLater, AWaitForADiskThatDoesNotAnswerEndsInTimeAndSaysWhatIsLeft) {
    Folder folder;
    const std::string first = folder.path + "/defaults.plist", second = folder.path + "/setting.plist";
    fnd::FilesWrittenLater files;
    HeldDisk held;
    files.write(first, "one", 0600, "");
    ASSERT_TRUE(held.reached(first));
    files.write(second, "two", 0600, "");
    files.write(first, "three", 0600, "");
    EXPECT_FALSE(files.synchronize(0.05));
    EXPECT_EQ(files.unwritten(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(asRead(files, first), "three");
    held.release();
    EXPECT_TRUE(files.synchronize());
    EXPECT_TRUE(files.unwritten().empty());
    EXPECT_EQ(onDisk(first), "three");
    EXPECT_EQ(onDisk(second), "two");
}

// What waits for the files written later to be on the disk waits a few seconds at most for a
// disk that does not answer: a change of documents folder goes on with a line naming what is
// left, and the user defaults reloaded read what was set, as it is on its way.
TEST(FilesWrittenLater, ADiskThatDoesNotAnswerHoldsAChangeOfFolderOrAReloadAFewSecondsAtMost) {
    const std::string documents = fnd::Paths::documents();
    const std::string file = fnd::Paths::preferences() + "/defaults.plist";
    auto& defaults = fnd::UserDefaults::standard();
    Folder other;
    {
        HeldDisk held;
        defaults.set("held.by.the.disk", fnd::Value("yes"));
        ASSERT_TRUE(held.reached(file));
        fnd::LogCapture log;
        // On threads of their own: a wait for the disk holds them, not the test.
        auto reloaded = std::async(std::launch::async, [&] {
            defaults.reload();
            return defaults.string("held.by.the.disk");
        });
        const bool reloadReturned = reloaded.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        auto moved = std::async(std::launch::async, [&] { fnd::Paths::setDocuments(other.path); });
        const bool moveReturned = moved.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        held.release();
        EXPECT_TRUE(reloadReturned);
        EXPECT_EQ(reloaded.get(), "yes");
        EXPECT_TRUE(moveReturned);
        moved.get();
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("Paths: the disk did not answer within 3 s; not on it yet: ") &&
                   line.find(file) != std::string::npos;
        })) << log.joined();
    }
    fnd::Paths::setDocuments(documents);
    defaults.reload();
    EXPECT_EQ(defaults.string("held.by.the.disk"), "yes");
    defaults.remove("held.by.the.disk");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(onDisk(file)->find("held.by.the.disk"), std::string::npos);
}

// Changes asked for from several threads at once: each thread's in its order, the files
// ending as each was asked for last.
TEST(FilesWrittenLater, ChangesFromSeveralThreadsAtOnceEndAsEachWasAskedForLast) {
    Folder folder;
    fnd::FilesWrittenLater files;
    std::vector<std::thread> threads;
    std::atomic<bool> outOfOrder{false};
    constexpr int kChanges = 100;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string path = folder.path + "/" + std::to_string(t);
            for (int i = 1; i <= kChanges; ++i) {
                if (i % 10 == 0) files.remove(path, "");
                else files.write(path, std::to_string(i), 0600, "");
                // What a reader sees is never older than what this thread asked for.
                const auto now = asRead(files, path);
                if (now != (i % 10 == 0 ? std::nullopt : std::optional(std::to_string(i)))) outOfOrder = true;
            }
            files.write(path, "last", 0600, "");
        });
    for (auto& t : threads) t.join();
    ASSERT_TRUE(files.synchronize());
    EXPECT_FALSE(outOfOrder);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(onDisk(folder.path + "/" + std::to_string(t)), "last");
}
