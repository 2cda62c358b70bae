// The window on a real X display (Xvfb, started here), driven by xdotool: what the display
// sends while the window is busy with something else reaches it without a later event to
// wake it. SDL reads the display once per round of events; a frame's present, a round trip
// to the display, reads whatever has come meanwhile into a queue that nobody watches.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/window/DesktopWindow.h"
#include "support/ui/UiDriver.h"
#include "xvfb/Xvfb.h"

namespace {

using namespace ui;

// A view that runs a step when it is laid out: the frame lays the tree out before drawing,
// so the step runs while a frame is drawn.
class LayoutProbe : public View {
public:
    using View::View;
    std::function<void()> step;
    void layoutSubviews() override {
        if (auto run = std::exchange(step, nullptr)) run();
    }
};

class WindowOnADisplayTest : public ::testing::Test {
protected:
    explicit WindowOnADisplayTest(xvfb::Display::SharedMemory memory = xvfb::Display::SharedMemory::Attached)
        : display(1024, 1400, memory) {}

    void SetUp() override {
        ASSERT_TRUE(display.ok()) << display.error();
        if (const char* was = std::getenv("DISPLAY")) previousDisplay = was;
        ::setenv("DISPLAY", display.name().c_str(), 1);
        std::string error;
        desktop = window::DesktopWindow::open({1, "campus"}, &error);
        ASSERT_TRUE(desktop) << error;
        const auto found = display.findWindow("campus", 10);
        ASSERT_TRUE(found);
        id = *found;
    }
    void TearDown() override {
        desktop.reset();
        if (previousDisplay) ::setenv("DISPLAY", previousDisplay->c_str(), 1);
        else ::unsetenv("DISPLAY");
    }

    SDL_Window* sdlWindow() const { return SDL_GetWindowFromID(desktop->id()); }
    // Runs the main loop until the condition holds, at most for `seconds` of real time (the
    // display answers in real time).
    template <class Condition>
    bool runUntil(Condition condition, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            fnd::RunLoop::main().runOnce(0.05);
        }
        return true;
    }
    // How many of the window's pixels, as the X server has them, differ from the renderer's
    // picture at the window's fit (and its white margins).
    std::size_t pixelsOffTheFrame() {
        const auto shown = display.grab(id);
        if (!shown) return SIZE_MAX;
        const window::Fit& fit = desktop->fit();
        render::Options options;
        options.scale = fit.scale;
        const Image picture = render::renderView(env.window(), options);
        std::size_t off = 0;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) {
                const int px = x - fit.x, py = y - fit.y;
                const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
                const unsigned char white[3] = {255, 255, 255};
                const unsigned char* want = inside ? picture.pixel(px, py) : white;
                off += std::memcmp(shown->pixel(x, y), want, 3) != 0;
            }
        return off;
    }

    fnd::LogCapture log;
    xvfb::Display display;
    std::optional<std::string> previousDisplay;
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    std::unique_ptr<window::DesktopWindow> desktop;
    std::string id;  // the X window
};

// While the window draws the frame for one size, the student clicks and the window is sized
// again: both are taken, and what shows is the frame for the last size.
TEST_F(WindowOnADisplayTest, AClickAndAResizeThatComeWhileAFrameIsDrawnAreTaken) {
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(0, 100, 60, 44));
    button->setBackgroundColor(Color::rgb(200, 30, 30));
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    auto probe = std::make_shared<LayoutProbe>(Rect(0, 0, 1, 1));
    env.window()->addSubview(button);
    env.window()->addSubview(probe);
    // The pointer where the button's middle will be at twice its size.
    ASSERT_TRUE(display.xdotool({"mousemove", "--window", id, "60", "244"}));
    ASSERT_TRUE(runUntil([&] { return SDL_GetMouseFocus() == sdlWindow() && desktop->frames().framesDrawn() > 0; }));

    // The window sized to 640 × 1136 (scale 2) lays the probe out in the frame it draws for
    // that size; meanwhile the click comes, and the next size.
    probe->step = [&] {
        display.xdotool({"click", "1"});
        display.xdotool({"windowsize", id, "900", "1300"});
    };
    const auto layoutOnResize = [](void* data, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            static_cast<LayoutProbe*>(data)->setNeedsLayout();
        return 0;
    };
    SDL_AddEventWatch(layoutOnResize, probe.get());
    ASSERT_TRUE(display.xdotool({"windowsize", id, "640", "1136"}));
    const bool taken = runUntil([&] { return taps == 1 && desktop->fit().width == 732; });
    SDL_DelEventWatch(layoutOnResize, probe.get());
    EXPECT_TRUE(taken) << "taps " << taps << ", the window drawn " << desktop->fit().width << " pixels wide";
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(probe->step) << "the probe was not laid out in a frame";

    // The X server shows the frame for 900 × 1300 (scale 2.29, margins of 84 pixels).
    ASSERT_TRUE(runUntil([&] { return pixelsOffTheFrame() == 0; }, 5)) << pixelsOffTheFrame() << " pixels off";
}

// The three ways a window draws: into memory shared with the X server, and into SDL's surface
// where the server has no MIT-SHM or refuses the attach (a server on another host).
struct Way {
    xvfb::Display::SharedMemory memory;
    const char* line;  // what the log says of it
};

void PrintTo(const Way& way, std::ostream* out) { *out << '"' << way.line << '"'; }

class EveryWayOfDrawing : public WindowOnADisplayTest, public ::testing::WithParamInterface<Way> {
protected:
    EveryWayOfDrawing() : WindowOnADisplayTest(GetParam().memory) {}

    std::vector<std::string> windowLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.lines())
            if (line.rfind("window: ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

INSTANTIATE_TEST_SUITE_P(
    Ways, EveryWayOfDrawing,
    ::testing::Values(
        Way{xvfb::Display::SharedMemory::Attached, "window: frames go into memory shared with the X server"},
        Way{xvfb::Display::SharedMemory::NoExtension,
            "window: frames go into SDL's surface of the window: the X server has no MIT-SHM"},
        Way{xvfb::Display::SharedMemory::OutOfReach,
            "window: frames go into SDL's surface of the window: the X server refused to attach the shared memory"}),
    [](const ::testing::TestParamInfo<Way>& info) {
        switch (info.param.memory) {
        case xvfb::Display::SharedMemory::Attached: return "SharedMemory";
        case xvfb::Display::SharedMemory::NoExtension: return "NoExtension";
        case xvfb::Display::SharedMemory::OutOfReach: return "AttachRefused";
        }
        return "";
    });

// The log says once which way the window draws. After each resize, and after each change of
// the screen at a size, the server shows exactly the renderer's picture at the window's fit
// with white margins, nothing left of an earlier frame or size; so after the window grew
// larger than the display (shared memory: a larger segment).
TEST_P(EveryWayOfDrawing, SaysWhichWayAndShowsTheRenderersPictureWithWhiteMarginsAtEverySize) {
    EXPECT_EQ(windowLines(), std::vector<std::string>{GetParam().line});
    env.window()->setBackgroundColor(Color::rgb(30, 90, 200));
    auto block = std::make_shared<View>(Rect(20, 40, 280, 200));
    block->setBackgroundColor(Color::rgb(200, 30, 30));
    env.window()->addSubview(block);
    const auto sizedTo = [&](int width, int height) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow(), &w, &h);
        return w == width && h == height && desktop->fit() == window::Fit::of(Screen::mainScreen().bounds().size, w, h);
    };
    struct Size {
        int width, height;
        bool shown;  // within the display, where the server can read the window back
    };
    // Sides, top and bottom, none; larger than the display; smaller again.
    for (const Size size : {Size{900, 1300, true}, Size{700, 1300, true}, Size{640, 1136, true},
                            Size{1200, 1600, false}, Size{500, 1250, true}, Size{1000, 1000, true}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(display.xdotool({"windowsize", id, std::to_string(size.width), std::to_string(size.height)}));
        ASSERT_TRUE(runUntil([&] { return sizedTo(size.width, size.height); }));
        if (!size.shown) continue;
        EXPECT_TRUE(runUntil([&] { return pixelsOffTheFrame() == 0; }, 5)) << pixelsOffTheFrame() << " pixels off";
        // Another picture drawn over the last one at the same size.
        block->setFrame(block->frame().offsetBy(7, 31));
        block->setBackgroundColor(Color::rgb(30, 160 + size.width % 90, 60));
        ASSERT_TRUE(desktop->frames().frame());
        EXPECT_TRUE(runUntil([&] { return pixelsOffTheFrame() == 0; }, 5)) << pixelsOffTheFrame() << " pixels off";
    }
    EXPECT_EQ(windowLines(), std::vector<std::string>{GetParam().line});
}

}  // namespace
