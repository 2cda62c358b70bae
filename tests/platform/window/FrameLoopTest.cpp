// Frames only when something changed: on the manual clock, a screen at rest draws nothing,
// a change draws one frame, and a frame is the renderer's picture of the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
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
    void present() override {
        ++presented;
        parts.clear();
    }
    render::Pixels lastFrame() override { return pixels(); }
    void presentParts(const std::vector<render::PixelRect>& drawn) override {
        ++presented;
        parts = drawn;
    }
    // How many pixels of the last frame differ from the snapshot's (every pixel opaque, in
    // cairo's native words); all of them when the sizes differ.
    std::size_t differingFrom(const Image& snapshot) const {
        if (snapshot.width != width || snapshot.height != height) return memory.size() / 4;
        std::size_t differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, memory.data() + (static_cast<std::size_t>(y) * width + x) * 4, 4);
                const std::uint8_t* p = snapshot.pixel(x, y);
                const std::uint32_t expected = 0xff000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 |
                                               p[2];
                differing += word != expected;
            }
        return differing;
    }

    int width = 0, height = 0, presented = 0;
    std::vector<unsigned char> memory;
    std::vector<render::PixelRect> parts;  // of the last present, when only they were shown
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
    EXPECT_EQ(surface.differingFrom(snapshot), 0u);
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

// The whole frame of the key window at the clock's time now, as a window would draw it.
std::vector<unsigned char> wholeFrameNow(double scale) {
    render::Options o;
    o.scale = scale;
    o.time = fnd::Clock::current().monotonic();
    const Size px = render::pixelSize(o);
    std::vector<unsigned char> memory(static_cast<std::size_t>(px.width * px.height * 4), 0x5A);
    EXPECT_TRUE(render::renderInto(Application::sharedApplication().keyWindow(), o,
                                   render::Pixels{memory.data(), static_cast<int>(px.width),
                                                  static_cast<int>(px.height), static_cast<int>(px.width) * 4}));
    return memory;
}

// A list's rows under a translucent bar, the spinner over both, or the progress overlay over
// them all; at fractional scales, where the spinner's edges fall inside pixels. Each step a
// twelfth of a second apart changes the picture, only within the parts drawn and presented,
// each of them no larger than the spinner; the picture is then the whole frame at that
// moment, and after twelve steps the first again.
TEST_F(FrameLoopTest, ASpinnerTurnsAStepATwelfthOfASecondDrawingOnlyItsOwnPixels) {
    for (int i = 0; i < 12; ++i) {
        auto row = std::make_shared<Label>(Rect(10, 80 + i * 30.3, 300, 30));
        row->setText("关于做好本学期期中教学检查工作的通知 " + std::to_string(i));
        env.window()->addSubview(row);
    }
    auto bar = std::make_shared<View>(Rect(0, 190.2, 320, 44));
    bar->setBackgroundColor(Color::rgb(30, 144, 255));
    bar->setAlpha(0.6);
    env.window()->addSubview(bar);
    struct Case {
        const char* what;
        double scale;
        double size;  // the spinner's, in points
    };
    for (const Case& c : {Case{"a spinner over the rows", 1.35, 20}, Case{"a spinner over the rows", 3.8, 20},
                          Case{"the progress overlay", 1.35, 37}, Case{"the progress overlay", 3.8, 37}}) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.scale));
        const bool overlay = c.size > 20;
        auto spinner = std::make_shared<ActivityIndicatorView>(Rect(150.3, 200.6, 20, 20));
        spinner->setStyle(ActivityIndicatorStyle::Gray);
        std::shared_ptr<ProgressHUD> hud;
        if (overlay) {
            hud = ProgressHUD::showHUDAddedTo(env.window(), false);
            hud->setLabelText("正在载入...");
        } else {
            env.window()->addSubview(spinner);
            spinner->startAnimating();
        }
        MemorySurface memory(c.scale);
        window::FrameLoop frames(memory, c.scale);
        test::runUntilIdle();
        ASSERT_EQ(frames.framesDrawn(), 1u);
        const std::vector<unsigned char> first = memory.memory;
        std::vector<unsigned char> last = first;
        test::advance(0.1 - spinner::kStep.count() * 1e-9);  // between two steps
        for (int step = 1; step <= spinner::kSpokes; ++step) {
            SCOPED_TRACE(step);
            test::advance(spinner::kStep.count() * 1e-9);
            ASSERT_EQ(frames.partsDrawn(), static_cast<std::size_t>(step));
            EXPECT_EQ(frames.framesDrawn(), 1u);
            ASSERT_FALSE(memory.parts.empty());
            const double most = (c.size * 1.1 + 1) * c.scale + 2;
            for (const auto& part : memory.parts) {
                EXPECT_LE(part.width, most);
                EXPECT_LE(part.height, most);
            }
            std::size_t changed = 0, outside = 0;
            for (int y = 0; y < memory.height; ++y)
                for (int x = 0; x < memory.width; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * memory.width + x) * 4;
                    if (std::memcmp(&memory.memory[i], &last[i], 4) == 0) continue;
                    ++changed;
                    outside += std::none_of(memory.parts.begin(), memory.parts.end(), [&](const auto& p) {
                        return x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
                    });
                }
            EXPECT_GT(changed, 0u);
            EXPECT_EQ(outside, 0u);
            EXPECT_TRUE(memory.memory == wholeFrameNow(c.scale));
            last = memory.memory;
        }
        EXPECT_TRUE(memory.memory == first);  // a whole turn
        test::advance(1);
        EXPECT_EQ(frames.partsDrawn(), 2u * spinner::kSpokes);
        EXPECT_EQ(frames.framesDrawn(), 1u);
        if (hud) hud->hide(false);
        spinner->removeFromSuperview();
        hud.reset();
        test::runUntilIdle();
    }
}

// Whatever takes the spinner out of sight stops its steps: no timer is left and nothing is
// drawn or presented after the frame that shows the change. While the window itself does not
// show nothing is drawn either, and the spinner turns again once it does.
TEST_F(FrameLoopTest, NoTimerRunsAndNothingIsDrawnWhileNoSpinnerShows) {
    struct Scene {
        std::shared_ptr<NavigationController> nav;
        std::shared_ptr<ViewController> list = std::make_shared<ViewController>();
        std::shared_ptr<ScrollView> holder = std::make_shared<ScrollView>(Rect(0, 100, 320, 300));
        std::shared_ptr<ActivityIndicatorView> spinner = std::make_shared<ActivityIndicatorView>(
            ActivityIndicatorStyle::Gray);
        std::shared_ptr<ProgressHUD> hud;
        std::shared_ptr<Window> other = std::make_shared<Window>();
    };
    struct Case {
        const char* what;
        std::function<void(Scene&, window::FrameLoop&)> hide;
        bool overlay = false;
    };
    const Case cases[] = {
        {"stopped", [](Scene& s, window::FrameLoop&) { s.spinner->stopAnimating(); }},
        {"hidden", [](Scene& s, window::FrameLoop&) { s.spinner->setHidden(true); }},
        {"what holds it hidden", [](Scene& s, window::FrameLoop&) { s.holder->setHidden(true); }},
        {"what holds it transparent", [](Scene& s, window::FrameLoop&) { s.holder->setAlpha(0); }},
        {"scrolled out of its list",
         [](Scene& s, window::FrameLoop&) {
             s.holder->setContentOffset(Point{0, 600});
         }},
        {"covered by an opaque view",
         [](Scene& s, window::FrameLoop&) {
             auto cover = std::make_shared<View>(Rect(0, 0, 320, 568));
             cover->setBackgroundColor(Color::white());
             s.list->view()->addSubview(cover);
         }},
        {"removed from the window", [](Scene& s, window::FrameLoop&) { s.spinner->removeFromSuperview(); }},
        {"its screen popped", [](Scene& s, window::FrameLoop&) { s.nav->popViewControllerAnimated(false); }},
        {"another window made key", [](Scene& s, window::FrameLoop&) { s.other->makeKeyAndVisible(); }},
        {"the overlay hidden", [](Scene& s, window::FrameLoop&) { s.hud->hide(true); }, true},
        {"the window hidden", [](Scene&, window::FrameLoop& frames) { frames.setWindowShows(false); }},
        {"the overlay's window hidden", [](Scene&, window::FrameLoop& frames) { frames.setWindowShows(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.window()->makeKeyAndVisible();
        Scene s;
        s.nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        env.show(s.nav);
        s.list->view()->setBackgroundColor(Color::white());
        s.holder->setContentSize(Size{320, 2000});
        s.spinner->setFrame(Rect(150, 100, 20, 20));
        s.holder->addSubview(s.spinner);
        s.list->view()->addSubview(s.holder);
        s.nav->pushViewControllerAnimated(s.list, false);
        if (c.overlay) s.hud = ProgressHUD::showHUDAddedTo(s.list->view(), false);
        else s.spinner->startAnimating();
        window::FrameLoop frames(surface, 2);
        test::runUntilIdle();
        test::advance(0.1);
        ASSERT_EQ(frames.partsDrawn(), 1u);  // it turns while it shows
        c.hide(s, frames);
        test::advance(0.05);  // the frame that shows the change, if any
        EXPECT_FALSE(frames.awaitsATurn());
        const std::size_t drawn = frames.framesDrawn();
        const int presented = surface.presented;
        test::advance(5);
        EXPECT_EQ(frames.framesDrawn(), drawn);
        EXPECT_EQ(frames.partsDrawn(), 1u);
        EXPECT_EQ(surface.presented, presented);
        if (std::string(c.what).find("window hidden") != std::string::npos) {
            frames.setWindowShows(true);
            test::advance(0.1);
            EXPECT_GE(frames.partsDrawn(), 2u);
        }
    }
}

// A surface that notes, as the frame asks for its memory, what the workers made meanwhile.
class WatchedSurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;
    render::Pixels pixels() override {
        fnd::drainQueuesForTesting();
        keptWhenAsked = render::detail::PreparedPictures::shared().bytes();
        return MemorySurface::pixels();
    }
    std::size_t keptWhenAsked = 0;
};

TEST_F(FrameLoopTest, TheFirstFrameAtAScaleHasItsPicturesMadeMeanwhile) {
    auto picture = std::make_shared<ImageView>(Rect(10, 200, 300, 100.3));
    picture->setImage(Image::named("xkbackground_1.png"));
    env.window()->addSubview(picture);
    // Its file read already (one not read yet is left to the workers, then asked for).
    (void)render::renderView(env.window(), render::Options{});
    fnd::drainQueuesForTesting();
    render::detail::PreparedPictures::shared().clear();
    WatchedSurface memory(3.8);
    window::FrameLoop frames(memory, 3.8);
    test::runUntilIdle();
    ASSERT_EQ(frames.framesDrawn(), 1u);
    // A new window's first frame has them made,
    EXPECT_GT(memory.keptWhenAsked, 0u);
    // a later frame at the scale draws a picture not made yet itself,
    render::detail::PreparedPictures::shared().clear();
    ASSERT_TRUE(frames.frame(true));
    EXPECT_EQ(memory.keptWhenAsked, 0u);
    // and the first at a new scale (the window resized) has them made again.
    render::detail::PreparedPictures::shared().clear();
    memory.resize(1.35);
    frames.setScale(1.35);
    ASSERT_TRUE(frames.frame(true));
    EXPECT_GT(memory.keptWhenAsked, 0u);
}

// A window resized draws its first frame at the new scale without waiting for the workers:
// the pictures they have not made at it yet are drawn from the last scale's, and once made,
// the screen is drawn again, once, as a snapshot shows it. A scale given up before its
// pictures were made waits for nothing.
TEST_F(FrameLoopTest, AtANewScaleTheLastScalesPicturesStandInUntilTheWorkersMadeTheirOwn) {
    auto picture = std::make_shared<ImageView>(Rect(10, 200, 300, 100.3));
    picture->setImage(Image::named("xkbackground_1.png"));
    env.window()->addSubview(picture);
    auto box = std::make_shared<ImageView>(Rect(20, 320, 280, 44));
    box->setImage(Image::named("denglu6.png")->resizableImageWithCapInsets({10, 10, 10, 10}));
    env.window()->addSubview(box);
    MemorySurface memory(1.35);
    window::FrameLoop frames(memory, 1.35);
    test::runUntilIdle();
    fnd::drainQueuesForTesting();
    const auto snapshotAt = [&](double scale) {
        render::Options options;
        options.scale = scale;
        return render::renderView(env.window(), options);
    };
    ASSERT_EQ(memory.differingFrom(snapshotAt(1.35)), 0u);

    const std::size_t drawn = frames.framesDrawn();
    {
        fnd::GlobalQueueHeldForTesting workers;
        for (const double scale : {3.8, 3.7}) {
            memory.resize(scale);
            frames.setScale(scale);
            ASSERT_TRUE(frames.frame(true));
            EXPECT_TRUE(frames.awaitsPictures());
        }
        EXPECT_GT(memory.differingFrom(snapshotAt(3.7)), 0u);
        test::advance(1);
        EXPECT_EQ(frames.framesDrawn(), drawn + 2);  // nothing to draw until they are made
        EXPECT_FALSE(display::isSettled());
    }
    fnd::drainQueuesForTesting();
    test::advance(1);
    EXPECT_EQ(frames.framesDrawn(), drawn + 3);
    EXPECT_FALSE(frames.awaitsPictures());
    EXPECT_TRUE(display::isSettled());
    EXPECT_EQ(memory.differingFrom(snapshotAt(3.7)), 0u);
}

}  // namespace
