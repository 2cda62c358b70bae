// The window at any size, without a display (SDL's dummy video driver, which keeps the
// window's surface in memory), on the manual clock: where it opens, and once resized to a
// size the phone's aspect does not divide, the screen drawn scaled into its middle and the
// mouse's pixels reaching the points drawn under them: a tap, a drag, a click into a field
// and the text typed there.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/render/Renderer.h"
#include "platform/render/Surfaces.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/Keys.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Where a window opens: the screens, with and without a window manager's frame.
TEST(PlaceWindowTest, TheWindowOpensWhereAllOfItCanBeReached) {
    struct Case {
        const char* what;
        double scale;
        window::Placement usable;
        window::Borders borders;
        window::Placement expected;
    };
    const Case cases[] = {
        {"a laptop's screen, no frame", 0, {0, 0, 1920, 1080}, {}, {656, 0, 608, 1080}},
        {"under a panel, in a frame", 0, {0, 27, 1920, 1053}, {37, 1, 1, 1}, {674, 64, 572, 1015}},
        {"a narrow, tall screen: the width decides", 0, {0, 0, 400, 2000}, {}, {0, 645, 400, 710}},
        {"--scale 2 where it fits: centred", 2, {0, 0, 2560, 1440}, {}, {960, 152, 640, 1136}},
        {"--scale 3 taller than the screen: its top stays on it",
         3,
         {0, 0, 2560, 1500},
         {30, 0, 0, 0},
         {800, 30, 960, 1704}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const window::Placement p = window::placeWindow(Size{320, 568}, c.scale, c.usable, c.borders);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

// A second window (the classmate's) beside the first, which opened in the middle: to its
// right where the display has room, else to its left, else at the edge with more room.
TEST(PlaceWindowTest, ASecondWindowOpensBesideTheFirst) {
    struct Case {
        const char* what;
        window::Placement usable, other;
        window::Borders borders;
        int x, y;
    };
    const Case cases[] = {
        {"1366 × 768: to the right", {0, 0, 1366, 768}, {467, 0, 432, 768}, {}, 899, 0},
        {"3840 × 2160: to the right", {0, 0, 3840, 2160}, {1312, 0, 1216, 2160}, {}, 2528, 0},
        {"in frames, under a panel", {0, 27, 1920, 1053}, {674, 64, 572, 1015}, {37, 1, 1, 1}, 1248, 64},
        {"no room to the right: to the left", {0, 0, 1366, 768}, {800, 0, 432, 768}, {}, 367, 0},
        {"no room either side: at the edge with more room", {0, 0, 1024, 1400}, {100, 0, 640, 1136}, {}, 235, 0},
        {"the first moved low: the second's foot stays on the display",
         {0, 0, 1366, 768},
         {100, 300, 432, 600},
         {},
         532,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const window::Placement own = window::placeWindow(Size{320, 568}, 0, c.usable, c.borders);
        const window::Placement p = window::placeBeside(c.other, own, c.usable, c.borders);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, own.width);
        EXPECT_EQ(p.height, own.height);
    }
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        desktop = window::DesktopWindow::open({}, &error);
        ASSERT_TRUE(desktop) << error;
    }
    void TearDown() override {
        desktop.reset();
        ::unsetenv("SDL_VIDEODRIVER");
    }

    SDL_Window* sdlWindow() const { return SDL_GetWindowFromID(desktop->id()); }
    void resize(int width, int height) {
        SDL_SetWindowSize(sdlWindow(), width, height);
        desktop->pump();
        test::runUntilIdle();
    }
    // The mouse as SDL reports it, in the window's pixels.
    void mouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = desktop->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        desktop->pump();
    }
    void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = desktop->id();
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        desktop->pump();
    }
    void click(int x, int y) {
        mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
        mouseButton(SDL_MOUSEBUTTONUP, x, y);
    }
    void press(SDL_Keycode key, SDL_Keymod mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = desktop->id();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        desktop->pump();
    }
    void typeText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = desktop->id();
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
        desktop->pump();
    }
    // The window's pixel, as red, green, blue.
    std::array<int, 3> pixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(sdlWindow());
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4, 4);
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
    }

    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    std::unique_ptr<window::DesktopWindow> desktop;
};

TEST_F(DesktopWindowTest, ItOpensAtTheLargestSizeThatFitsTheDisplay) {
    // The dummy display is 1024 × 768: the height decides.
    const window::Fit& fit = desktop->fit();
    EXPECT_DOUBLE_EQ(fit.scale, 768.0 / 568);
    EXPECT_EQ(fit.height, 768);
    EXPECT_EQ(fit.width, 433);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow(), &w, &h);
    EXPECT_EQ(w, fit.width);
    EXPECT_EQ(h, fit.height);
}

TEST_F(DesktopWindowTest, AResizedWindowDrawsTheScreenScaledAndTheMouseReachesWhatIsDrawn) {
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(0, 100, 60, 44));
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    button->setBackgroundColor(Color::rgb(200, 30, 30));
    auto scroller = std::make_shared<ScrollView>(Rect(0, 200, 320, 300));
    scroller->setContentSize(Size{320, 2000});
    auto stripe = std::make_shared<View>(Rect(0, 0, 320, 40));
    stripe->setBackgroundColor(Color::rgb(30, 30, 200));
    scroller->addSubview(stripe);
    auto field = std::make_shared<TextField>(Rect(80, 100, 230, 30));
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{button, scroller, field}) env.window()->addSubview(v);

    // Wider than the phone's aspect: the height decides, the sides are margins.
    resize(900, 1300);
    const double s = 1300.0 / 568;
    const window::Fit& fit = desktop->fit();
    ASSERT_DOUBLE_EQ(fit.scale, s);
    ASSERT_EQ(fit.width, 732);
    ASSERT_EQ(fit.x, 84);
    const auto at = [&](double x, double y) {
        return std::pair<int, int>{static_cast<int>(std::lround(84 + x * s)), static_cast<int>(std::lround(y * s))};
    };

    // The button's middle is taken; the margin and what lies just beside it are not.
    auto [bx, by] = at(30, 122);
    click(bx, by);
    EXPECT_EQ(taps, 1);
    click(40, by);                               // the margin
    click(at(62, 122).first, by);                // just right of the button
    click(at(30, 98).first, at(30, 98).second);  // just above it
    EXPECT_EQ(taps, 1);

    // A drag of 240 points' worth of pixels moves the content by that, less the press's slop.
    auto [dx, dy] = at(160, 450);
    mouseButton(SDL_MOUSEBUTTONDOWN, dx, dy);
    for (int i = 1; i <= 12; ++i) {
        test::advance(0.02);
        motion(dx, at(160, 450 - 20.0 * i).second);
    }
    test::advance(0.5);
    mouseButton(SDL_MOUSEBUTTONUP, dx, at(160, 210).second);
    EXPECT_NEAR(scroller->contentOffset().y, 230, 0.5);

    // A click into the field gives it the focus; what is typed goes there.
    auto [fx, fy] = at(200, 115);
    click(fx, fy);
    ASSERT_TRUE(field->isFirstResponder());
    typeText("校园 2026");
    EXPECT_EQ(field->text(), "校园 2026");

    // What shows is the renderer's picture at that scale, where the pointer takes it to be
    // (the text and its caret included), with the canvas's white around it.
    test::advance(0.1);
    render::Options options;
    options.scale = s;
    const Image picture = render::renderView(env.window(), options);
    ASSERT_EQ(picture.width, fit.width);
    ASSERT_EQ(picture.height, fit.height);
    std::size_t differing = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto shown = pixel(fit.x + x, y);
            const unsigned char* drawn = picture.pixel(x, y);
            differing += shown[0] != drawn[0] || shown[1] != drawn[1] || shown[2] != drawn[2];
        }
    EXPECT_EQ(differing, 0u);
    for (int x : {0, 83, 816, 899}) EXPECT_EQ(pixel(x, 650), (std::array<int, 3>{255, 255, 255})) << x;

    // Back to the phone's own size at scale 2: no margins, points twice the pixels.
    resize(640, 1136);
    EXPECT_EQ(desktop->fit().scale, 2);
    EXPECT_EQ(desktop->fit().x, 0);
    click(30 * 2, 122 * 2);
    EXPECT_EQ(taps, 2);
}

// At a scale no whole number of pixels a point gives, the window's frame is the scale-2
// picture shrunk (or enlarged) to its size: stretchable pictures come out whole, with no
// seam where their corners, edges and middle meet and no darker ends where they overlap.
TEST_F(DesktopWindowTest, AtAFractionalScalePicturesAreTheScale2PictureResized) {
    struct Piece {
        const char* image;
        EdgeInsets caps;
        Rect frame;
    };
    const Piece pieces[] = {
        {"denglu6.png", {10, 10, 10, 10}, Rect(8, 60, 304, 60)},             // a form's box
        {"shishengjiaoliu5.png", {19, 16, 19, 16}, Rect(90, 150, 210, 90)},  // a chat bubble
        {"shishengjiaoliu6.png", {19, 16, 19, 16}, Rect(10, 260, 170, 57)},
        {"bk_time_panel.png", {0, 10, 0, 10}, Rect(110, 340, 100, 19)},  // a time pill
        {"denglu1.png", {}, Rect(20, 400, 22, 22)},                      // a plain icon
    };
    env.window()->setBackgroundColor(Color::rgb(235, 235, 235));
    for (const Piece& piece : pieces) {
        ImagePtr image = Image::named(piece.image);
        ASSERT_TRUE(image && !image->empty()) << piece.image;
        if (piece.caps != EdgeInsets{}) image = image->resizableImageWithCapInsets(piece.caps);
        auto view = std::make_shared<ImageView>(piece.frame);
        view->setImage(image);
        env.window()->addSubview(view);
    }
    // The scale-2 picture resized to the window's pixels, smoothly.
    const auto resized = [](const Image& picture, int width, int height) {
        render::SurfacePtr from = render::surfaceFromPixels(picture);
        cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(to);
        cairo_scale(cr, width / double(picture.width), height / double(picture.height));
        cairo_set_source_surface(cr, from.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(to);
        return to;
    };
    render::Options atTwo;
    atTwo.scale = 2;
    const Image reference = render::renderView(env.window(), atTwo);
    // As the window opens on the 1024 × 768 display (1.35), and dragged larger (3.17).
    for (const auto& [width, height] : {std::pair{433, 768}, std::pair{1000, 1800}}) {
        resize(width, height);
        test::advance(0.1);
        const window::Fit& fit = desktop->fit();
        ASSERT_EQ(fit.width, width);
        SCOPED_TRACE("scale " + std::to_string(fit.scale));
        cairo_surface_t* expected = resized(reference, fit.width, fit.height);
        const unsigned char* data = cairo_image_surface_get_data(expected);
        const int stride = cairo_image_surface_get_stride(expected);
        const auto expectedAt = [&](int x, int y) {
            std::uint32_t v = 0;
            std::memcpy(&v, data + y * stride + x * 4, 4);
            return std::array<int, 3>{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                                      static_cast<int>(v & 0xff)};
        };
        // Wherever the resized picture is flat (the same colour two pixels round), the frame
        // has that colour: placed on whole pixels, a picture's outlines may stand half a
        // pixel off the smooth resize, but a seam or a darker overlap inside it is a line of
        // another colour where the picture has none.
        for (const Piece& piece : pieces) {
            int flat = 0, off = 0;
            for (int y = static_cast<int>(piece.frame.minY() * fit.scale) + 2;
                 y < static_cast<int>(piece.frame.maxY() * fit.scale) - 2; ++y)
                for (int x = static_cast<int>(piece.frame.minX() * fit.scale) + 2;
                     x < static_cast<int>(piece.frame.maxX() * fit.scale) - 2; ++x) {
                    const auto want = expectedAt(x, y);
                    bool isFlat = true;
                    for (int ny = y - 2; ny <= y + 2 && isFlat; ++ny)
                        for (int nx = x - 2; nx <= x + 2 && isFlat; ++nx) {
                            const auto near = expectedAt(nx, ny);
                            for (int c = 0; c < 3; ++c) isFlat = isFlat && std::abs(near[c] - want[c]) <= 2;
                        }
                    if (!isFlat) continue;
                    ++flat;
                    const auto shown = pixel(fit.x + x, fit.y + y);
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(shown[c] - want[c]) > 3) {
                            ++off;
                            break;
                        }
                }
            EXPECT_GT(flat, 100) << piece.image;
            EXPECT_EQ(off, 0) << piece.image << ": of " << flat << " pixels";
        }
        cairo_surface_destroy(expected);
    }
}

// A spinner turns in the window itself: a step changes the window's pixels only round it,
// to what the whole frame at that moment shows there; while the window is hidden nothing
// is drawn and no timer waits, and shown again it turns on.
TEST_F(DesktopWindowTest, ASpinnerTurnsInTheWindowWhileTheWindowShows) {
    env.window()->setBackgroundColor(Color::rgb(235, 235, 235));
    auto spinner = std::make_shared<ActivityIndicatorView>(Rect(150, 280, 20, 20));
    spinner->setStyle(ActivityIndicatorStyle::Gray);
    env.window()->addSubview(spinner);
    spinner->startAnimating();
    desktop->pump();
    test::runUntilIdle();
    window::FrameLoop& frames = desktop->frames();
    ASSERT_GE(frames.framesDrawn(), 1u);
    const std::size_t drawn = frames.framesDrawn();
    const window::Fit& fit = desktop->fit();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow(), &w, &h);
    const auto shown = [&] {
        std::vector<std::array<int, 3>> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    const auto before = shown();
    test::advance(0.1);
    ASSERT_EQ(frames.partsDrawn(), 1u);
    EXPECT_EQ(frames.framesDrawn(), drawn);
    const auto after = shown();
    render::Options o;
    o.scale = fit.scale;
    o.time = fnd::Clock::current().monotonic();
    const Image whole = render::renderView(env.window(), o);
    // Round the spinner: its spokes' reach, and a pixel for the rounding.
    const double reach = 11 * fit.scale + 2;
    const double cx = fit.x + 160 * fit.scale, cy = fit.y + 290 * fit.scale;
    int changed = 0, outside = 0, unlike = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (after[i] != before[i]) {
                ++changed;
                outside += std::abs(x + 0.5 - cx) > reach || std::abs(y + 0.5 - cy) > reach;
            }
            if (x < fit.x || y < fit.y || x >= fit.x + fit.width || y >= fit.y + fit.height) continue;
            const std::uint8_t* p = whole.pixel(x - fit.x, y - fit.y);
            unlike += after[i] != std::array<int, 3>{p[0], p[1], p[2]};
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(unlike, 0);

    SDL_HideWindow(sdlWindow());
    desktop->pump();
    EXPECT_FALSE(frames.awaitsATurn());
    test::advance(2);
    EXPECT_EQ(frames.partsDrawn(), 1u);
    SDL_ShowWindow(sdlWindow());
    desktop->pump();
    test::advance(0.1);
    EXPECT_GE(frames.partsDrawn(), 2u);
    EXPECT_EQ(frames.framesDrawn(), drawn);
}

// While the window is open a picture is read and decoded as soon as a screen asks for it by
// name, not in the frame that first shows it: drawn after its file went away, the picture
// is still there (read at the drawing, it would be the placeholder of a missing one).
TEST_F(DesktopWindowTest, APictureAskedForByNameIsReadBeforeItIsDrawn) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("campus-window-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(CAMPUS_RESOURCE_DIR) + "/images/denglu1@2x.png",
                               dir / "asked-for-early@2x.png", std::filesystem::copy_options::overwrite_existing);
    Image::addSearchDirectory(dir.string());
    const ImagePtr image = Image::named("asked-for-early.png");
    ASSERT_TRUE(image && !image->empty());
    fnd::drainQueuesForTesting();
    std::filesystem::remove_all(dir);

    auto view = std::make_shared<ImageView>(Rect(20, 20, 22, 22));
    view->setImage(image);
    env.window()->addSubview(view);
    std::set<std::string> missing;
    render::Options options;
    options.scale = 2;
    options.missingImages = &missing;
    (void)render::renderView(env.window(), options);
    EXPECT_TRUE(missing.empty());
}

// The first screen of the launch whose viewDidLoad holds the main thread on a call (a loop of
// its own turning meanwhile, as a blocking call spins it), before its view is in the window.
class HeldLaunchScreen : public ViewController {
public:
    std::function<void()> whileHeld;
    std::shared_ptr<Button> button;

    void viewDidLoad() override {
        button = std::make_shared<Button>(Rect(0, 100, 320, 80));
        button->setBackgroundColor(Color::rgb(200, 30, 30));
        view()->addSubview(button);
        bool answered = false;
        fnd::RunLoop::main().perform([&] {
            whileHeld();
            answered = true;
        });
        fnd::RunLoop::main().runUntil([&] { return answered; }, 10.0);
    }
};

// Meanwhile the window shows the screen as it built itself so far, and a click on it reaches
// nothing, then or once the call is over (the launch takes no input).
TEST_F(DesktopWindowTest, TheLaunchsFirstScreenShowsWhileItsViewDidLoadWaitsAndTakesNoClick) {
    auto screen = std::make_shared<HeldLaunchScreen>();
    int taps = 0;
    const window::Fit& fit = desktop->fit();
    const int x = fit.x + static_cast<int>(160 * fit.scale), y = fit.y + static_cast<int>(140 * fit.scale);
    std::array<int, 3> shown{};
    screen->whileHeld = [&] {
        screen->button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
        EXPECT_GE(desktop->frames().framesDrawn(), 1u);
        shown = pixel(x, y);
        click(x, y);
    };
    env.window()->setRootViewController(screen);
    EXPECT_EQ(shown, (std::array<int, 3>{200, 30, 30}));
    test::runUntilIdle();
    test::advance(0.2);
    EXPECT_EQ(taps, 0);
    // The screen in the window takes clicks as any.
    click(x, y);
    EXPECT_EQ(taps, 1);
}

// A first screen whose viewDidLoad fails.
class FailingScreen : public ViewController {
public:
    void viewDidLoad() override { throw std::runtime_error("the screen could not be built"); }
};

// Only the launch's first screen takes no input. A first screen whose load throws leaves the
// window taking it. A root put in later, from the run loop as the program puts one, loads in
// a window that takes input: a click while its viewDidLoad waits on a call waits with it, as
// any input in a blocking call does, and then reaches the new screen.
TEST_F(DesktopWindowTest, OnlyTheLaunchsFirstScreenTakesNoInputHoweverItsLoadEnds) {
    const window::Fit& fit = desktop->fit();
    const int x = fit.x + static_cast<int>(160 * fit.scale), y = fit.y + static_cast<int>(140 * fit.scale);
    int taps = 0;
    EXPECT_THROW(env.window()->setRootViewController(std::make_shared<FailingScreen>()), std::runtime_error);
    EXPECT_FALSE(env.window()->isLoadingRoot());
    EXPECT_EQ(env.window()->shownView(), env.window());
    auto button = std::make_shared<Button>(Rect(0, 100, 320, 80));
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    env.window()->addSubview(button);
    click(x, y);
    EXPECT_EQ(taps, 1);
    button->removeFromSuperview();

    env.window()->setRootViewController(std::make_shared<ViewController>());
    auto later = std::make_shared<HeldLaunchScreen>();
    later->whileHeld = [&] {
        later->button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
        click(x, y);
    };
    bool loaded = false;
    fnd::RunLoop::main().perform([&] {
        env.window()->setRootViewController(later);
        loaded = true;
    });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return loaded; }, 10.0));
    test::runUntilIdle();
    test::advance(0.2);
    EXPECT_EQ(taps, 2);
}

// Text is asked of the display exactly while the keys reach a focused text input (an input
// method opens only where typing goes, and typing goes wherever a caret shows): not while
// an alert or a sheet shows in front of the field, and again once Escape or Return has
// answered it, also where the field took the focus behind it (a failed login's account field).
TEST_F(DesktopWindowTest, TextIsAskedOfTheDisplayWhileTheKeysReachAFocusedInput) {
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 30));
    env.window()->addSubview(field);
    const auto asked = [&](bool expected) {
        test::runUntilIdle();
        EXPECT_EQ(window::Keys::hasTextFocus(), expected);
        return SDL_IsTextInputActive() == (expected ? SDL_TRUE : SDL_FALSE);
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(asked(true));

    struct Case {
        const char* what;
        bool sheet;
        bool focusedBehind;  // the focus goes to the field once the alert or sheet shows
        SDL_Keycode answer;
    };
    const Case cases[] = {
        {"an alert answered by Escape", false, false, SDLK_ESCAPE},
        {"an alert answered by Return", false, false, SDLK_RETURN},
        {"the field focused behind an alert, Escape", false, true, SDLK_ESCAPE},
        {"the field focused behind an alert, Return", false, true, SDLK_RETURN},
        {"a sheet cancelled by Escape", true, false, SDLK_ESCAPE},
        {"the field focused behind a sheet, Escape", true, true, SDLK_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focusedBehind) field->resignFirstResponder();
        field->setText("2026");
        auto alert = std::make_shared<AlertView>("登录失败", "账号或密码错误", nullptr, "确定");
        auto sheet = std::make_shared<ActionSheet>("", nullptr, "取消", "删除", std::vector<std::string>{"复制"});
        if (c.sheet) sheet->showInView(env.window());
        else alert->show();
        if (c.focusedBehind) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        EXPECT_TRUE(asked(false));
        press(c.answer);
        ASSERT_FALSE(alert->isVisible() || sheet->isVisible());
        EXPECT_TRUE(asked(true));
        typeText("Z");
        EXPECT_EQ(field->text(), "2026Z");
    }
}

// Keys typed while a blocking call waits are handed on once it is over, to what was in front
// when they were typed: an alert or a sheet the call's answer brought takes none of them (a
// login refused after a while, Escape pressed meanwhile: the alert stays), while keys pressed
// once it shows answer it, and keys typed in a wait that brings nothing reach the field.
TEST_F(DesktopWindowTest, AKeyTypedBeforeAnAlertOrASheetShowedNeverAnswersIt) {
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 30));
    env.window()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // A call that waits on the main thread (its run loop turning) while `typing` types, and
    // whose answer, a moment later, shows the overlay as the call returns.
    const auto blockingCall = [&](const std::function<void()>& typing, const std::function<void()>& answer) {
        bool over = false;
        fnd::RunLoop::main().perform([&] {
            bool typed = false;
            fnd::RunLoop::main().perform([&] {
                typing();
                clock->advance(0.1);
                typed = true;
            });
            fnd::RunLoop::main().runUntil([&] { return typed; }, 10.0);
            answer();
            over = true;
        });
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return over; }, 10.0));
        test::runUntilIdle();
        test::advance(0.2);
    };
    struct Case {
        const char* what;
        bool sheet;
        SDL_Keycode key;
    };
    const Case cases[] = {
        {"escape before an alert", false, SDLK_ESCAPE},
        {"return before an alert", false, SDLK_RETURN},
        {"escape before a sheet", true, SDLK_ESCAPE},
        {"return before a sheet", true, SDLK_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText("2026");
        auto alert = std::make_shared<AlertView>("登录失败", "账号或密码错误", nullptr, "确定");
        auto sheet = std::make_shared<ActionSheet>("", nullptr, "取消", "", std::vector<std::string>{"复制"});
        blockingCall(
            [&] {
                press(c.key);
                typeText("Z");
            },
            [&] {
                if (c.sheet) sheet->showInView(env.window());
                else alert->show();
            });
        EXPECT_TRUE(alert->isVisible() || sheet->isVisible());
        EXPECT_EQ(field->text(), "2026");
        // A key pressed while it shows answers it.
        clock->advance(0.1);
        press(c.key);
        test::runUntilIdle();
        EXPECT_FALSE(alert->isVisible() || sheet->isVisible());
    }

    // Typed in a wait that shows nothing, the letters reach the field once it is over.
    field->setText("2026");
    blockingCall([&] { typeText("Z"); }, [] {});
    EXPECT_EQ(field->text(), "2026Z");
}

// Without a window manager the window has no close button: Ctrl+Q and Ctrl+W close it as that
// button does (the application leaves the foreground and terminates, then the handler
// ends the program), once; the letters alone are no such keys.
TEST_F(DesktopWindowTest, CtrlQAndCtrlWCloseTheWindowAsItsCloseButtonDoes) {
    for (const SDL_Keycode key : {SDLK_q, SDLK_w}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        desktop.reset();
        Application::sharedApplication().enterForeground();
        std::string error;
        desktop = window::DesktopWindow::open({}, &error);
        ASSERT_TRUE(desktop) << error;
        int closed = 0;
        desktop->setCloseHandler([&] { ++closed; });
        press(key, KMOD_NONE);
        press(SDLK_a, KMOD_LCTRL);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(Application::sharedApplication().applicationState(), ApplicationState::Active);
        press(key, KMOD_LCTRL);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(Application::sharedApplication().applicationState(), ApplicationState::Background);
        press(key, KMOD_RCTRL);
        EXPECT_EQ(closed, 1);
    }
}

}  // namespace
