// A launcher clicked twice: two starts of `campus --window` on one documents folder at once,
// on an X server that starts afresh when its last client leaves, as X servers do unless
// told otherwise. Whatever the order, one program shows its window and the other ends with
// exit code 4. The start that holds the folder may reach the display just as another
// program's connection leaves it (the second start's, which looked for a window to bring to
// the front, or any other X client's): a server with no other client then starts afresh and
// drops the connection still in its handshake. The held handshake (held-handshake/) puts
// that reset there every time; starts a few milliseconds apart meet it by chance.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "chat-server/Process.h"
#include "local-school/LocalSchool.h"
#include "xvfb/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using programtest::appears;

// Generous: a loaded two-core machine, a sanitizer's build.
constexpr double kWindowSeconds = programtest::kGuardSeconds;

xvfb::Display resettingDisplay() {
    return xvfb::Display(1366, 768, xvfb::Display::SharedMemory::Attached, xvfb::Display::Reset::WhenLastClientLeaves);
}

// One start of the program on the folder of `dir`, its stderr in `log`.
class Start {
public:
    Start(const xvfb::Display& display, const std::string& dir, const std::string& log,
          const std::vector<std::string>& environment = {})
        : log_(log) {
        std::vector<std::string> argv{"env", "DISPLAY=" + display.name()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.insert(argv.end(), {CAMPUS_PROGRAM, "--window", "--config", dir + "/settings.json", "--documents",
                                 dir + "/documents", "--exit-after", "300"});
        pid_ = chatserver::startProgram(argv, log);
    }
    ~Start() {
        if (pid_ > 0) chatserver::stopProgram(pid_, 5);
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    std::string said() const { return programtest::readFile(log_); }
    // Its exit status once it ended within `seconds`.
    std::optional<int> ended(double seconds) {
        if (pid_ <= 0) return std::nullopt;
        const auto status = programtest::endOf(pid_, seconds);
        if (status) pid_ = -1;
        return status;
    }
    // Its window once it shows, within `seconds`; none as soon as the program has ended.
    std::optional<std::string> window(const xvfb::Display& display, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (auto id = display.findWindowOf(pid_, 0.2)) return id;
            if (ended(0)) break;
        }
        return std::nullopt;
    }

private:
    std::string log_;
    int pid_ = -1;
};

std::string folder(const std::string& name, const std::string& settings) {
    const std::string dir = fnd::Paths::documents() + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir + "/documents");
    programtest::writeFile(dir + "/settings.json", settings);
    return dir;
}

// The windows titled campus on show.
std::vector<std::string> windowsOnShow(const xvfb::Display& display) {
    std::string out;
    display.xdotool({"search", "--onlyvisible", "--name", "^campus$"}, &out);
    std::vector<std::string> ids;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ids.push_back(line);
    return ids;
}

// The server is left without clients while a connection of the first start is in its
// handshake (its first, or its second), the last other one gone: the second start's, or
// another program's (xdotool). The first still opens its window, and the second ends with 4.
TEST(TwoStartsTest, AServerStartingAfreshInTheFirstsHandshakeStillLeavesItsWindow) {
    struct Case {
        const char* name;
        bool bySecondStart;
        int connection;  // the first start's connection to the display in its handshake
    };
    const Case cases[] = {
        {"the second start's connection leaves", true, 1},
        {"another X client's connection leaves", false, 1},
        {"another X client leaves during the first start's second handshake", false, 2},
    };
    localschool::LocalSchool school(localschool::sampleData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xvfb::Display display = resettingDisplay();
        ASSERT_TRUE(display.ok()) << display.error();
        const std::string dir = folder("reset", school.settingsJSON());
        const std::string held = dir + "/held";
        fs::create_directories(held);
        Start first(display, dir, dir + "/first.log",
                    {std::string("LD_PRELOAD=") + CAMPUS_HELD_HANDSHAKE, "CAMPUS_HELD_HANDSHAKE=" + held,
                     "CAMPUS_HELD_CONNECTION=" + std::to_string(c.connection)});
        ASSERT_TRUE(appears(held + "/connected", kWindowSeconds)) << first.said();
        if (c.bySecondStart) {
            Start second(display, dir, dir + "/second.log");
            EXPECT_EQ(second.ended(kWindowSeconds), std::optional<int>(4)) << second.said();
            EXPECT_NE(second.said().find("another campus is running"), std::string::npos) << second.said();
        } else {
            EXPECT_TRUE(display.xdotool({"getmouselocation"}));
        }
        programtest::writeFile(held + "/go", "");

        const auto window = first.window(display, kWindowSeconds);
        // The server did drop the program's first connection in its handshake.
        if (c.connection == 1) {
            EXPECT_TRUE(fs::exists(held + "/dropped"));
        }
        EXPECT_TRUE(window) << first.said();
        if (!window) continue;
        EXPECT_EQ(windowsOnShow(display), std::vector<std::string>{*window});
    }
}

// Pairs of starts 0 to 5 ms apart: each time one ends with 4 and the other shows the one
// window on show.
TEST(TwoStartsTest, StartsAFewMillisecondsApartLeaveOneWindowAndOneEndsWith4) {
    localschool::LocalSchool school(localschool::sampleData());
    xvfb::Display display = resettingDisplay();
    ASSERT_TRUE(display.ok()) << display.error();
    for (const int apart : {0, 1, 3, 5}) {
        SCOPED_TRACE(std::to_string(apart) + " ms apart");
        const std::string dir = folder("pair-" + std::to_string(apart), school.settingsJSON());
        Start a(display, dir, dir + "/a.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(apart));
        Start b(display, dir, dir + "/b.log");
        std::optional<int> aEnded, bEnded;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWindowSeconds);
        while (!aEnded && !bEnded && std::chrono::steady_clock::now() < deadline) {
            aEnded = a.ended(0.05);
            bEnded = b.ended(0);
        }
        ASSERT_NE(aEnded.has_value(), bEnded.has_value()) << a.said() << b.said();
        Start& shown = aEnded ? b : a;
        EXPECT_EQ(aEnded ? aEnded : bEnded, std::optional<int>(4)) << a.said() << b.said();
        const auto window = shown.window(display, kWindowSeconds);
        ASSERT_TRUE(window) << shown.said();
        EXPECT_EQ(windowsOnShow(display), std::vector<std::string>{*window});
    }
}

}  // namespace
