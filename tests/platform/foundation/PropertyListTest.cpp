#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/PropertyLists.h"

using namespace fnd;

namespace {
// The test program's own documents folder, removed when it ends.
std::string tempDir() { return Paths::documents(); }

std::string repeated(const std::string& part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

std::string inPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// How many lists and maps a value nests, down its first members.
std::size_t nestingOf(const Value& v) {
    std::size_t levels = 0;
    for (const Value* at = &v;; ++levels) {
        if (at->list()) {
            if (at->list()->empty()) return levels + 1;
            at = &at->list()->front();
        } else if (at->map()) {
            if (at->map()->empty()) return levels + 1;
            at = &at->map()->begin()->second;
        } else {
            return levels;
        }
    }
}
}  // namespace

TEST(PropertyList, RoundTripsEveryKind) {
    const std::string path = tempDir() + "/round.plist";
    Value v(ValueMap{{"text", "校园 <&>"},
                     {"int", -42},
                     {"big", std::int64_t{1} << 40},
                     {"real", 2.5},
                     {"yes", true},
                     {"bytes", Bytes{0, 1, 255}},
                     {"list", ValueList{1, "two", ValueMap{{"k", false}}}},
                     {"empty", ValueMap{}}});
    std::string error;
    ASSERT_TRUE(writePropertyList(path, v, &error)) << error;
    auto back = readPropertyList(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, v);
}

TEST(PropertyList, FailedWriteLeavesTheOldFileWhole) {
    const std::string path = tempDir() + "/keep.plist";
    const Value old(ValueMap{{"k", "old"}});
    ASSERT_TRUE(writePropertyList(path, old));
    std::string before;
    ASSERT_TRUE(readFile(path, before));

    // A file-size limit makes the write of a large list fail half-way, as a full disk would.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = writePropertyList(path, Value(ValueMap{{"k", std::string(100000, 'x')}}), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(*readPropertyList(path), old);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += e.path().filename().string().rfind("keep.plist", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(PropertyList, UnreadableInputIsAnError) {
    std::string error;
    EXPECT_FALSE(readPropertyList(tempDir() + "/nope.plist", &error));
    EXPECT_NE(error.find("nope.plist"), std::string::npos);
    EXPECT_FALSE(parsePropertyList("<plist><dict><key>a</key>", &error));
}

// The library builds and frees its tree recursively: a list nested 200,000 deep ended the
// process. A list nested deeper than a JSON document may be is refused before the library
// reads it, however its levels are written; up to that bound it reads. So is a binary list
// whose shared objects the library would copy into more than a file of ours ever holds.
TEST(PropertyList, ListsNestedPastTheBoundAreRefusedBeforeTheyAreRead) {
    constexpr std::size_t kBound = kMaxValueNesting;
    const std::string tooDeep = "property list nested deeper than 512 levels";
    // Object 0 refers to every other object, the deepest first, and each object to the next:
    // each object is measured once, its levels found through shorter paths.
    std::vector<std::vector<std::uint32_t>> shortcuts(70001);
    for (std::uint32_t i = 1; i <= 70000; ++i) {
        shortcuts[0].push_back(70001 - i);
        if (i < 70000) shortcuts[i] = {i + 1};
    }
    // Each array refers twice to the next: the library copies what is shared, 2^n arrays.
    const auto doubling = [](std::uint32_t levels) {
        std::vector<std::vector<std::uint32_t>> arrays(levels);
        for (std::uint32_t i = 0; i + 1 < levels; ++i) arrays[i] = {i + 1, i + 1};
        return testsupport::binaryArrays(arrays);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t levels;  // as read; 0: refused
        std::string error = "";
    };
    const Case cases[] = {
        {"XML at the bound", testsupport::nestedXmlList(kBound), kBound},
        {"XML past it", testsupport::nestedXmlList(kBound + 1), 0, tooDeep},
        {"XML 200,000 deep", testsupport::nestedXmlList(200000), 0, tooDeep},
        {"3 MB of <array> never closed", inPlist(repeated("<array>", (std::size_t{3} << 20) / 7)), 0, tooDeep},
        {"dictionaries", inPlist(repeated("<dict><key>k</key>", 600) + repeated("</dict>", 600)), 0, tooDeep},
        {"end tags inside comments", inPlist(repeated("<array><!-- </array> -->", 600)), 0, tooDeep},
        {"end tags inside a document type", inPlist(repeated("<array><!DOCTYPE x [</array>]>", 600)), 0, tooDeep},
        {"a quoted \"/>\" is no empty tag", inPlist(repeated("<array a=\"/>\">", 600)), 0, tooDeep},
        {"a quoted \"?>\" does not end an instruction", inPlist("<?x \"?><!--\" ?>" + repeated("<array>", 600) + "-->"),
         0, tooDeep},
        {"empty arrays side by side", inPlist("<array>" + repeated("<array/><array />", 1000) + "</array>"), 2},
        {"arrays inside a comment", inPlist("<!--" + repeated("<array>", 600) + "--><array><true/></array>"), 1},
        {"arrays inside a string's CDATA",
         inPlist("<array><string><![CDATA[" + repeated("<array>", 600) + "]]></string></array>"), 1},
        {"binary at the bound", testsupport::nestedBinaryList(kBound), kBound},
        {"binary past it", testsupport::nestedBinaryList(kBound + 1), 0, tooDeep},
        {"binary 200,000 deep", testsupport::nestedBinaryList(200000), 0, tooDeep},
        {"binary, 70,000 deep through shared objects", testsupport::binaryArrays(shortcuts), 0, tooDeep},
        {"binary, an array holding itself", testsupport::binaryArrays({{1}, {1}}), 0, "not a property list"},
        {"binary, 10 arrays each referring twice to the next", doubling(10), 10},
        {"binary, 48 arrays each referring twice to the next", doubling(48), 0,
         "property list of more than 1048576 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto value = parsePropertyList(c.bytes, &error);
        if (c.levels == 0) {
            EXPECT_FALSE(value);
            EXPECT_EQ(error, c.error);
        } else {
            ASSERT_TRUE(value) << error;
            EXPECT_EQ(nestingOf(*value), c.levels);
        }
    }
    // The file's name goes with the reason.
    const std::string path = tempDir() + "/deep.plist";
    ASSERT_TRUE(writeFileAtomically(path, testsupport::nestedBinaryList(100000), 0600));
    std::string error;
    EXPECT_FALSE(readPropertyList(path, &error));
    EXPECT_EQ(error, path + ": " + tooDeep);
}

TEST(Paths, AtomicWriteSetsTheModeAndCreatesFoldersPrivately) {
    const std::string dir = tempDir() + "/a/b/c";
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    const std::string path = dir + "/secret";
    ASSERT_TRUE(writeFileAtomically(path, "x", 0600));
    ASSERT_TRUE(writeFileAtomically(path, "y", 0600));  // replacing keeps the mode asked for
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_EQ(text, "y");
    EXPECT_FALSE(readFile(dir, text));  // a folder is not a file
    std::string error;
    EXPECT_FALSE(writeFileAtomically(tempDir() + "/missing/dir/f", "z", 0644, &error));
    EXPECT_NE(error.find("missing/dir/f"), std::string::npos);
}

// A writer killed at any moment leaves nothing but the file itself: the bytes being written
// sit in a file without a name.
TEST(Paths, AWriterKilledWhileWritingLeavesNoCopy) {
    const std::string dir = tempDir() + "/killed";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    const std::string path = dir + "/secrets.plist";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string secret(16 * 1024 * 1024, 'p');  // long enough to be caught writing
        (void)!::write(ready[1], "go", 2);
        for (;;) writeFileAtomically(path, secret, 0600);
    }
    char go[2];
    ASSERT_EQ(::read(ready[0], go, 2), 2);
    ::usleep(150 * 1000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    for (const auto& e : std::filesystem::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "secrets.plist");
}

TEST(Paths, StaleTemporaryFilesAreRemovedAndNothingElse) {
    const std::string dir = tempDir() + "/stale";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"data.plist.tmp-Ab12Cd", true},
        {"Exception.txt.tmp-000000", true},
        {"secrets.plist.x9Y8z7", true},  // as earlier versions named them
        {"data.plist", false},
        {"secrets.plist", false},
        {"Exception.txt.x9Y8z7", false},
        {"notes.tmp-abc", false},
        {"data.plist.tmp-Ab12C!", false},
        {".plist.Ab12Cd", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(writeFileAtomically(dir + "/" + c.name, "x", 0600)) << c.name;
    std::filesystem::create_directory(dir + "/folder.plist.Ab12Cd");  // only files go
    EXPECT_EQ(removeStaleTemporaryFiles(dir), 3);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir + "/folder.plist.Ab12Cd"));
    EXPECT_EQ(removeStaleTemporaryFiles(dir + "/none"), 0);
}
