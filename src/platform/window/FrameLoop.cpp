#include "platform/window/FrameLoop.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace window {

namespace {

// A frame's clocks from its start.
struct FrameClock {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = fnd::threadCpuSeconds();
    // The other bands' thread took `bandsLonger` longer than this one.
    FrameLoop::FrameTime took(double bandsLonger) const {
        return FrameLoop::FrameTime{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
                                    fnd::threadCpuSeconds() - cpu + bandsLonger};
    }
};

}  // namespace

FrameLoop::FrameLoop(Surface& surface, double scale) : surface_(surface) {
    options_.scale = scale;
    // One core draws one band at a time: there the bands would only take turns.
    options_.bands = std::thread::hardware_concurrency() == 1 ? 1 : kBands;
    options_.bandsLonger = &bandsLonger_;
    render::framesAt(scale);
    ui::display::setObserver([this] { schedule(); });
    // Whatever is on screen already has not been drawn here.
    ui::display::mark();
    schedule();
}

FrameLoop::~FrameLoop() {
    ui::display::setObserver(nullptr);
    render::framesAt(0);
}

void FrameLoop::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    auto draw = [this, alive] {
        if (alive.expired()) return;
        scheduled_ = false;
        frame();
    };
    const double since = std::chrono::duration<double>(fnd::Clock::current().monotonic() - lastFrame_).count();
    // At the end of this turn, or once the shortest frame time has passed since the last.
    if (!drewOnce_ || since >= kShortestFrame - 1e-6) fnd::RunLoop::main().perform(std::move(draw));
    else timer_ = fnd::RunLoop::main().performAfterDelay(kShortestFrame - since, std::move(draw));
}

bool FrameLoop::frame(bool always) {
    if (!always && !ui::display::isMarked()) return false;
    // Only a recorded frame reads the thread's CPU clock (a system call).
    const std::optional<FrameClock> clock = recording_ ? std::make_optional<FrameClock>() : std::nullopt;
    const auto root = ui::Application::sharedApplication().keyWindow();
    // Workers make the frame's pictures while it waits for its memory (new memory is slow
    // to touch, for them too: it waits a little longer for them, if need be). Picture files
    // they had not decoded yet are theirs too: their pictures are asked for once decoded.
    // The first frame at a scale (a new window's, a resized one's) shows nothing the window
    // holds yet and needs every picture anew: the workers make them, as if it waited.
    const bool waits = freshScale_ || !surface_.ready();
    std::set<std::string> decoding;
    if (waits) decoding = render::askForPictures(root, options_);
    const render::Pixels pixels = surface_.pixels();
    if (waits) {
        if (!decoding.empty() && render::waitForFiles(decoding, kPicturesWait)) render::askForPictures(root, options_);
        render::waitForPictures(kPicturesWait);
    }
    const bool drew = render::renderInto(root, options_, pixels);
    // What the drawing itself laid out is on screen now; a surface that could not be
    // drawn into waits for the next change (or an expose) as well.
    ui::display::drawn();
    if (!drew) return false;
    surface_.present();
    lastFrame_ = fnd::Clock::current().monotonic();
    drewOnce_ = true;
    freshScale_ = false;
    ++frames_;
    if (clock) recorded_.push_back(clock->took(bandsLonger_));
    return true;
}

std::vector<FrameLoop::FrameTime> FrameLoop::takeRecorded() { return std::exchange(recorded_, {}); }

std::vector<FrameLoop::FrameTime> FrameLoop::timeFrames(int count) {
    auto earlier = takeRecorded();
    const bool recording = std::exchange(recording_, true);
    for (int i = 0; i < count; ++i) frame(true);
    recording_ = recording;
    return std::exchange(recorded_, std::move(earlier));
}

std::vector<FrameLoop::FrameTime> FrameLoop::timeBlankFrames(int count) {
    const auto key = ui::Application::sharedApplication().keyWindow();
    auto blank = std::make_shared<ui::View>(key ? key->bounds() : ui::Screen::mainScreen().bounds());
    blank->setBackgroundColor(ui::Color::white());
    // Without an alert or a sheet on show over it.
    render::Options options = options_;
    options.overlays = false;
    std::vector<FrameTime> times;
    for (int i = 0; i < count; ++i) {
        const FrameClock clock;
        if (!render::renderInto(blank, options, surface_.pixels())) break;
        surface_.present();
        times.push_back(clock.took(bandsLonger_));
    }
    const bool recording = std::exchange(recording_, false);
    frame(true);
    recording_ = recording;
    return times;
}

}  // namespace window
