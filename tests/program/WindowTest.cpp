// `campus --window` on a virtual X display (Xvfb, started here on a free display number and
// stopped afterwards), used through real X events from xdotool against the local school:
// the login by mouse and keyboard up to the tabs, the show-password switch clicked and
// dragged, a drag that scrolls the news list and one that pulls it to refresh, a long press
// that opens the conversation list's sheet, Chinese typed into a field, and the window's
// pixels as the X server has them against the program's snapshot of the same state, also
// after a burst of resizes; a field edited as on a desktop (a click placing the caret,
// selections by Shift and by a drag, copy and paste, Tab on to the next field), Escape and
// Return on an alert, Page Down in an article and Escape back from it; two windows on one
// display without a window manager (the keys where one clicked, Ctrl+Q once the other
// closed, the caret only in the one with the keyboard); the emoticon panel over a chat and
// Escape closing it; the grades' term titles following a page turned by the wheel or a key;
// a click on the notices' pager while it slides, which then rests on a page;
// Return on an alert's bold button, which Right moves, and on a sheet; letters typed while a
// failed login's alert shows, which reach no field, and after it is answered, which reach the
// field whose caret shows; Escape pressed while a login waits, which leaves the alert its
// answer brings up; a chat typed on after Return sent a message and after a message's
// sheet; a second start on the folder, which
// brings the first's window to the front; a display that hangs, which the watchdog ends.
// Four suites (keys and fields, what is drawn, the chat, the start and end), so that a
// parallel CTest runs them side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "RunProgram.h"
#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/TextMetrics.h"
#include "support/http/FakeHttpServer.h"
#include "support/render/ImageCompare.h"
#include "xvfb/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kScale = 2;

// Where the screens put what the tests touch, in points (the phone's 320 × 568 screen).
constexpr ui::Point kAccountField{160, 192}, kPasswordField{160, 239}, kLoginButton{160, 312};
constexpr ui::Point kPasswordSwitch{276, 239};  // at the password field's right end
constexpr double kTabBarY = 568 - 49.0 / 2;
ui::Point tab(int index) { return ui::Point{32 + 64.0 * index, kTabBarY}; }  // five tabs of 64 points
constexpr int kNewsTab = 1, kNoticesTab = 2, kConversationsTab = 3;
constexpr ui::Point kSecondNewsRow{160, 300};
constexpr ui::Point kFaceKey{33, 568 - 22};              // the emoticon key at the left of a chat's input bar
constexpr double kListTop = 64, kListBottom = 568 - 49;  // under the navigation bar, above the tabs

// A window's place on the display, in pixels.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The program in a window on its own virtual display, against the school given.
class WindowRun {
public:
    // The window opens at `scale` pixels a point, or ("") at the size that fits the display.
    explicit WindowRun(const std::string& settings, const std::string& extra = "", const std::string& scale = "2")
        : own_(std::make_unique<xvfb::Display>()), display_(own_.get()) {
        prepare(settings, extra, scale);
    }
    // One of several programs on the display given, at the size that fits it: in a folder
    // of its own, its window found by its process and given the keyboard by nobody.
    WindowRun(xvfb::Display& shared, const std::string& name, const std::string& settings,
              const std::string& extra = "")
        : dir_(fnd::Paths::documents() + "/" + name), display_(&shared) {
        prepare(settings, extra, "");
    }
    ~WindowRun() {
        if (pid_ > 0) chatserver::stopProgram(pid_, 5);
    }

    const std::string& dir() const { return dir_; }
    int pid() const { return pid_; }
    const std::string& window() const { return window_; }
    bool close() const { return display_->closeWindow(window_); }
    // The program's exit status once it ended by itself within `seconds`.
    std::optional<int> exitStatus(double seconds) {
        const auto ended = programtest::endOf(pid_, seconds);
        if (ended) pid_ = -1;
        return ended;
    }
    // A session saved by an earlier login, which logs in by itself at start.
    void saveSession(const localschool::SampleData& data) { localschool::writeSavedSession(dir_ + "/documents", data); }

    ::testing::AssertionResult start() {
        if (!display_->ok()) return ::testing::AssertionFailure() << display_->error();
        if (!launch()) return ::testing::AssertionFailure() << "the program did not start";
        const auto id = own_ ? display_->findWindow("campus", 30) : display_->findWindowOf(pid_, 30);
        if (!id) return ::testing::AssertionFailure() << "no window titled campus: " << slurp(dir_ + "/campus.log");
        window_ = *id;
        if (own_) display_->xdotool({"windowfocus", "--sync", window_});
        const auto at = geometry();
        if (!own_ && at.height > 0) scale_ = at.height / 568.0;
        return ::testing::AssertionSuccess();
    }

    // Only starts the program (on a display that may not answer).
    bool launch() {
        std::vector<std::string> argv{"env",          "DISPLAY=" + display_->name(),
                                      CAMPUS_PROGRAM, "--window",
                                      "--config",     dir_ + "/settings.json",
                                      "--documents",  dir_ + "/documents",
                                      "--exit-after", "300"};
        std::istringstream more(extra_);
        for (std::string word; more >> word;) argv.push_back(word);
        pid_ = chatserver::startProgram(argv, dir_ + "/campus.log");
        return pid_ > 0;
    }

    // Where the window is on the display, in pixels.
    Area geometry() const {
        std::string out;
        Area at;
        if (!display_->xdotool({"getwindowgeometry", "--shell", window_}, &out)) return at;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") at.x = value;
            else if (key == "Y") at.y = value;
            else if (key == "WIDTH") at.width = value;
            else if (key == "HEIGHT") at.height = value;
        }
        return at;
    }
    // Whether the window has the keyboard within `seconds` (a click gives it at once; the
    // program takes it when the window that had it closed).
    bool hasKeyboard(double seconds = programtest::kGuardSeconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (display_->focusedWindow() != window_) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    std::string pixels(double v) const { return std::to_string(static_cast<int>(v * scale_)); }
    void click(ui::Point p) const {
        display_->xdotool({"mousemove", "--window", window_, pixels(p.x), pixels(p.y)});
        std::this_thread::sleep_for(100ms);
        display_->xdotool({"click", "1"});
    }
    // A click at a pixel of the window as it is now.
    void clickPixel(int x, int y) const {
        display_->xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(100ms);
        display_->xdotool({"click", "1"});
    }
    // A click on a text field at a pixel, and the wait until the field's rows show it took
    // the click (its caret): keys sent sooner can reach the program before the click does its
    // work on a loaded machine, and go to the field that had the keyboard before, or to none.
    // Only the field's rows are compared: a caret blinking in another field changes the
    // picture before the click is done.
    void clickFieldPixel(int x, int y) const {
        const auto rows = [y](const ui::Image& img) {
            const int top = std::max(0, y - 16), bottom = std::min(img.height, y + 16);
            const auto row = static_cast<std::size_t>(img.width) * 4;
            if (bottom <= top) return std::string();
            return std::string(reinterpret_cast<const char*>(img.rgba.data()) + static_cast<std::size_t>(top) * row,
                               static_cast<std::size_t>(bottom - top) * row);
        };
        // The picture to compare is taken with the pointer already over the field.
        display_->xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        // Both waits are the best it can do: a caret that blinks elsewhere may keep the
        // picture from settling, and then the keys go after these seconds.
        const auto before = settled(5);
        display_->xdotool({"click", "1"});
        settledWhen([&](const ui::Image& now) { return !before || rows(now) != rows(*before); }, 10);
    }
    void clickField(ui::Point p) const {
        clickFieldPixel(static_cast<int>(p.x * scale_), static_cast<int>(p.y * scale_));
    }
    // Sizes the window as a student dragging its corner would.
    bool resize(int width, int height) const {
        return display_->xdotool({"windowsize", window_, std::to_string(width), std::to_string(height)});
    }
    void type(const std::string& text) const {
        ASSERT_TRUE(display_->addKeysFor(text));
        display_->xdotool({"type", "--delay", "60", text});
    }
    void key(const std::string& name) const { display_->xdotool({"key", name}); }
    // The pointer over a point, no button held.
    void hover(ui::Point p) const {
        display_->xdotool({"mousemove", "--window", window_, pixels(p.x), pixels(p.y)});
        std::this_thread::sleep_for(100ms);
    }
    // A step of the wheel over a point: X's buttons 4 and 5 turn it up and down, 6 and 7
    // push it left and right.
    void wheel(ui::Point p, int button) const {
        hover(p);
        display_->xdotool({"click", std::to_string(button)});
    }
    // Rows [top, bottom) of the window's picture in points, as bytes to compare.
    std::string rows(const ui::Image& img, double top, double bottom) const {
        const auto row = static_cast<std::size_t>(img.width) * 4;
        const auto first = static_cast<std::size_t>(top * scale_), last = static_cast<std::size_t>(bottom * scale_);
        return std::string(reinterpret_cast<const char*>(img.rgba.data()) + first * row, (last - first) * row);
    }
    // Down, moves in steps of 20 ms, a still moment, up: a drag without speed at its end.
    void drag(ui::Point from, ui::Point to, int steps = 10) const {
        display_->xdotool({"mousemove", "--window", window_, pixels(from.x), pixels(from.y), "mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(20ms);
            display_->xdotool({"mousemove", "--window", window_, pixels(from.x + (to.x - from.x) * i / steps),
                               pixels(from.y + (to.y - from.y) * i / steps)});
        }
        std::this_thread::sleep_for(300ms);
        display_->xdotool({"mouseup", "1"});
    }
    // A swipe in ten steps 20 ms apart, released while it moves, and `after` seconds later a
    // click where it was released: one run of xdotool, so nothing comes between them.
    void swipeThenClick(ui::Point from, ui::Point to, double after) const {
        std::vector<std::string> args{"mousemove",    "--window",  window_, pixels(from.x),
                                      pixels(from.y), "mousedown", "1"};
        for (int i = 1; i <= 10; ++i)
            args.insert(args.end(),
                        {"sleep", "0.02", "mousemove", "--window", window_, pixels(from.x + (to.x - from.x) * i / 10),
                         pixels(from.y + (to.y - from.y) * i / 10)});
        args.insert(args.end(), {"mouseup", "1", "sleep", std::to_string(after), "click", "1"});
        display_->xdotool(args);
    }
    void longPress(ui::Point p, double seconds) const {
        display_->xdotool({"mousemove", "--window", window_, pixels(p.x), pixels(p.y), "mousedown", "1"});
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        display_->xdotool({"mouseup", "1"});
    }

    // The window's settled pixels once they pass the test, within `seconds`.
    template <class Test>
    std::optional<ui::Image> settledWhen(Test test, double seconds = programtest::kGuardSeconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
            if (auto now = settled(); now && test(*now)) return now;
        return std::nullopt;
    }

    // The window's pixels as they are now.
    std::optional<ui::Image> grab() const { return display_->grab(window_); }
    // The window's pixels once they stayed the same for half a second (a caret that blinks
    // may keep them from it: settledWhen looks again).
    std::optional<ui::Image> settled(double seconds = 20) const {
        std::optional<ui::Image> last = display_->grab(window_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(500ms);
            auto now = display_->grab(window_);
            if (now && last && now->rgba == last->rgba) return now;
            last = std::move(now);
        }
        return std::nullopt;
    }

private:
    void prepare(const std::string& settings, const std::string& extra, const std::string& scale) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/documents");
        programtest::writeFile(dir_ + "/settings.json", settings);
        extra_ = extra;
        if (!scale.empty()) extra_ += " --scale " + scale;
    }

    std::string dir_ = fnd::Paths::documents() + "/window";
    std::string extra_;
    std::unique_ptr<xvfb::Display> own_;
    xvfb::Display* display_;
    int pid_ = -1;
    std::string window_;
    double scale_ = kScale;
};

// The text with its numeric character references (&#x5F20; and &#24352;) read as UTF-8.
std::string withCharactersRead(const std::string& xml) {
    std::string out;
    for (std::size_t i = 0; i < xml.size();) {
        const auto end = xml.find(';', i);
        if (xml.compare(i, 2, "&#") == 0 && end != std::string::npos) {
            const bool hex = xml[i + 2] == 'x';
            const char32_t c = static_cast<char32_t>(
                std::stoul(xml.substr(i + (hex ? 3 : 2), end - i), nullptr, hex ? 16 : 10));
            out += ui::encodeUtf8(std::u32string(1, c));
            i = end + 1;
        } else {
            out += xml[i++];
        }
    }
    return out;
}

// Rows [top, bottom) of a picture in points, as bytes to compare.
std::string band(const ui::Image& img, double top, double bottom) {
    const auto row = static_cast<std::size_t>(img.width) * 4;
    return std::string(reinterpret_cast<const char*>(img.rgba.data()) + static_cast<std::size_t>(top * kScale) * row,
                       static_cast<std::size_t>((bottom - top) * kScale) * row);
}

// The largest difference of one channel between two bands of pixels of the same size (256
// when the sizes differ). A frame is drawn in bands of rows by threads at once, and cairo
// may cover the edge pixels of a curved shape across a band's edge a few levels apart.
int farthest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return most;
}

double meanBrightness(const ui::Image& img, double top, double bottom) {
    double sum = 0;
    std::size_t n = 0;
    for (int y = static_cast<int>(top * kScale); y < static_cast<int>(bottom * kScale); ++y)
        for (int x = 0; x < img.width; ++x, ++n) {
            const auto* p = img.pixel(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return n ? sum / static_cast<double>(n) : 0;
}

TEST(WindowTest, AStudentLogsInWithTheMouseAndKeyboardAndReachesTheTabs) {
    auto data = localschool::sampleData();
    data.completeProfile();  // the login goes straight to the tabs
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settled());

    run.clickField(kAccountField);
    run.type(data.loginname);
    run.clickField(kPasswordField);
    run.type(data.password);
    run.click(kLoginButton);
    ASSERT_TRUE(school.waitForOperation("loginverifystudent_V2", 30));
    // The tab container's first appearance asks for the version.
    EXPECT_TRUE(school.waitForOperation("ververify_B", 30));
    const auto bodies = school.requestBodies("loginverifystudent_V2");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find(data.loginname), std::string::npos) << bodies[0];
}

TEST(WindowTest, ChineseTypedIntoAFieldAndTheReturnKeyReachTheSchool) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settled());

    run.clickField(kAccountField);
    run.type("张三丰");
    run.key("BackSpace");
    run.key("Return");  // on to the password field
    run.type("mima");
    run.key("Return");  // the password field's return logs in
    ASSERT_TRUE(school.waitForOperation("loginverifystudent_V2", 30));
    const std::string body = withCharactersRead(school.requestBodies("loginverifystudent_V2").front());
    EXPECT_NE(body.find(":loginname>张三</"), std::string::npos) << body;
}

TEST(WindowTest, TheShowPasswordSwitchAnswersAClickAndADrag) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settled());
    run.clickField(kPasswordField);
    run.type("mima");
    // The password's row as the window shows it.
    const auto row = [&] {
        const auto shown = run.settled();
        return shown ? band(*shown, kPasswordField.y - 12, kPasswordField.y + 12) : std::string();
    };
    const std::string masked = row();
    ASSERT_FALSE(masked.empty());
    run.click(kPasswordSwitch);
    const std::string clear = row();
    ASSERT_FALSE(clear.empty());
    EXPECT_NE(clear, masked);
    // Its thumb pushed to the right end hides the password again, to the left shows it.
    run.drag(ui::Point{kPasswordSwitch.x - 12, kPasswordSwitch.y},
             ui::Point{kPasswordSwitch.x + 18, kPasswordSwitch.y});
    EXPECT_EQ(row(), masked);
    run.drag(ui::Point{kPasswordSwitch.x + 12, kPasswordSwitch.y},
             ui::Point{kPasswordSwitch.x - 18, kPasswordSwitch.y});
    EXPECT_EQ(row(), clear);
}

// The colour channels of the window's pixels that differ from the snapshot's picture drawn
// `left` pixels from its left edge, and from white in the margins beside it; none when the
// picture does not fit the window.
std::optional<std::size_t> channelsOffTheSnapshot(const ui::Image& window, const ui::Image& snapshot, int left) {
    if (snapshot.height != window.height || left < 0 || left + snapshot.width > window.width) return std::nullopt;
    std::size_t differing = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const bool picture = x >= left && x < left + snapshot.width;
            for (int c = 0; c < 3; ++c)
                differing += window.pixel(x, y)[c] != (picture ? snapshot.pixel(x - left, y)[c] : 255);
        }
    return differing;
}

TEST(WindowDrawingTest, TheWindowShowsThePixelsOfTheSnapshotOfTheSameState) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON(), "--snapshot " + fnd::Paths::documents() + "/window/screen.png");
    ASSERT_TRUE(run.start());
    run.clickField(kAccountField);
    run.type("20260001");  // a focused field with its caret
    // The snapshot of a settled screen comes a quarter of a second after it settled.
    std::optional<std::size_t> differing;
    for (int attempt = 0; attempt < 20 && differing != std::size_t{0}; ++attempt) {
        const auto window = run.settled();
        ASSERT_TRUE(window);
        std::this_thread::sleep_for(600ms);
        const auto snapshot = net::decodeImage(slurp(run.dir() + "/screen.png"));
        if (!snapshot || snapshot->width != window->width) continue;
        if (const auto off = channelsOffTheSnapshot(*window, *snapshot, 0)) differing = off;
    }
    ASSERT_TRUE(differing) << "no snapshot of the window's size";
    EXPECT_EQ(*differing, 0u);
}

// A student drags the window's corner across a 4K display: thirty sizes as fast as xdotool
// sends them, many coming while the frame for the one before is drawn. What stays is the
// frame for the last size, 900 × 1136: the snapshot's picture at scale 2 in its middle,
// white beside it.
TEST(WindowDrawingTest, AfterABurstOfResizesTheWindowShowsTheFrameForItsLastSize) {
    xvfb::Display display(3840, 2160);
    ASSERT_TRUE(display.ok()) << display.error();
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    const std::string snapshot = fnd::Paths::documents() + "/burst/screen.png";
    WindowRun run(display, "burst", school.settingsJSON(), "--snapshot " + snapshot);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settled());
    constexpr int kSizes = 30;
    for (int i = kSizes - 1; i >= 0; --i) {
        // Between nearly the display's height and about half of it, ending at the smaller.
        ASSERT_TRUE(i % 2 ? run.resize(1100 + i * 3, 2000 + i * 5) : run.resize(900 + i * 10, 1136 + i * 15));
    }
    std::string seen;
    const auto lastSize = [&](const ui::Image& shown) {
        const auto picture = net::decodeImage(slurp(snapshot));
        const auto off = picture ? channelsOffTheSnapshot(shown, *picture, (900 - 640) / 2) : std::nullopt;
        seen = std::to_string(shown.width) + " × " + std::to_string(shown.height) + ", " +
               (off ? std::to_string(*off) + " channels off the snapshot" : "no snapshot to compare");
        return off && *off == 0;
    };
    EXPECT_TRUE(run.settledWhen(lastSize)) << "the window shows " << seen;
}

// The local school with its chat server; the sample student goes straight to the tabs.
struct SchoolWithChat {
    static localschool::SampleData completed(localschool::SampleData d) {
        d.completeProfile();
        return d;
    }
    localschool::SampleData data = completed(localschool::sampleData());
    localschool::LocalSchool school{data};
    std::string error;
    localschool::ChatServerPtr chat = localschool::startChat(data, &error);
};

TEST(WindowDrawingTest, DragsScrollAndRefreshTheNewsAndALongPressOpensTheConversationsSheet) {
    SchoolWithChat local;
    ASSERT_TRUE(local.chat) << local.error;
    auto& [data, school, error, chat] = local;
    WindowRun run(school.settingsJSON(chat.get()));
    run.saveSession(data);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(school.waitForOperation("ververify_B", 30));

    // The news list follows a drag up of 150 points, less the press's slop of 10.
    run.click(tab(kNewsTab));
    const auto before = run.settled();
    ASSERT_TRUE(before);
    const std::size_t listsAsked = school.operations().size();
    run.drag(ui::Point{160, 450}, ui::Point{160, 300});
    const auto after = run.settled();
    ASSERT_TRUE(after);
    const double moved = 140;
    EXPECT_LE(farthest(band(*after, kListTop + 20, kListBottom - moved - 20),
                       band(*before, kListTop + 20 + moved, kListBottom - 20)),
              12);
    EXPECT_NE(band(*after, kListTop + 20, kListBottom - 20), band(*before, kListTop + 20, kListBottom - 20));

    // Back to the top, then pulled down well past it: the list asks the school again.
    run.drag(ui::Point{160, 200}, ui::Point{160, 400});
    ASSERT_TRUE(run.settled());
    const std::size_t askedBefore = school.operations().size();
    run.drag(ui::Point{160, 120}, ui::Point{160, 500}, 16);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (school.operations().size() == askedBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_GT(school.operations().size(), askedBefore) << "the pull asked nothing (asked " << listsAsked << " before)";

    // The first conversation held for a second: its sheet dims the screen; its cancel button
    // at the bottom takes it away again.
    run.click(tab(kConversationsTab));
    const auto list = run.settled();
    ASSERT_TRUE(list);
    run.longPress(ui::Point{160, kListTop + 32}, 1.0);
    const auto sheet = run.settled();
    ASSERT_TRUE(sheet);
    EXPECT_LT(meanBrightness(*sheet, 0, 64), meanBrightness(*list, 0, 64) * 0.8);
    run.click(ui::Point{160, 568 - 8 - 22});
    const auto gone = run.settled();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->rgba, list->rgba);
}

// Resized to another aspect than the phone's, the window draws the screen scaled into its
// middle, the rest white, and a click reaches what is drawn under it: the login form filled
// in and sent by mouse and keyboard.
TEST(WindowDrawingTest, AResizedWindowTakesClicksWhereItDrawsTheScreen) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON(), "", "");
    ASSERT_TRUE(run.start());
    const auto opened = run.settled();
    ASSERT_TRUE(opened);
    // The display is 1024 × 1400 pixels: the height decides the size it opens at.
    EXPECT_EQ(opened->height, 1400);
    EXPECT_EQ(opened->width, 789);

    const double s = 1000.0 / 568;
    const int left = (900 - static_cast<int>(std::lround(320 * s))) / 2;
    const auto pixelAt = [&](ui::Point p) {
        return std::pair<int, int>{left + static_cast<int>(std::lround(p.x * s)),
                                   static_cast<int>(std::lround(p.y * s))};
    };
    // White at the sides (the screen's picture between them is the next test's). The X
    // server has the new size at once, the frame for it comes when the program drew it.
    const auto whiteSides = [&](const ui::Image& img) {
        const auto white = [&](int x, int y) {
            const auto* p = img.pixel(x, y);
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        };
        bool all = img.width == 900 && img.height == 1000;
        for (int y = 0; all && y < img.height; y += 50)
            all = white(0, y) && white(left - 1, y) && white(900 - left, y) && white(899, y);
        return all;
    };
    ASSERT_TRUE(run.resize(900, 1000));
    ASSERT_TRUE(run.settledWhen(whiteSides));

    const auto account = pixelAt(kAccountField);
    run.clickFieldPixel(account.first, account.second);
    run.type(data.loginname);
    const auto password = pixelAt(kPasswordField);
    run.clickFieldPixel(password.first, password.second);
    run.type(data.password);
    const auto login = pixelAt(kLoginButton);
    run.clickPixel(login.first, login.second);
    ASSERT_TRUE(school.waitForOperation("loginverifystudent_V2", 30));
    const auto bodies = school.requestBodies("loginverifystudent_V2");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find(":loginname>" + data.loginname + "</"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find(":loginpass>" + data.password + "</"), std::string::npos) << bodies[0];
}

// The state of the stored one-to-one message with that text: 0 sending, 1 sent (the
// server's receipt came), 2 failed; -1 when there is none.
int messageState(const std::string& store, const std::string& text) {
    sqlite3* db = nullptr;
    int state = -1;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT headlinestate FROM T_HEADLINE_MSG WHERE content = ?", -1, &query, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(query, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW) state = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return state;
}

// The first column of the first row the query gives in the store, as a number; -1 when it
// cannot be read.
int storedNumber(const std::string& store, const std::string& query) {
    sqlite3* db = nullptr;
    int number = -1;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            number = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return number;
}

// Plays the walk in the window until its snapshot `done` is written; false (with the
// program's output) when the walk ended on a step that found nothing.
::testing::AssertionResult playWalk(WindowRun& run, const std::string& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(run.dir() + "/" + done + ".png")) return ::testing::AssertionSuccess();
        if (const auto status = run.exitStatus(0.2))
            return ::testing::AssertionFailure()
                   << "the walk ended with " << *status << ": " << slurp(run.dir() + "/campus.log");
    }
    return ::testing::AssertionFailure() << "the walk did not finish: " << slurp(run.dir() + "/campus.log");
}

// The school's chat server keeps a message to a classmate who is offline: the student's
// message is sent at once (the server's receipt, no failure mark), and the classmate finds
// it in his conversation list when he logs in, in a window of his own.
TEST(WindowChatTest, AMessageToAnOfflineClassmateIsKeptAndShownToHimAtHisLogin) {
    SchoolWithChat local;
    ASSERT_TRUE(local.chat) << local.error;
    auto& [data, school, error, chat] = local;
    const std::string text = "明天一起复习数据结构吗";
    const std::string walkArgs = "--walk " + fnd::Paths::documents() + "/walk.txt --snapshots " +
                                 fnd::Paths::documents() + "/window";
    {
        WindowRun run(school.settingsJSON(chat.get()), walkArgs);
        run.saveSession(data);
        programtest::writeFile(fnd::Paths::documents() + "/walk.txt", "tab 3\nwait 1\ntap 李四\ntap 输入消息\ntype " +
                                                                          text + "\ntap 发送\nwait 1\nsnapshot sent\n");
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(playWalk(run, "sent"));
        EXPECT_NE(chat->log().find("campus: kept a chat message for 346 until they log in"), std::string::npos)
            << chat->log();
        EXPECT_EQ(messageState(run.dir() + "/documents/teacherCache.sqlite", text), 1);
        ASSERT_TRUE(run.close());
        ASSERT_TRUE(run.exitStatus(programtest::kGuardSeconds));
    }

    // The classmate, at a school of his own on the same chat server, logs in afterwards.
    const auto classmate = localschool::sampleClassmate();
    localschool::LocalSchool hisSchool(classmate);
    WindowRun run(hisSchool.settingsJSON(chat.get()), walkArgs);
    run.saveSession(classmate);
    programtest::writeFile(fnd::Paths::documents() + "/walk.txt", "tab 3\nwait 1\ntap " + text + "\nsnapshot shown\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(playWalk(run, "shown"));
    EXPECT_EQ(messageState(run.dir() + "/documents/teacherCache.sqlite", text), 1);
}

// Started on a session saved by an earlier login: at the tabs once their container asked
// the school for the version.
::testing::AssertionResult startAtTheTabs(WindowRun& run, const localschool::SampleData& data,
                                          localschool::LocalSchool& school) {
    run.saveSession(data);
    if (auto started = run.start(); !started) return started;
    if (!school.waitForOperation("ververify_B", 30)) return ::testing::AssertionFailure() << "the tabs did not open";
    return ::testing::AssertionSuccess();
}

// The account field's text starts after its 26-point icon, at x 20 + 26, in 15.1-point type.
double accountTextX(const std::string& before) {
    return 46 + ui::TextMetrics::widthOf(before, ui::Font::systemFont(15.1));
}

TEST(WindowTest, AFieldEditsAsOnADesktopAndKeysAnswerTheAlert) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON());
    ASSERT_TRUE(run.start());
    const auto empty = run.settled();
    ASSERT_TRUE(empty);

    run.clickField(kAccountField);
    run.type("abcdef");
    for (int i = 0; i < 3; ++i) run.key("shift+Left");  // "def" selected
    run.key("ctrl+c");
    run.key("End");
    run.key("ctrl+v");  // abcdefdef
    run.click(ui::Point{accountTextX("abc"), kAccountField.y});
    run.type("X");                       // abcXdefdef: the caret stood where the click was
    std::this_thread::sleep_for(700ms);  // no double click with the drag's press
    run.drag(ui::Point{accountTextX("") + 1, kAccountField.y}, ui::Point{accountTextX("abcX"), kAccountField.y}, 4);
    run.type("Z");   // Zdefdef: typing replaced what the drag selected
    run.key("Tab");  // on to the password field
    run.type("mima");
    run.key("Return");
    ASSERT_TRUE(school.waitForOperation("loginverifystudent_V2", 30));
    const std::string body = school.requestBodies("loginverifystudent_V2").front();
    EXPECT_NE(body.find(":loginname>Zdefdef</"), std::string::npos) << body;

    // The school does not know the student: its alert dims the screen until a key answers it.
    // The account field took the focus back behind it: once Escape, then Return, answered it,
    // what is typed goes there, where its caret shows, and the next login carries it.
    const double bright = meanBrightness(*empty, 0, 64);
    auto dimmed = [&](const ui::Image& img) { return meanBrightness(img, 0, 64) < bright * 0.8; };
    auto clear = [&](const ui::Image& img) { return !dimmed(img); };
    struct Answer {
        const char *key, *typed, *account;
    };
    std::size_t sent = 1;
    for (const Answer& a : {Answer{"Escape", "Y", "ZYdefdef"}, Answer{"Return", "X", "ZYXdefdef"}}) {
        SCOPED_TRACE(a.key);
        ASSERT_TRUE(run.settledWhen(dimmed));
        run.key(a.key);
        ASSERT_TRUE(run.settledWhen(clear));
        run.type(a.typed);
        run.key("Tab");
        run.type("mima");
        run.key("Return");
        ASSERT_TRUE(run.settledWhen(dimmed));
        const auto bodies = school.requestBodies("loginverifystudent_V2");
        ASSERT_EQ(bodies.size(), ++sent);
        EXPECT_NE(bodies.back().find(std::string(":loginname>") + a.account + "</"), std::string::npos)
            << bodies.back();
    }
}

TEST(WindowDrawingTest, PageDownScrollsAnArticleAndEscapeGoesBack) {
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON());
    ASSERT_TRUE(startAtTheTabs(run, data, school));
    run.click(tab(kNewsTab));
    const auto list = run.settled();
    ASSERT_TRUE(list);
    run.click(kSecondNewsRow);
    const auto article = run.settledWhen([&](const ui::Image& img) { return band(img, 0, 64) != band(*list, 0, 64); });
    ASSERT_TRUE(article);

    run.hover(ui::Point{160, 300});
    run.key("Next");  // Page Down
    const auto scrolled = run.settledWhen([&](const ui::Image& img) { return img.rgba != article->rgba; });
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(band(*scrolled, 0, 64), band(*article, 0, 64));  // the bar stays, the page moved under it

    run.key("Escape");
    const auto back = run.settledWhen([&](const ui::Image& img) { return band(img, 0, 64) == band(*list, 0, 64); });
    EXPECT_TRUE(back);
}

// Closing the window ends the program as the phone's termination does: the application
// leaves the foreground and terminates, and the store is closed (its journal folded back
// into the file). Ctrl+Q closes it so where no window manager gives it a close button.
TEST(WindowStartAndEndTest, ClosingTheWindowOrCtrlQEndsTheProgramAndClosesTheStore) {
    auto data = localschool::sampleData();
    data.completeProfile();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "ctrl+q" : "a close request");
        localschool::LocalSchool school(data);
        WindowRun run(school.settingsJSON());
        ASSERT_TRUE(startAtTheTabs(run, data, school));
        ASSERT_TRUE(run.settled());
        const std::string store = run.dir() + "/documents/teacherCache.sqlite";
        ASSERT_TRUE(fs::exists(store));
        if (byKey) run.key("ctrl+q");
        else ASSERT_TRUE(run.close());
        EXPECT_EQ(run.exitStatus(programtest::kGuardSeconds), std::optional<int>(0))
            << slurp(run.dir() + "/campus.log");
        EXPECT_FALSE(fs::exists(store + "-wal"));
    }
}

// The picture with its rows [top, bottom) in points taken from `from`, of the same size.
ui::Image withRowsOf(ui::Image img, const ui::Image& from, double top, double bottom) {
    const auto row = static_cast<std::size_t>(img.width) * 4;
    const auto first = static_cast<std::size_t>(top * kScale) * row,
               last = static_cast<std::size_t>(bottom * kScale) * row;
    if (from.rgba.size() == img.rgba.size())
        std::copy(from.rgba.begin() + static_cast<std::ptrdiff_t>(first),
                  from.rgba.begin() + static_cast<std::ptrdiff_t>(last),
                  img.rgba.begin() + static_cast<std::ptrdiff_t>(first));
    return img;
}

// A saved session logs in again inside the login screen's viewDidLoad, which holds the launch
// until the school answers (here it keeps its answer). Meanwhile the window shows the form
// as built so far: a fresh start's login screen but for the account field, which holds the
// restored account. Closing the window, Ctrl+Q or SIGTERM then end the program in order long
// before the login's time-out, its store closed.
TEST(WindowStartAndEndTest, WhileTheAutomaticLoginWaitsTheWindowShowsTheFormAndAnEndIsTakenAtOnce) {
    const std::string reference = std::string(CAMPUS_TEST_DATA_DIR) + "/login-screen.png";
    const auto fresh = campus_test::readPNG(reference);
    ASSERT_TRUE(fresh);
    const double top = kAccountField.y - 15, bottom = kAccountField.y + 15;
    for (const std::string how : {"a close request", "ctrl+q", "SIGTERM"}) {
        SCOPED_TRACE(how);
        testsupport::FakeHttpServer school;
        school.setDefault(testsupport::Answer::silent());
        WindowRun run("{\"network.checkHost\": \"127.0.0.1\", \"school.host\": \"" + school.hostAndPort() + "\"}");
        run.saveSession(localschool::sampleData());
        ASSERT_TRUE(run.start());
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(programtest::kGuardSeconds);
        while (school.requestCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(school.requestCount(), 1u);  // the login, waiting
        const auto shown = run.settled();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(campus_test::matchesReference(withRowsOf(*shown, *fresh, top, bottom), reference,
                                                  "window-while-the-automatic-login-waits"));
        EXPECT_NE(band(*shown, top, bottom), band(*fresh, top, bottom));

        if (how == "SIGTERM") ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
        else if (how == "ctrl+q") run.key("ctrl+q");
        else ASSERT_TRUE(run.close());
        EXPECT_EQ(run.exitStatus(programtest::kGuardSeconds), std::optional<int>(0))
            << slurp(run.dir() + "/campus.log");
        EXPECT_EQ(school.requestCount(), 1u);
        EXPECT_FALSE(fs::exists(run.dir() + "/documents/teacherCache.sqlite-wal"));
    }
}

// The launch's automatic login gets no answer (the school takes the connection and closes it,
// as a closed port answers nothing): its alert "登录失败" shows over the form, whose account
// field took the focus. The alert is modal for the keys as for the mouse: letters typed
// meanwhile reach no field, and Escape, then Return on the next one, answer it. The login
// sent afterwards carries the restored account as it was.
TEST(WindowTest, LettersTypedWhileTheFailedLoginsAlertShowsReachNoField) {
    const auto fresh = campus_test::readPNG(std::string(CAMPUS_TEST_DATA_DIR) + "/login-screen.png");
    ASSERT_TRUE(fresh);
    const double bright = meanBrightness(*fresh, 0, 64);
    auto dimmed = [&](const ui::Image& img) { return meanBrightness(img, 0, 64) < bright * 0.8; };
    auto clear = [&](const ui::Image& img) { return !dimmed(img); };
    testsupport::FakeHttpServer school;
    school.enqueue(testsupport::Answer::closeWithoutAnswer());
    school.enqueue(testsupport::Answer::closeWithoutAnswer());
    school.setDefault(testsupport::Answer::silent());
    WindowRun run("{\"network.checkHost\": \"127.0.0.1\", \"school.host\": \"" + school.hostAndPort() + "\"}");
    const auto data = localschool::sampleData();
    run.saveSession(data);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settledWhen(dimmed));
    run.type("abab");
    run.key("BackSpace");
    run.key("ctrl+v");
    run.key("Escape");
    ASSERT_TRUE(run.settledWhen(clear));

    run.key("Return");  // the account field's return: on to the password
    run.type("mima");
    run.key("Return");
    ASSERT_TRUE(run.settledWhen(dimmed));
    run.type("ab");
    run.key("Return");
    EXPECT_TRUE(run.settledWhen(clear));
    const auto requests = school.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find(":loginname>" + data.loginname + "</"), std::string::npos) << requests[1].body;
}

// The school refuses the password only after a while, the login waiting on the main thread
// ("正在登录..." shows). Escape pressed meanwhile was typed at the form, and the alert the
// answer brings ("登录失败 / 账号或密码错误") shows and stays until a key pressed while it
// shows answers it. A resize after the key, which the window draws during the wait, tells
// that the key was read before the answer is let go (within the login's 10 s time-out).
TEST(WindowTest, AKeyPressedWhileTheLoginWaitsDoesNotAnswerTheAlertThatFollows) {
    const std::string refused =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\">"
        "<loginverifystudent_V2Result><bid>0</bid></loginverifystudent_V2Result>"
        "</loginverifystudent_V2Response></soap:Body></soap:Envelope>";
    testsupport::FakeHttpServer school;
    school.enqueue(
        testsupport::Answer::ok(refused, "application/soap+xml; charset=utf-8").heldUntil("the password refused"));
    school.setDefault(testsupport::Answer::silent());
    WindowRun run("{\"network.checkHost\": \"127.0.0.1\", \"school.host\": \"" + school.hostAndPort() + "\"}");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.settled());

    run.clickField(kAccountField);
    run.type("20260001");
    run.key("Tab");
    run.type("wrong");
    run.key("Return");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (school.requestCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(school.requestCount(), 1u);  // the login waits for its answer

    run.key("Escape");
    // Wider: the window draws the screen in its middle, a white margin at its left where the
    // navigation bar was, once it has read the resize, which came after the key (its spinner
    // turning, the picture never settles meanwhile).
    const Area at = run.geometry();
    const auto before = run.grab();
    ASSERT_TRUE(before);
    const auto white = [](const ui::Image& img) {
        const auto* p = img.pixel(0, 40);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    ASSERT_FALSE(white(*before));
    ASSERT_TRUE(run.resize(at.width + 200, at.height));
    std::optional<ui::Image> waiting;
    const auto drawn = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (std::chrono::steady_clock::now() < drawn) {
        waiting = run.grab();
        if (waiting && waiting->width > at.width && white(*waiting)) break;
        waiting.reset();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(waiting);
    school.release("the password refused");

    const double bright = meanBrightness(*waiting, 0, 64);
    auto dimmed = [&](const ui::Image& img) { return meanBrightness(img, 0, 64) < bright * 0.8; };
    ASSERT_TRUE(run.settledWhen(dimmed)) << slurp(run.dir() + "/campus.log");
    run.key("Return");
    EXPECT_TRUE(run.settledWhen([&](const ui::Image& img) { return !dimmed(img); }));
}

// A launcher clicked twice on a desktop: the second start brings the first's window to the
// front, over another program's window that opened later and had the keyboard, and ends
// with exit code 4 in one line saying so.
TEST(WindowStartAndEndTest, ASecondStartBringsTheFirstsWindowToTheFrontAndEnds) {
    xvfb::Display display(1366, 768);
    ASSERT_TRUE(display.ok()) << display.error();
    localschool::LocalSchool school(localschool::sampleData());
    WindowRun first(display, "first", school.settingsJSON()), other(display, "other", school.settingsJSON());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.hasKeyboard());
    ASSERT_EQ(display.stackedWindows().back(), other.window());

    std::string said;
    const int status = chatserver::runProgram(
        {"env", "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config", first.dir() + "/settings.json",
         "--documents", first.dir() + "/documents"},
        &said);
    EXPECT_EQ(status, 4) << said;
    EXPECT_NE(said.find("brought to the front"), std::string::npos) << said;
    EXPECT_TRUE(first.hasKeyboard());
    EXPECT_EQ(display.stackedWindows().back(), first.window());
}

// A display that answers no more (its X server stopped) holds the program's main thread
// where no run loop turns, before the window opens or once it shows: with --exit-after the
// watchdog ends the program with its own code and a line, so a hang never passes for an
// orderly end.
TEST(WindowStartAndEndTest, ADisplayThatHangsEndsTheProgramByTheWatchdog) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "once the window shows" : "before the window opens");
        xvfb::Display display;
        ASSERT_TRUE(display.ok()) << display.error();
        localschool::LocalSchool school(localschool::sampleData());
        // Once it shows, the display stops long before the program would end by itself.
        WindowRun run(display, "hung", school.settingsJSON(), shown ? "--exit-after 10" : "--exit-after 1");
        if (shown) {
            ASSERT_TRUE(run.start());
            ASSERT_TRUE(display.hang());
        } else {
            ASSERT_TRUE(display.hang());
            ASSERT_TRUE(run.launch());
        }
        EXPECT_EQ(run.exitStatus(programtest::kGuardSeconds), std::optional<int>(5))
            << slurp(run.dir() + "/campus.log");
        EXPECT_NE(slurp(run.dir() + "/campus.log").find("the main thread did not end in time"), std::string::npos);
    }
}

// Two windows on one display without a window manager, as scripts/run and scripts/run
// --classmate open them: his, opened last, beside hers. Keys go to the window clicked last,
// whichever opened last, and only that one draws its field's caret (the other's focused
// field looks as before it was clicked); once his window closed (Ctrl+W), hers has the keys
// again without a click, and Ctrl+Q ends her program.
TEST(WindowStartAndEndTest, WithTwoWindowsKeysAndTheCaretGoWhereOneClickedAndCtrlQWorksAfterTheOtherClosed) {
    xvfb::Display display(1366, 768);
    ASSERT_TRUE(display.ok()) << display.error();
    const auto data = localschool::sampleData(), classmate = localschool::sampleClassmate();
    localschool::LocalSchool school(data), hisSchool(classmate);
    WindowRun hers(display, "student", school.settingsJSON());
    ASSERT_TRUE(hers.start());
    const auto herPlain = hers.settled();
    ASSERT_TRUE(herPlain);
    WindowRun his(display, "classmate", hisSchool.settingsJSON());
    ASSERT_TRUE(his.start());
    const auto hisPlain = his.settled();
    ASSERT_TRUE(hisPlain);
    const Area a = hers.geometry(), b = his.geometry();
    EXPECT_EQ(b.height, 768);
    EXPECT_TRUE(b.x >= a.x + a.width || b.x + b.width <= a.x)
        << "hers at " << a.x << "+" << a.width << ", his at " << b.x << "+" << b.width;

    // Whether the account field shows a caret: it looks otherwise than before the click.
    const auto caret = [](const WindowRun& run, const ui::Image& plain, bool shown) {
        const auto field = [&](const ui::Image& img) {
            return run.rows(img, kAccountField.y - 15, kAccountField.y + 15);
        };
        return run.settledWhen([&](const ui::Image& img) { return (field(img) != field(plain)) == shown; });
    };
    for (const bool herTurn : {true, false, true}) {
        SCOPED_TRACE(herTurn ? "her click" : "his click");
        WindowRun& clicked = herTurn ? hers : his;
        clicked.clickField(kAccountField);
        ASSERT_TRUE(clicked.hasKeyboard());
        EXPECT_TRUE(caret(hers, *herPlain, herTurn));
        EXPECT_TRUE(caret(his, *hisPlain, !herTurn));
    }

    const auto logIn = [](WindowRun& run, const localschool::SampleData& who) {
        run.clickField(kAccountField);
        ASSERT_TRUE(run.hasKeyboard());
        run.type(who.loginname);
        run.clickField(kPasswordField);
        run.type(who.password);
        run.key("Return");
    };
    const auto loggedIn = [](const localschool::LocalSchool& at, const localschool::SampleData& who) {
        const auto bodies = at.requestBodies("loginverifystudent_V2");
        return bodies.size() == 1 && bodies[0].find(":loginname>" + who.loginname + "</") != std::string::npos;
    };
    logIn(hers, data);
    ASSERT_TRUE(school.waitForOperation("loginverifystudent_V2", 30));
    logIn(his, classmate);
    ASSERT_TRUE(hisSchool.waitForOperation("loginverifystudent_V2", 30));
    EXPECT_TRUE(loggedIn(school, data));
    EXPECT_TRUE(loggedIn(hisSchool, classmate));

    his.key("ctrl+w");
    EXPECT_EQ(his.exitStatus(programtest::kGuardSeconds), std::optional<int>(0));
    ASSERT_TRUE(hers.hasKeyboard());
    hers.key("ctrl+q");
    EXPECT_EQ(hers.exitStatus(programtest::kGuardSeconds), std::optional<int>(0)) << slurp(hers.dir() + "/campus.log");
}

// The walk played in the window up to its snapshot `done`; the window stays open after it.
::testing::AssertionResult walkTo(WindowRun& run, const std::string& steps, const std::string& done) {
    programtest::writeFile(run.dir() + "/walk.txt", steps + "\nsnapshot " + done + "\n");
    if (auto started = run.start(); !started) return started;
    return playWalk(run, done);
}

std::string walkArguments(const std::string& dir) { return "--walk " + dir + "/walk.txt --snapshots " + dir; }

// The program in a window against the local school and its chat server, on a saved session,
// its walk played up to a snapshot; the window stays open after it.
struct ChatWindow {
    SchoolWithChat local;
    WindowRun run{local.school.settingsJSON(local.chat.get()), walkArguments(fnd::Paths::documents() + "/window")};

    ::testing::AssertionResult walk(const std::string& steps, const std::string& done) {
        if (!local.chat) return ::testing::AssertionFailure() << local.error;
        run.saveSession(local.data);
        return walkTo(run, steps, done);
    }
};

// The emoticon panel opened by a click on its key lifts the input bar by its height, and the
// conversation's foot goes up with it: the newest message shows above the bar as before.
// Escape closes the panel first, and only the next Escape leaves the chat.
TEST(WindowChatTest, TheEmoticonPanelOverAChatKeepsTheNewestMessageShownAndEscapeClosesItFirst) {
    ChatWindow window;
    ASSERT_TRUE(window.walk("tab 3\nwait 1\ntap 计科2班\nwait 0.5", "chat"));
    WindowRun& run = window.run;
    const auto before = run.settled();
    ASSERT_TRUE(before);

    run.click(kFaceKey);
    const double lifted = 216, barTop = 568 - 44, foot = 150;
    const auto opened = run.settledWhen([&](const ui::Image& img) {
        return band(img, barTop - lifted, barTop) != band(*before, barTop - lifted, barTop);
    });
    ASSERT_TRUE(opened);
    // The same rows: the pictures in them may be filtered a shade apart at another offset.
    const std::string now = band(*opened, barTop - lifted - foot, barTop - lifted);
    const std::string was = band(*before, barTop - foot, barTop);
    std::size_t apart = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
        apart += std::abs(static_cast<unsigned char>(now[i]) - static_cast<unsigned char>(was[i])) > 8;
    EXPECT_EQ(apart, 0u);

    // Escape closes the panel, the bar back at the foot and the chat still shown; the next
    // Escape goes back to the conversations.
    run.key("Escape");
    const auto closed = run.settledWhen(
        [&](const ui::Image& img) { return band(img, barTop, 568) == band(*before, barTop, 568); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(band(*closed, 0, 64), band(*before, 0, 64));
    run.key("Escape");
    EXPECT_TRUE(run.settledWhen([&](const ui::Image& img) { return band(img, 0, 64) != band(*before, 0, 64); }));
}

// In a chat the keys go where the input's caret shows: Return sends the message and, as in a
// desktop's chat, the input keeps the keyboard, so the next message is typed straight on; a
// long press on a message opens its sheet (删除 / 复制 / 取消), where Return deletes nothing,
// and once Escape has cancelled it typing goes on in the input. Every message reaches the
// store as typed, and none leaves it.
TEST(WindowChatTest, InAChatTypingGoesOnAfterReturnSendsAndAfterAMessagesSheet) {
    ChatWindow window;
    ASSERT_TRUE(window.walk("tab 3\nwait 1\ntap 李四\nwait 0.5\ntap 输入消息", "chat"));
    WindowRun& run = window.run;
    const std::string store = run.dir() + "/documents/teacherCache.sqlite";
    const auto stored = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(programtest::kGuardSeconds);
        while (messageState(store, text) < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        return messageState(store, text) >= 0;
    };
    run.type("first");
    run.key("Return");
    run.type("second");
    run.key("Return");
    EXPECT_TRUE(stored("first"));
    EXPECT_TRUE(stored("second"));

    const auto before = run.settled();
    ASSERT_TRUE(before);
    const double bright = meanBrightness(*before, 0, 64);
    const int messages = storedNumber(store, "SELECT count(*) FROM T_HEADLINE_MSG");
    run.longPress(ui::Point{160, kListTop + 50}, 1.0);  // the conversation's first message
    ASSERT_TRUE(run.settledWhen([&](const ui::Image& img) { return meanBrightness(img, 0, 64) < bright * 0.8; }));
    run.key("Return");
    run.key("Escape");
    const auto after = run.settledWhen([&](const ui::Image& img) { return meanBrightness(img, 0, 64) > bright * 0.9; });
    ASSERT_TRUE(after);
    EXPECT_TRUE(run.rows(*after, kListTop, kListTop + 100) == run.rows(*before, kListTop, kListTop + 100));
    run.type("third");
    run.key("Return");
    EXPECT_TRUE(stored("third"));
    EXPECT_EQ(storedNumber(store, "SELECT count(*) FROM T_HEADLINE_MSG"), messages + 1);
}

// The grades' term titles follow the page however it was turned: a wheel step and the Right
// key leave the head of the screen (the second term's title green, the line under it) as a
// drag to the same page does.
TEST(WindowDrawingTest, TheGradesTermTitleFollowsThePageTurnedByTheWheelOrAKey) {
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    const std::string dir = fnd::Paths::documents() + "/window";
    WindowRun run(school.settingsJSON(), walkArguments(dir));
    run.saveSession(data);
    ASSERT_TRUE(walkTo(run, "tab 4\ntap 我的成绩", "grades"));
    const auto head = [&](const ui::Image& img) { return run.rows(img, 64, 64 + 51); };
    const auto turned = [&](const std::string& from) {
        return run.settledWhen([&](const ui::Image& img) { return head(img) != from; });
    };
    const auto first = run.settled();
    ASSERT_TRUE(first);
    run.drag(ui::Point{260, 300}, ui::Point{60, 300});
    const auto dragged = turned(head(*first));
    ASSERT_TRUE(dragged);
    const auto backAgain = [&] {
        run.drag(ui::Point{60, 300}, ui::Point{260, 300});
        const auto back = turned(head(*dragged));
        return back ? head(*back) : std::string();
    };

    std::string back = backAgain();
    ASSERT_FALSE(back.empty());
    run.wheel(ui::Point{160, 300}, 7);
    const auto wheeled = turned(back);
    ASSERT_TRUE(wheeled);
    EXPECT_EQ(head(*wheeled), head(*dragged));

    back = backAgain();
    ASSERT_FALSE(back.empty());
    run.key("Right");
    const auto keyed = turned(back);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(head(*keyed), head(*dragged));
}

// A click on the notices' pager while it still slides after a swipe stops it there, and its
// release lets it rest on the nearest page as the swipe would have: the page is told and its
// click recorded once, and the window shows what choosing that page by its button shows.
TEST(WindowDrawingTest, AClickOnTheNoticesPagerWhileItSlidesLetsItRestOnThePageAndTheScreenHearsIt) {
    SchoolWithChat local;
    ASSERT_TRUE(local.chat) << local.error;
    auto& [data, school, error, chat] = local;
    WindowRun run(school.settingsJSON(chat.get()));
    run.saveSession(data);
    ASSERT_TRUE(run.start());
    const std::string store = run.dir() + "/documents/teacherCache.sqlite";
    const int notices = static_cast<int>(data.schoolNotices.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (storedNumber(store, "SELECT count(*) FROM T_SCHOOL_NOTIFY") < notices &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(storedNumber(store, "SELECT count(*) FROM T_SCHOOL_NOTIFY"), notices);
    // How often a page's click key was recorded (its stamps, "|" between them).
    const auto records = [&](const std::string& key) {
        const std::string k = "coalesce(" + key + ", '')";
        return storedNumber(store, "SELECT length(" + k + ") - length(replace(" + k + ", '|', '')) + (" + k +
                                       " <> '') FROM T_CLICK_ONE");
    };
    run.click(tab(kNoticesTab));
    ASSERT_TRUE(run.settled());

    // Released past the middle of the first two pages, on its way to the second.
    run.swipeThenClick(ui::Point{260, 300}, ui::Point{60, 300}, 0.05);
    const auto rested = run.settled();
    ASSERT_TRUE(rested);
    EXPECT_EQ(records("s_school_notice_notice_notify"), 1);
    EXPECT_EQ(records("s_school_notice_notice_all"), 0);

    // The page's button ("通知"), after another's: the same window.
    const auto button = [](int i) { return ui::Point{6 + (i + 0.5) * (320 - 12) / 6.0, 64 + 5 + 31 / 2.0}; };
    run.click(button(2));
    ASSERT_TRUE(run.settled());
    run.click(button(1));
    const auto chosen = run.settled();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(records("s_school_notice_notice_notify"), 2);
    EXPECT_TRUE(rested->rgba == chosen->rgba);
}

// Return on an alert picks the button drawn bold: on the course selection's confirmation
// that is "否", and nothing is sent to the school; once Right made "是" the bold one, Return
// sends the choice. On an action sheet Return picks the action drawn highlighted, never a
// destructive one unasked: on the settings' logout sheet, whose first action logs out, Return
// does nothing until Down has highlighted it; then it logs out (the saved session goes).
TEST(WindowTest, ReturnPicksTheBoldButtonOfAnAlertWhichRightMovesAndTheFirstActionOfASheet) {
    auto data = localschool::sampleData();
    data.completeProfile();
    const std::string dir = fnd::Paths::documents() + "/window";
    {
        localschool::LocalSchool school(data);
        WindowRun run(school.settingsJSON(), walkArguments(dir));
        run.saveSession(data);
        ASSERT_TRUE(walkTo(run, "tab 4\ntap 空中选课\nrow 0 1\nrow 0 0", "confirm"));
        const auto confirm = run.settled();
        ASSERT_TRUE(confirm);
        const double bright = meanBrightness(*confirm, 0, 64);
        run.key("Return");
        EXPECT_TRUE(run.settledWhen([&](const ui::Image& img) { return meanBrightness(img, 0, 64) > bright * 1.2; }));
        const auto asked = school.operations();
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "Xk_xktj"), 0);

        // The course clicked again asks again: Right moves the default to "是", drawn bold,
        // and Return presses it, which sends the choice to the school.
        run.click(ui::Point{160, 150});
        const auto again = run.settledWhen([&](const ui::Image& img) { return img.rgba == confirm->rgba; });
        ASSERT_TRUE(again);
        run.key("Right");
        EXPECT_TRUE(run.settledWhen([&](const ui::Image& img) { return img.rgba != again->rgba; }));
        run.key("Return");
        EXPECT_TRUE(school.waitForOperation("Xk_xktj", 30));
    }
    localschool::LocalSchool school(data);
    WindowRun run(school.settingsJSON(), walkArguments(dir));
    run.saveSession(data);
    ASSERT_TRUE(walkTo(run, "tab 4\ntap 设置\nscroll 0 600\ntap 退出当前账号", "sheet"));
    const std::string session = run.dir() + "/documents/data.plist";
    ASSERT_TRUE(fs::exists(session));
    const auto sheet = run.settled();
    ASSERT_TRUE(sheet);
    run.key("Return");
    run.key("Down");  // drawn once the Return before it was taken
    ASSERT_TRUE(run.settledWhen([&](const ui::Image& img) { return img.rgba != sheet->rgba; }, 10));
    EXPECT_TRUE(fs::exists(session));
    run.key("Return");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(programtest::kGuardSeconds);
    while (fs::exists(session) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(session));
}

}  // namespace
