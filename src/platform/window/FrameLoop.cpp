#include "platform/window/FrameLoop.h"

#include <chrono>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace window {

namespace {
// What a frame shows: the key window, or the first screen as it builds itself at the launch.
ui::ViewPtr shownView() {
    const auto window = ui::Application::sharedApplication().keyWindow();
    return window ? window->shownView() : nullptr;
}
}  // namespace

FrameLoop::FrameLoop(Surface& surface, double scale) : surface_(surface) {
    options_.scale = scale;
    ui::display::setObserver([this] { schedule(); });
    // Whatever is on screen already has not been drawn here.
    ui::display::mark();
    schedule();
}

FrameLoop::~FrameLoop() { ui::display::setObserver(nullptr); }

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
    if (begins_) begins_();
    const auto root = shownView();
    // The first frame at a scale (a new window's, a resized one's) shows nothing the window
    // holds yet and needs every picture anew: the workers start on them at once, while the
    // frame lays the screen out. It waits for none: a picture not made yet is drawn from the
    // one kept for the last scale, scaled, and the frame after draws the one made.
    if (freshScale_) (void)render::askForPictures(root, options_);
    const render::Pixels pixels = surface_.pixels();
    render::Options options = framesOptions();
    std::size_t standIns = 0;
    if (standIns_) options.standIns = &standIns;
    const bool drew = render::renderInto(root, options, pixels);
    // What the drawing itself laid out is on screen now; a surface that could not be
    // drawn into waits for the next change (or an expose) as well.
    ui::display::drawn();
    awaitTurn();
    if (!drew) return false;
    surface_.present();
    lastFrame_ = fnd::Clock::current().monotonic();
    drewOnce_ = true;
    freshScale_ = false;
    if (standIns > 0) awaitPictures();
    else standIns_ = false;
    ++frames_;
    if (shown_) shown_();
    return true;
}

void FrameLoop::awaitPictures() {
    if (awaitsPictures_) return;
    awaitsPictures_.emplace();
    std::weak_ptr<bool> alive = alive_;
    render::whenPicturesMade([this, alive, scale = scales_] {
        // A scale since taken awaits its own.
        if (alive.expired() || scale != scales_) return;
        awaitsPictures_.reset();
        // The frames after draw what is kept, or else through the filter: no stand-in
        // stays on screen.
        standIns_ = false;
        ui::display::mark();
    });
}

render::Options FrameLoop::framesOptions() {
    render::Options options = options_;
    options.time = fnd::Clock::current().monotonic();
    turning_.clear();
    options.turning = &turning_;
    return options;
}

void FrameLoop::setWindowShows(bool shows) {
    windowShows_ = shows;
    awaitTurn();
}

void FrameLoop::awaitTurn() {
    turnTimer_.cancel();
    if (!windowShows_ || turning_.empty()) return;
    fnd::MonoTime next = turning_.front().nextStep;
    for (const auto& t : turning_) next = std::min(next, t.nextStep);
    const auto wait = std::chrono::duration<double>(next - fnd::Clock::current().monotonic()).count();
    std::weak_ptr<bool> alive = alive_;
    // A microsecond late rather than a rounding early, when the step would not show yet.
    turnTimer_ = fnd::RunLoop::main().performAfterDelay(std::max(0.0, wait) + 1e-6, [this, alive] {
        if (!alive.expired()) turn();
    });
}

void FrameLoop::turn() {
    // Something else changed: the whole frame, due anyway, shows the step too.
    if (ui::display::isMarked()) return;
    std::vector<render::PixelRect> parts;
    for (const auto& t : turning_) parts.push_back(t.pixels);
    // Unless the memory holds the last frame at this scale no more: then a whole frame.
    const render::Pixels pixels = freshScale_ ? render::Pixels{} : surface_.lastFrame();
    if (!render::renderPartsInto(shownView(), framesOptions(), pixels, parts)) {
        turning_.clear();
        ui::display::mark();
        return;
    }
    surface_.presentParts(parts);
    ++parts_;
    awaitTurn();
}

}  // namespace window
