#include <fcntl.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "support/foundation/PropertyLists.h"
#include "support/foundation/Unreadable.h"

using namespace fnd;

namespace {
const SettingKey kPort{"test.port", 5222, "chat port"};
const SettingKey kHost{"test.host", "127.0.0.1"};
const SettingKey kRatio{"test.ratio", 0.5};

std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = Paths::inDocuments(name + ".json");
    std::ofstream(path) << text;
    return path;
}
}  // namespace

TEST(Settings, FileOverridesDefaultsAndRejectsMistakesWholly) {
    auto& s = Settings::instance();
    s.reset();
    std::string error;
    ASSERT_TRUE(s.load(writeTemp("ok", R"({"test.port": 5223, "test.ratio": 2})"), &error)) << error;
    EXPECT_EQ(kPort.integer(), 5223);
    EXPECT_EQ(kRatio.value(), Value(2.0));
    EXPECT_EQ(kHost.text(), "127.0.0.1");

    struct Case {
        const char* text;
        const char* needle;
    } cases[] = {{R"({"test.prot": 1})", "unknown setting \"test.prot\""},
                 {R"({"test.port": "5222"})", "must be integer"},
                 {R"({"test.host": 1, "test.port": 1})", "test.host"},
                 {"[1]", "not a JSON object"},
                 {"{", "not JSON"}};
    for (const auto& c : cases) {
        error.clear();
        const std::string path = writeTemp("bad", c.text);
        EXPECT_FALSE(s.load(path, &error)) << c.text;
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(kPort.integer(), 5223) << "a rejected file changes nothing";
    }
    EXPECT_FALSE(s.load("/nonexistent/campus.json", &error));
    s.reset();
    EXPECT_EQ(kPort.integer(), 5222);
}

TEST(Log, CaptureAndMasking) {
    LogCapture capture;
    const int id = Log::addMasker([](std::string line) {
        const auto pos = line.find("secret");
        if (pos != std::string::npos) line.replace(pos, 6, "******");
        return line;
    });
    Log::line(concat("password=", "secret", " n=", 3));
    Log::removeMasker(id);
    Log::line("after");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"password=****** n=3", "after"}));
    EXPECT_FALSE(capture.contains("secret"));
}

// What a line shows of a text from outside: short, cut between two characters, on one line
// and in the order it is written, whatever bytes it holds.
TEST(Log, ATextFromOutsideIsShownShortOnOneLine) {
    const std::string a79(79, 'a');
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", "(none)"},
        {"words", "王五 <2002@campus.test/pc>", "王五 <2002@campus.test/pc>"},
        {"line breaks and other controls", "a\nb\r\tc\x7f", "a?b??c?"},
        {"breaks that are no ASCII", "x\u2028y\u2029z\u0085w", "x?y?z?w"},
        {"direction and format controls", "\u202Egpj.exe \u2066a\u2069\u200B\uFEFF\u061C", "?gpj.exe ?a????"},
        {"bytes that are no UTF-8",
         "a\xC0\xAF\xFF"
         "b\xE6\xB1",
         "a???b?"},
        {"a character at the cut", a79 + "汉字", a79 + "..."},
        {"exactly the bound", a79 + "b", a79 + "b"},
        {"long", std::string(200000, 'x'), std::string(80, 'x') + "..."},
        {"long and all breaks", std::string(1000, '\n'), std::string(80, '?') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownInLog(c.text), c.shown);
    }
    EXPECT_EQ(shownInLog(std::string(3000, 'y') + "\n", 4096), std::string(3000, 'y') + "?");
    // A document keeps its lines, and only them.
    EXPECT_EQ(linesShownInLog("<a>\n\x1b[2J\r\r\n\t\u2028\u202E\u0085</a>\r\n", 80),
              "<a>\n?[2J?\n????"
              "</a>\n");
    EXPECT_EQ(linesShownInLog("", 80), "");
    EXPECT_EQ(linesShownInLog("ab\ncd", 4), "ab\nc...");
}

// Plain text and Chinese are shown without a look-up; that quick pass shows what looking
// up every character shows, character by character and at every cut.
TEST(Log, TheQuickPassShowsWhatLookingUpEachCharacterShows) {
    const auto utf8 = [](UChar32 c) {
        // Surrogates too: three bytes that are no UTF-8.
        std::uint8_t bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    };
    // Every code point, 64 at a time between two letters.
    constexpr std::size_t kWhole = 1024;
    for (UChar32 first = 0; first <= 0x10FFFF; first += 64) {
        std::string text = "a";
        for (UChar32 c = first; c < first + 64; ++c) text += utf8(c);
        text += "z";
        ASSERT_EQ(shownInLog(text, kWhole), detail::shownInLogLookingUpEach(text, kWhole))
            << "from U+" << std::hex << static_cast<std::uint32_t>(first);
    }
    const std::string a79(79, 'a');
    const std::string mixed = "王五\x1b[31m \u2028\u202Egpj.exe\u0085\t" + a79 + "\xC0\xAF，。\u00AD\uFEFF😀\r\n";
    std::string hostile;
    while (hostile.size() < 100000) hostile += mixed;
    const std::size_t kBounds[] = {0, 1, 2, 3, 5, 79, 80, 81, 4096};
    for (const std::string& text :
         {std::string(), std::string("plain words, 42"), a79 + "b", a79 + "bc", a79 + "汉字", std::string("汉字\n"),
          std::string("\x1b"), std::string("é\u00A0\u2070\uFEFE"), std::string("ab\xE6\xB1"), mixed, hostile}) {
        for (const std::size_t bound : kBounds) {
            SCOPED_TRACE(::testing::Message() << "bound " << bound << ", text " << text.substr(0, 40));
            EXPECT_EQ(shownInLog(text, bound), detail::shownInLogLookingUpEach(text, bound));
        }
    }
}

// A line made by a function costs nothing where it is not written.
TEST(Log, ALineMadeByAFunctionIsMadeOnlyWhenWritten) {
    LogCapture capture;
    int made = 0;
    const auto make = [&] {
        ++made;
        return std::string("made");
    };
    {
        Log::Quiet quiet;
        EXPECT_FALSE(Log::writes());
        Log::line(make);
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(Log::writes());
    Log::line(make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"made"});
}

// A console redirected to a file fills no disk: past the bound the file starts over, the
// earlier lines kept in "<file>.1", and lines below the bound are written as they come.
TEST(Log, AConsoleFileStartsOverPastItsBoundKeepingTheEarlierLinesBesideIt) {
    const std::string path = Paths::inDocuments("console.log");
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    ASSERT_GE(file, 0);
    std::fflush(stderr);
    ::dup2(file, 2);
    ::close(file);
    Log::consoleChangedForTesting();
    Settings::instance().set("log.maxBytes", std::int64_t{4096});

    const std::string filler(99, 'x');  // 100 bytes a line with its line feed
    for (int i = 0; i < 100; ++i)
        Log::line(filler.substr(0, 96) + (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));

    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    Log::consoleChangedForTesting();
    Settings::instance().reset();

    const auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string current = read(path), earlier = read(path + ".1");
    EXPECT_LE(current.size(), 4096u);
    EXPECT_LE(earlier.size(), 4096u + 100u);
    EXPECT_GE(earlier.size(), 4096u);
    EXPECT_EQ(current.rfind("(the earlier lines are in console.log.1)\n", 0), 0u) << current.substr(0, 80);
    EXPECT_NE(current.find(filler.substr(0, 96) + "099\n"), std::string::npos);  // the latest line
    // The older lines go whole, in order, as they were written.
    const std::string line = filler.substr(0, 96) + "050\n" + filler.substr(0, 96) + "051\n";
    EXPECT_NE((earlier + current).find(line), std::string::npos);
    EXPECT_EQ((earlier + current).find(filler.substr(0, 96) + "000\n"), std::string::npos);  // two files at most
}

TEST(UserDefaults, PersistsAcrossReload) {
    auto& d = UserDefaults::standard();
    d.set("name", "学生");
    d.set("check", true);
    d.set("n", Value::null());
    d.reload();
    EXPECT_EQ(d.string("name"), "学生");
    EXPECT_TRUE(d.boolean("check"));
    EXPECT_TRUE(d.object("n").isAbsent());
    d.remove("name");
    d.reload();
    EXPECT_TRUE(d.object("name").isAbsent());
    EXPECT_TRUE(std::filesystem::exists(Paths::preferences() + "/defaults.plist"));
}

// Screens that set one key as each of them loads (a list's last update line) write the file
// once, not once each: the value a key already holds writes nothing, a new one is written.
TEST(UserDefaults, OnlyAChangeIsWritten) {
    auto& d = UserDefaults::standard();
    const std::string file = Paths::preferences() + "/defaults.plist";
    d.set("line", "最后更新: 2026/3/2 08:00");
    ASSERT_TRUE(d.synchronize());
    std::filesystem::remove(file);
    d.set("line", "最后更新: 2026/3/2 08:00");
    d.remove("absent");
    EXPECT_TRUE(d.synchronize());
    EXPECT_FALSE(std::filesystem::exists(file));
    d.set("line", "最后更新: 2026/3/2 08:01");
    d.reload();
    EXPECT_EQ(d.string("line"), "最后更新: 2026/3/2 08:01");
    d.remove("line");
    d.reload();
    EXPECT_TRUE(d.object("line").isAbsent());
}

// The file is written on workers, the setter not waiting: keys set from two threads at once,
// each many times, end in the file as they were set last, never an earlier state after it.
TEST(UserDefaults, TheFileEndsWithTheLastValuesSetFromAnyThread) {
    auto& d = UserDefaults::standard();
    const auto burst = [&d](const std::string& key) {
        for (int i = 1; i <= 200; ++i) d.set(key, std::to_string(i));
    };
    std::thread other(burst, "other");
    burst("main");
    other.join();
    ASSERT_TRUE(d.synchronize());
    d.reload();
    EXPECT_EQ(d.string("main"), "200");
    EXPECT_EQ(d.string("other"), "200");
    d.remove("main");
    d.remove("other");
    d.reload();
    EXPECT_TRUE(d.object("main").isAbsent());
}

// A defaults file that holds no dictionary, or cannot be opened, reads as empty, with a line
// naming it and why, and stays as it is until the first change, which keeps it aside under a
// name of its own before writing: a later damage never replaces an earlier copy.
TEST(UserDefaults, ADamagedFileIsToldKeptAsideAndReplacedAtTheFirstChange) {
    ScopedManualClock clock;  // 2026-03-02 08:00 in Shanghai: every copy is kept in the same second
    auto& d = UserDefaults::standard();
    const std::string file = Paths::preferences() + "/defaults.plist";
    const std::string kept = file + ".damaged-20260302-080000";
    const std::string whole = *toPropertyList(Value(ValueMap{{"name", "学生"}, {"check", true}}));
    struct Case {
        std::string name, bytes, reason;
        bool unreadable = false;
    };
    std::vector<Case> cases = {
        {"empty", "", "not a property list: line 1: "},
        {"cut short", whole.substr(0, whole.size() / 2), "not a property list: line "},
        {"no property list", "name = 学生\n", "not a property list: line 1: "},
        {"junk", std::string(1, '\0') + "\xff\xfe junk <plist>\x01", "not a property list: a NUL byte at byte 0"},
        {"a list", *toPropertyList(Value(ValueList{"学生"})), "no dictionary"},
        {"no read permission", whole, "cannot read (Permission denied)", true},
    };
    for (auto& damaged : testsupport::damagedLists()) cases.push_back({damaged.name, damaged.bytes, damaged.reason});
    std::vector<std::string> keptNames;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileAtomically(file, c.bytes, 0600));
        LogCapture log;
        {
            std::optional<testsupport::UnreadableFile> unreadable;
            if (c.unreadable) unreadable.emplace(file);
            d.reload();
        }
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_EQ(log.lines()[0].rfind("user defaults: " + file + ": " + c.reason, 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("the damaged file kept aside"), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(d.object("name").isAbsent());
        std::string onDisk;
        ASSERT_TRUE(readFile(file, onDisk));
        EXPECT_EQ(onDisk, c.bytes);  // reading leaves it as it is

        d.set("name", "新生");
        ASSERT_TRUE(d.synchronize());
        keptNames.push_back(keptNames.empty() ? kept : kept + "-" + std::to_string(keptNames.size() + 1));
        ASSERT_TRUE(readFile(keptNames.back(), onDisk));
        EXPECT_EQ(onDisk, c.bytes);
        EXPECT_TRUE(log.contains("kept as " + keptNames.back()));
        const auto written = readPropertyList(file);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, Value(ValueMap{{"name", "新生"}}));
        d.reload();
        EXPECT_EQ(d.string("name"), "新生");
    }
    // Every copy is still there as it was kept.
    for (std::size_t i = 0; i < keptNames.size(); ++i) {
        std::string onDisk;
        ASSERT_TRUE(readFile(keptNames[i], onDisk));
        EXPECT_EQ(onDisk, cases[i].bytes) << keptNames[i];
        std::filesystem::remove(keptNames[i]);
    }
    d.remove("name");
    ASSERT_TRUE(d.synchronize());
}
