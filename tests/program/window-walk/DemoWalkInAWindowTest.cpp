// The demo walk played by `campus --window --walk` on a virtual display at the two ends of
// the common sizes: 1366 × 768 (the window fitted at 1.35 pixels a point) and 3840 × 2160
// (3.80), the larger dragged through bursts of sizes while the walk goes on. The walk plays
// through, the window closes cleanly, and the program's output holds no sanitizer's report.
// In the tsan preset this is where the window, the workers and the screens run together
// under ThreadSanitizer; its first report ends the program (halt_on_error).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Paths.h"
#include "xvfb/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The guards against a program that hangs, far past what a loaded machine takes: the walk
// ends by itself on a step that finds nothing, so only a walk that stops moving is waited
// out. The program ends itself after kProgramGuard (an abandoned run), the test first.
constexpr auto kWindowGuard = 300s;
constexpr auto kNoNewSnapshot = 600s;
constexpr auto kEndGuard = 300s;
constexpr const char* kProgramGuard = "3000";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What of a program's log tells why it ended: a sanitizer's first report, or else the end,
// where the line of a failed step is.
std::string tail(const std::string& log) {
    if (const auto report = log.find("Sanitizer"); report != std::string::npos) {
        const auto line = log.rfind('\n', report);
        return log.substr(line == std::string::npos ? 0 : line + 1, 30000);
    }
    return log.size() > 6000 ? log.substr(log.size() - 6000) : log;
}

std::size_t snapshotSteps() {
    std::ifstream in(CAMPUS_DEMO_WALK);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind("snapshot ", 0) == 0;
    return n;
}

std::size_t filesIn(const std::string& dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

// The program in a window on a display of its own, against the local school and its chat
// server, playing the demo walk.
class WalkInAWindow {
public:
    WalkInAWindow(int width, int height) : display_(width, height) {}
    ~WalkInAWindow() {
        if (pid_ > 0) chatserver::stopProgram(pid_, 5);
    }

    ::testing::AssertionResult start() {
        if (!display_.ok()) return ::testing::AssertionFailure() << display_.error();
        if (!chat_) return ::testing::AssertionFailure() << "the chat server did not start: " << error_;
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/documents");
        std::ofstream(dir_ + "/settings.json") << school_.settingsJSON(chat_.get());
        pid_ = chatserver::startProgram({"env", "DISPLAY=" + display_.name(), CAMPUS_PROGRAM, "--window", "--config",
                                         dir_ + "/settings.json", "--documents", dir_ + "/documents", "--walk",
                                         CAMPUS_DEMO_WALK, "--snapshots", snapshots(), "--exit-after", kProgramGuard},
                                        log());
        if (pid_ <= 0) return ::testing::AssertionFailure() << "the program did not start";
        const auto id = display_.findWindow("campus", static_cast<double>(kWindowGuard.count()));
        if (!id) return ::testing::AssertionFailure() << "no window titled campus: " << tail(slurp(log()));
        window_ = *id;
        return ::testing::AssertionSuccess();
    }

    // Waits until the walk wrote `count` snapshots; a failure (with the log's end) when the
    // program ended first, on a step that found nothing or on a sanitizer's report, or
    // wrote no snapshot for kNoNewSnapshot.
    ::testing::AssertionResult waitForSnapshots(std::size_t count) {
        std::size_t written = filesIn(snapshots());
        auto deadline = std::chrono::steady_clock::now() + kNoNewSnapshot;
        while (written < count) {
            if (const auto status = ended())
                return ::testing::AssertionFailure() << "the program ended with " << *status << " after "
                                                     << filesIn(snapshots()) << " snapshots: " << tail(slurp(log()));
            if (const std::size_t now = filesIn(snapshots()); now != written) {
                written = now;
                deadline = std::chrono::steady_clock::now() + kNoNewSnapshot;
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure()
                       << "the walk stopped after " << written << " snapshots: " << tail(slurp(log()));
            std::this_thread::sleep_for(200ms);
        }
        return ::testing::AssertionSuccess();
    }

    // Thirty sizes as fast as xdotool sends them, between nearly the display's height and
    // about half of it, back to the size it had.
    ::testing::AssertionResult resizeBurst() {
        int width = 0, height = 0;
        std::string out;
        if (!display_.xdotool({"getwindowgeometry", "--shell", window_}, &out))
            return ::testing::AssertionFailure() << "no geometry for the window";
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        for (int i = 29; i >= 0; --i) {
            const int w = i % 2 ? 1100 + i * 3 : 900 + i * 10, h = i % 2 ? 2000 + i * 5 : 1136 + i * 15;
            if (!display_.xdotool({"windowsize", window_, std::to_string(w), std::to_string(h)}, &out))
                return notResized(out);
        }
        if (!display_.xdotool({"windowsize", window_, std::to_string(width), std::to_string(height)}, &out))
            return notResized(out);
        return ::testing::AssertionSuccess();
    }

    // Closes the window as a window manager does; the program ends by itself, with 0.
    ::testing::AssertionResult close() {
        if (!display_.closeWindow(window_)) return ::testing::AssertionFailure() << "the display is gone";
        const auto deadline = std::chrono::steady_clock::now() + kEndGuard;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto status = ended()) {
                if (*status == 0) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure()
                       << "the program ended with " << *status << ": " << tail(slurp(log()));
            }
            std::this_thread::sleep_for(100ms);
        }
        return ::testing::AssertionFailure() << "the program did not end once its window closed";
    }

    std::string log() const { return dir_ + "/campus.log"; }

private:
    // Why a resize failed: mostly because the program's window is gone, so how it ended.
    ::testing::AssertionResult notResized(const std::string& xdotool) {
        std::this_thread::sleep_for(1s);  // an ending program's last lines
        auto failure = ::testing::AssertionFailure()
                       << "the window could not be resized (xdotool: " << xdotool << "); ";
        if (const auto status = ended())
            return failure << "the program ended with " << *status << ": " << tail(slurp(log()));
        return failure << "the program runs on: " << tail(slurp(log()));
    }
    std::string snapshots() const { return dir_ + "/snapshots"; }
    // The program's exit status once it ended.
    std::optional<int> ended() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    xvfb::Display display_;
    localschool::SampleData data_ = localschool::sampleData();
    localschool::LocalSchool school_{data_};
    std::string error_;
    localschool::ChatServerPtr chat_ = localschool::startChat(data_, &error_);
    std::string dir_ = fnd::Paths::documents() + "/walk";
    std::string window_;
    int pid_ = -1;
};

void expectNoReport(const std::string& log) { EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << tail(log); }

TEST(DemoWalkInASmallWindow, PlaysThroughAndEndsCleanly) {
    WalkInAWindow run(1366, 768);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForSnapshots(snapshotSteps()));
    ASSERT_TRUE(run.close());
    expectNoReport(slurp(run.log()));
}

// Bursts of resizes on the way (a quarter, half and three quarters through, and at the
// end), while screens load and pictures are prepared at the scale the window had.
TEST(DemoWalkInA4KWindow, PlaysThroughBurstsOfResizesAndEndsCleanly) {
    WalkInAWindow run(3840, 2160);
    ASSERT_TRUE(run.start());
    const std::size_t steps = snapshotSteps();
    for (const std::size_t at : {steps / 4, steps / 2, steps * 3 / 4, steps}) {
        ASSERT_TRUE(run.waitForSnapshots(at));
        ASSERT_TRUE(run.resizeBurst());
    }
    std::this_thread::sleep_for(2s);  // the frames for the last sizes drawn before the close
    ASSERT_TRUE(run.close());
    expectNoReport(slurp(run.log()));
}

}  // namespace
