#include "platform/foundation/FilesWrittenLater.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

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

}  // namespace

// While no worker runs, the disk keeps the old state and readers see the newest; once the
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
        EXPECT_EQ(files.pending(path), std::optional<std::optional<std::string>>(c.after));
        EXPECT_EQ(files.exists(path), c.after.has_value());
        // The program's end writes them, even with no worker to take them.
        files.synchronize();
        fnd::pauseGlobalQueueForTesting(false);
        EXPECT_EQ(onDisk(path), c.after);
        EXPECT_EQ(files.pending(path), std::nullopt);
        EXPECT_EQ(files.exists(path), c.after.has_value());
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
    files.synchronize();
    EXPECT_TRUE(log.contains("settings not written: " + path + ": ")) << log.joined();
    EXPECT_EQ(files.pending(path), std::nullopt);
    EXPECT_FALSE(files.exists(path));
}
