#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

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
