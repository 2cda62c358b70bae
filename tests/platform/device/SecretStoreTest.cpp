#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/device/SecretStore.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/HeldWrites.h"
#include "support/foundation/PropertyLists.h"
#include "support/store/TempDir.h"

namespace {

// What the file itself holds under name, whatever is still on its way to it.
std::optional<std::string> secretOnDisk(const std::string& path, const std::string& name) {
    auto all = fnd::readPropertyList(path);
    if (!all || !all->isMap() || !all->map()->count(name)) return std::nullopt;
    const auto text = all->map()->at(name).text();
    return text ? std::optional(*text) : std::nullopt;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

}  // namespace

TEST(SecretStoreTest, KeepsSecretsInAFileOnlyTheUserCanRead) {
    campus_test::TempDir dir;
    const std::string path = dir.file("Library/secrets.plist");
    device::SecretStore store(path);
    EXPECT_EQ(store.secret("loginpass"), std::nullopt);

    ASSERT_TRUE(store.setSecret("loginpass", "pa&ss<1>"));
    ASSERT_TRUE(store.setSecret("other", "x"));
    fnd::FilesWrittenLater::shared().synchronize();
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.file("Library")), 0700u);

    // A second object over the same file sees what the first wrote.
    device::SecretStore again(path);
    EXPECT_EQ(again.secret("loginpass"), "pa&ss<1>");
    EXPECT_EQ(again.secret("other"), "x");

    // Read at once, on the disk once a worker has written it, or at once when asked for.
    fnd::pauseGlobalQueueForTesting(true);
    ASSERT_TRUE(again.setSecret("loginpass", "new"));
    EXPECT_EQ(store.secret("loginpass"), "new");
    EXPECT_EQ(secretOnDisk(path, "loginpass"), "pa&ss<1>");
    fnd::pauseGlobalQueueForTesting(false);
    ASSERT_TRUE(again.setSecret("other", "y", device::SecretStore::Write::Now));
    EXPECT_EQ(secretOnDisk(path, "loginpass"), "new");
    EXPECT_EQ(secretOnDisk(path, "other"), "y");
    ASSERT_TRUE(store.removeSecret("loginpass"));
    EXPECT_EQ(store.secret("loginpass"), std::nullopt);
    EXPECT_EQ(store.secret("other"), "y");
    EXPECT_TRUE(store.removeSecret("missing"));
}

// A secret asked for at once on a disk that does not answer: false after a few seconds with a
// line naming the file (the caller keeps what it would have dropped), read at once all the
// same, and on the disk once the disk answers.
TEST(SecretStoreTest, AtOnceOnADiskThatDoesNotAnswerIsRefusedAfterAFewSecondsAndLandsLater) {
    campus_test::TempDir dir;
    const std::string path = dir.file("secrets.plist");
    device::SecretStore store(path);
    fnd::LogCapture log;
    {
        testsupport::HeldWrites held;
        ASSERT_TRUE(store.setSecret("other", "x"));
        ASSERT_TRUE(held.reached(path));
        // On a thread of its own: a wait for the disk holds it, not the test.
        auto written = std::async(std::launch::async,
                                  [&] { return store.setSecret("loginpass", "p", device::SecretStore::Write::Now); });
        const bool returned = written.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        held.release();
        ASSERT_TRUE(returned);
        EXPECT_FALSE(written.get());
        EXPECT_EQ(store.secret("loginpass"), "p");
    }
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("SecretStore: the disk did not answer within 3 s; not on it yet: ") &&
               line.find(path) != std::string::npos;
    })) << log.joined();
    fnd::FilesWrittenLater::shared().synchronize();
    EXPECT_EQ(secretOnDisk(path, "loginpass"), "p");
    // One that cannot be written (a folder where the file would go) is false too.
    const std::string taken = dir.file("taken");
    std::filesystem::create_directories(taken + "/inside");
    EXPECT_FALSE(device::SecretStore(taken).setSecret("loginpass", "q", device::SecretStore::Write::Now));
}

TEST(SecretStoreTest, WidePermissionsOfAnOldFileAreNarrowedOnWrite) {
    campus_test::TempDir dir;
    const std::string path = dir.file("secrets.plist");
    device::SecretStore store(path);
    ASSERT_TRUE(store.setSecret("a", "1"));
    fnd::FilesWrittenLater::shared().synchronize();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(store.setSecret("a", "2"));
    fnd::FilesWrittenLater::shared().synchronize();
    EXPECT_EQ(modeOf(path), 0600u);
}

// A damaged file (nested far deeper than a list is read, or holding a NUL, each of which
// ended the process as it was read) is no secret, said in a line naming the file and why.
TEST(SecretStoreTest, DamagedFileReadsAsNoSecretAndIsReplacedByTheNextWrite) {
    campus_test::TempDir dir;
    const std::string path = dir.file("secrets.plist");
    auto cases = testsupport::damagedLists();
    cases.push_back({"no property list", "not a property list", "not a property list: line 1: "});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path) << c.bytes; }
        device::SecretStore store(path);
        fnd::LogCapture log;
        EXPECT_EQ(store.secret("loginpass"), std::nullopt);
        EXPECT_TRUE(log.contains("SecretStore: unreadable file " + path + ": " + c.reason)) << log.joined();
        ASSERT_TRUE(store.setSecret("loginpass", "p"));
        EXPECT_EQ(store.secret("loginpass"), "p");
        fnd::FilesWrittenLater::shared().synchronize();
        EXPECT_EQ(secretOnDisk(path, "loginpass"), "p");
    }
}

TEST(SecretStoreTest, SharedStoreLivesUnderTheDocumentsFolder) {
    EXPECT_EQ(device::SecretStore::shared().path(), fnd::Paths::inDocuments("Library/secrets.plist"));
}
