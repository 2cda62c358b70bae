// Frames only when something changed: on the manual clock, a screen at rest draws nothing,
// a change draws one frame, and a frame is the renderer's picture of the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/window/FrameLoop.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Frames into memory, counted.
class MemorySurface : public window::Surface {
public:
    explicit MemorySurface(double scale) { resize(scale); }
    // New memory for the picture at another scale.
    void resize(double scale) {
        render::Options options;
        options.scale = scale;
        const Size s = render::pixelSize(options);
        width = static_cast<int>(s.width);
        height = static_cast<int>(s.height);
        memory.assign(static_cast<std::size_t>(width) * height * 4, 0);
    }
    render::Pixels pixels() override { return render::Pixels{memory.data(), width, height, width * 4}; }
    void present() override { ++presented; }

    int width = 0, height = 0, presented = 0;
    std::vector<unsigned char> memory;
};

class FrameLoopTest : public ::testing::Test {
protected:
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    MemorySurface surface{2};
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect(20, 100, 280, 40));

    void SetUp() override {
        label->setText("空闲");
        env.window()->setBackgroundColor(Color::white());
        env.window()->addSubview(label);
    }
};

TEST_F(FrameLoopTest, AScreenAtRestDrawsNothingAndAChangeDrawsOneFrame) {
    window::FrameLoop frames(surface, 2);
    test::runUntilIdle();
    ASSERT_EQ(frames.framesDrawn(), 1u);
    EXPECT_TRUE(display::isSettled());

    // Time passes and timers fire that change nothing on screen.
    int ticks = 0;
    auto idle = fnd::RunLoop::main().addTimer(0.5, true, [&] { ++ticks; });
    test::advance(10);
    label->setText("空闲");  // the same text again
    test::advance(10);
    EXPECT_GE(ticks, 39);
    EXPECT_EQ(frames.framesDrawn(), 1u);
    EXPECT_EQ(surface.presented, 1);

    // Changes made in one run-loop turn come out as one frame.
    label->setText("一");
    label->setTextColor(Color::rgb(200, 0, 0));
    label->setFrame(Rect(20, 120, 280, 40));
    test::runUntilIdle();
    EXPECT_EQ(frames.framesDrawn(), 2u);
    EXPECT_TRUE(display::isSettled());
    test::advance(5);
    EXPECT_EQ(frames.framesDrawn(), 2u);

    // The focus moving between fields changes only who draws a caret: a frame each time.
    auto a = std::make_shared<TextField>(Rect(20, 200, 280, 30));
    auto b = std::make_shared<TextField>(Rect(20, 240, 280, 30));
    env.window()->addSubview(a);
    env.window()->addSubview(b);
    test::advance(1);
    const std::size_t drawn = frames.framesDrawn();
    for (const auto& field : {a, b}) {
        ASSERT_TRUE(field->becomeFirstResponder());
        test::advance(1);
    }
    EXPECT_EQ(frames.framesDrawn(), drawn + 2);
}

TEST_F(FrameLoopTest, AFrameIsThePictureASnapshotOfTheSameStateIs) {
    auto field = std::make_shared<View>(Rect(40, 200, 100, 60));
    field->setBackgroundColor(Color::rgb(30, 144, 255));
    field->layer().cornerRadius = 8;
    env.window()->addSubview(field);
    window::FrameLoop frames(surface, 2);
    test::runUntilIdle();
    ASSERT_EQ(frames.framesDrawn(), 1u);
    const Image snapshot = render::renderView(env.window());
    ASSERT_EQ(snapshot.width, surface.width);
    ASSERT_EQ(snapshot.height, surface.height);
    // The frame is in cairo's native words; every pixel is opaque.
    std::size_t differing = 0;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, surface.memory.data() + (static_cast<std::size_t>(y) * surface.width + x) * 4, 4);
            const std::uint8_t* p = snapshot.pixel(x, y);
            const std::uint32_t expected = 0xff000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            differing += word != expected;
        }
    EXPECT_EQ(differing, 0u);
}

// A benchmark times the frames through the hooks: `begins` as a frame starts, `shown` once it
// is presented; a frame the surface cannot take (a new size waiting) tells only `begins`.
TEST_F(FrameLoopTest, TheTimingHooksBracketEachFrameAndItsPresent) {
    window::FrameLoop frames(surface, 2);
    std::vector<std::string> told;
    frames.setTimingHooks([&] { told.push_back("begins after " + std::to_string(surface.presented)); },
                          [&] { told.push_back("shown after " + std::to_string(surface.presented)); });
    test::runUntilIdle();
    label->setText("1");
    test::advance(1);
    surface.width += 1;  // memory of another size than the frame's
    label->setText("2");
    test::advance(1);
    surface.width -= 1;
    frames.setTimingHooks(nullptr, nullptr);
    EXPECT_TRUE(frames.frame(true));
    EXPECT_EQ(told, (std::vector<std::string>{"begins after 0", "shown after 1", "begins after 1", "shown after 2",
                                              "begins after 2"}));
}

TEST_F(FrameLoopTest, FramesFollowEachOtherAtMostSixtyTimesASecond) {
    window::FrameLoop frames(surface, 2);
    test::runUntilIdle();
    test::advance(1);
    label->setText("1");  // long after the last: at the end of this turn
    test::runUntilIdle();
    ASSERT_EQ(frames.framesDrawn(), 2u);
    label->setText("2");
    test::runUntilIdle();
    EXPECT_EQ(frames.framesDrawn(), 2u);  // too soon after the last
    test::advance(window::FrameLoop::kShortestFrame);
    EXPECT_EQ(frames.framesDrawn(), 3u);
}

TEST_F(FrameLoopTest, MovingContentDrawsUntilItComesToRest) {
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
    sv->setContentSize(Size{320, 5000});
    for (int i = 0; i < 50; ++i) {
        auto row = std::make_shared<Label>(Rect(10, i * 100.0, 300, 40));
        row->setText("第 " + std::to_string(i) + " 行");
        sv->addSubview(row);
    }
    env.window()->addSubview(sv);
    window::FrameLoop frames(surface, 2);
    test::runUntilIdle();
    const std::size_t before = frames.framesDrawn();
    sv->beginDragging();
    sv->dragTo(Point{0, 50});
    sv->endDraggingWithVelocity(Point{0, 2000});
    for (int i = 0; i < 30; ++i) test::advance(window::FrameLoop::kShortestFrame);
    const std::size_t moving = frames.framesDrawn() - before;
    EXPECT_GE(moving, 25u);  // one a sixtieth of a second
    EXPECT_LE(moving, 31u);
    test::advance(10);
    ASSERT_FALSE(sv->isDecelerating());
    EXPECT_TRUE(display::isSettled());
    const std::size_t rested = frames.framesDrawn();
    test::advance(10);
    EXPECT_EQ(frames.framesDrawn(), rested);
}

// A new window's memory, readied for a while after the frame first asks for it.
class ReadiedSurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;
    bool ready() const override { return readied; }
    render::Pixels pixels() override {
        // What the workers made meanwhile.
        fnd::drainQueuesForTesting();
        keptWhenReady = render::detail::PreparedPictures::shared().bytes();
        readied = true;
        return MemorySurface::pixels();
    }
    bool readied = false;
    std::size_t keptWhenReady = 0;
};

TEST_F(FrameLoopTest, AFrameWaitingForItsMemoryOrTheFirstAtItsScaleHasItsPicturesMadeMeanwhile) {
    auto picture = std::make_shared<ImageView>(Rect(10, 200, 300, 100.3));
    picture->setImage(Image::named("xkbackground_1.png"));
    env.window()->addSubview(picture);
    // Its file read already (one not read yet is left to the workers, then asked for).
    (void)render::renderView(env.window(), render::Options{});
    for (const bool readied : {true, false}) {
        SCOPED_TRACE(readied);
        fnd::drainQueuesForTesting();
        render::detail::PreparedPictures::shared().clear();
        ReadiedSurface memory(3.8);
        memory.readied = readied;
        window::FrameLoop frames(memory, 3.8);
        test::runUntilIdle();
        ASSERT_EQ(frames.framesDrawn(), 1u);
        // A new window's first frame has them made whether its memory is ready or not.
        EXPECT_GT(memory.keptWhenReady, 0u);
        // A later frame at the scale whose memory is ready draws a picture not made yet itself,
        render::detail::PreparedPictures::shared().clear();
        ASSERT_TRUE(frames.frame(true));
        EXPECT_EQ(memory.keptWhenReady, 0u);
        // and the first at a new scale (the window resized) has them made again.
        render::detail::PreparedPictures::shared().clear();
        memory.resize(1.35);
        frames.setScale(1.35);
        ASSERT_TRUE(frames.frame(true));
        EXPECT_GT(memory.keptWhenReady, 0u);
    }
}

}  // namespace
