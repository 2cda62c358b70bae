// The window's frames timed from the input that asked for them (--frame-times), in a window on
// SDL's dummy driver on the manual clock: a click's frame from the click's arrival, its
// handling included, beside the frame's own time; one drawn during the click's blocking call;
// a frame that answers two inputs from the first, and a walk's step; a frame no input asked
// for (a change of data after a pointer move that changed nothing) from none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/window/DesktopWindow.h"
#include "program/FrameTimes.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// A frame as the file has it: "WALL/CPU" or "WALL/CPU/TO-PICTURE" (seconds).
struct Frame {
    double wall = -1, cpu = -1, toPicture = -1;
    std::string what;  // an input line's: what the input was
};

Frame frameOf(const std::string& word) {
    Frame f;
    std::sscanf(word.c_str(), "%lf/%lf/%lf", &f.wall, &f.cpu, &f.toPicture);
    return f;
}

class FrameTimesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::filesystem::remove(path);
        std::string error;
        desktop = window::DesktopWindow::open({}, &error);
        ASSERT_TRUE(desktop) << error;
        button->addAction([this](Control&) { pressed(); }, ControlEventTouchDown);
        env.window()->addSubview(button);
        env.window()->addSubview(label);
        times = std::make_unique<program::FrameTimes>(*desktop, path);
        test::runUntilIdle();
        ASSERT_EQ(desktop->frames().framesDrawn(), 1u);
        // Long enough after that frame for the next to come at the end of a turn.
        clock->advance(0.1);
    }
    void TearDown() override {
        times.reset();
        desktop.reset();
        ::unsetenv("SDL_VIDEODRIVER");
    }

    // A click at the button's middle handed to the window now.
    void click() {
        for (const auto kind : {window::Input::Kind::Down, window::Input::Kind::Up}) {
            window::Input in;
            in.kind = kind;
            in.x = 30;
            in.y = 122;
            desktop->deliver(in);
        }
    }

    // The frames that answered an input, from their own lines.
    std::vector<Frame> inputFrames() const {
        std::vector<Frame> frames;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string head, scale, times;
            words >> head >> scale >> times;
            if (head != "input") continue;
            Frame f = frameOf(times);
            std::getline(words >> std::ws, f.what);
            frames.push_back(f);
        }
        return frames;
    }
    // The frames drawn since the last step, as the step's line has them.
    std::vector<Frame> stepFrames() {
        times->step("screen", 0);
        std::ifstream in(path);
        std::string last;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("screen ", 0) == 0) last = line;
        std::istringstream words(last);
        std::vector<Frame> frames;
        std::string word;
        words >> word >> word;
        while (words >> word && word != "|") frames.push_back(frameOf(word));
        return frames;
    }

    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    std::string path = fnd::Paths::documents() + "/frame-times.txt";
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect(0, 100, 60, 44));
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect(20, 300, 280, 40));
    // The press's handling: by default it takes 50 ms before the screen changes.
    std::function<void()> pressed = [this] {
        clock->advance(0.05);
        recolour();
    };
    void recolour() {
        const Color red = Color::rgb(200, 30, 30);
        button->setBackgroundColor(button->backgroundColor() == red ? Color::rgb(30, 200, 30) : red);
    }
    std::unique_ptr<window::DesktopWindow> desktop;
    std::unique_ptr<program::FrameTimes> times;
};

TEST_F(FrameTimesTest, AClicksFrameIsTimedFromTheClickItsHandlingIncluded) {
    click();
    test::runUntilIdle();
    ASSERT_EQ(desktop->frames().framesDrawn(), 2u);

    const std::vector<Frame> answered = inputFrames();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].what, "window: button down");
    // The 50 ms the click took to handle are the click's wait, not the frame's.
    EXPECT_NEAR(answered[0].toPicture, 0.05, 1e-6);
    EXPECT_NEAR(answered[0].wall, 0, 1e-6);
    const std::vector<Frame> frames = stepFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0].toPicture, 0.05, 1e-6);
    EXPECT_NEAR(frames[0].wall, 0, 1e-6);
}

// A press that makes a blocking call (the screens wait for the school's answer, the run loop
// turning): the frame drawn during the wait (its progress shown) is the press's picture,
// not the one after the answer.
TEST_F(FrameTimesTest, AFrameDrawnWhileAClickIsHandledAnswersIt) {
    pressed = [this] {
        recolour();
        clock->advance(0.01);
        fnd::RunLoop::main().runUntil([this] { return desktop->frames().framesDrawn() == 2; }, 5);
        clock->advance(0.3);
        label->setText("已提交");
    };
    click();
    test::runUntilIdle();
    ASSERT_EQ(desktop->frames().framesDrawn(), 3u);
    const std::vector<Frame> answered = inputFrames();
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered[0].what, "window: button down");
    EXPECT_NEAR(answered[0].toPicture, 0.01, 1e-6);
    // The frame after the answer answers the release, which came after the wait, if anything.
    for (const Frame& f : answered) EXPECT_LT(f.toPicture, 0.3) << f.what;
}

TEST_F(FrameTimesTest, AFrameThatAnswersTwoInputsIsTimedFromTheFirst) {
    pressed = [this] { recolour(); };
    click();
    clock->advance(0.01);
    click();
    // A step of the walk that changes the screen, before the same frame.
    clock->advance(0.005);
    times->inputBegins(fnd::Clock::current().monotonic(), "line 3: tap 已读");
    label->setText("已读");
    times->inputHandled();
    test::runUntilIdle();
    ASSERT_EQ(desktop->frames().framesDrawn(), 2u);
    const std::vector<Frame> answered = inputFrames();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_NEAR(answered[0].toPicture, 0.015, 1e-6);

    // The walk's step alone: its frame from the step's start. A step that found nothing to
    // act on asks for no frame.
    clock->advance(0.1);
    times->inputBegins(fnd::Clock::current().monotonic(), "line 4: tap 未读");
    clock->advance(0.02);
    label->setText("未读");
    times->inputHandled();
    times->inputBegins(fnd::Clock::current().monotonic(), "line 5: tap 没有");
    times->inputHandled(false);
    test::runUntilIdle();
    const std::vector<Frame> both = inputFrames();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].what, "line 4: tap 未读");
    EXPECT_NEAR(both[1].toPicture, 0.02, 1e-6);
}

TEST_F(FrameTimesTest, AFrameNoInputAskedForHasNoInputTime) {
    // The pointer moved over the screen changes nothing; then data arrives and shows.
    window::Input move;
    move.x = 5;
    move.y = 5;
    desktop->deliver(move);
    test::runUntilIdle();
    EXPECT_EQ(desktop->frames().framesDrawn(), 1u);
    fnd::TimerToken arriving = fnd::RunLoop::main().performAfterDelay(0.3, [&] { label->setText("新通知"); });
    clock->advance(0.3);
    test::runUntilIdle();
    ASSERT_EQ(desktop->frames().framesDrawn(), 2u);
    EXPECT_TRUE(inputFrames().empty());
    const std::vector<Frame> frames = stepFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(frames[0].toPicture, 0) << "a frame for data arriving answers no input";
}

}  // namespace
