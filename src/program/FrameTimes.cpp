/*
 * Measures how long frames take and appends the figures to a text file. The hook at a frame's
 * start decides which input the frame answers and reads the clocks; the hook after it works out
 * the times, writes the input, resize and first-frame lines at once and keeps the others for
 * step(). An input's record passes from handling_ through waiting_ to answering_, or straight to
 * answering_ when a frame is drawn during its handling.
 */
#include "program/FrameTimes.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/driver/UiDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace program {

namespace {

// Each text begins with a space, so results can be joined as they are: " 0.016000/0.004000*" for a
// screen's first frame, with the time to the picture as a third figure when there is one.
std::string timeText(double wall, double cpu, bool first = false, std::optional<double> toPicture = std::nullopt) {
    char text[96];
    if (toPicture) std::snprintf(text, sizeof text, " %.6f/%.6f/%.6f%s", wall, cpu, *toPicture, first ? "*" : "");
    else std::snprintf(text, sizeof text, " %.6f/%.6f%s", wall, cpu, first ? "*" : "");
    return text;
}

// The clock the frames are timed by: the process's (the inputs' arrivals are read from it).
fnd::MonoTime now() { return fnd::Clock::current().monotonic(); }

double secondsSince(fnd::MonoTime start) { return std::chrono::duration<double>(now() - start).count(); }

std::string kindOf(const window::Input& input) {
    using Kind = window::Input::Kind;
    switch (input.kind) {
    case Kind::Down: return "button down";
    case Kind::Move: return "pointer moved";
    case Kind::Up: return "button up";
    case Kind::Wheel: return "wheel";
    case Kind::Text:
    case Kind::Compose: return "typing";
    case Kind::Key: return "key";
    case Kind::SelectAll:
    case Kind::Copy:
    case Kind::Cut:
    case Kind::Paste: return "edit key";
    }
    return "input";
}

// The screen a frame shows: the controller of the frontmost view a finger can reach that
// is a screen's own (not a tab container's or a navigation stack's). Screens show others by
// adding their views, so the view tree tells, not the controllers' links.
ui::ViewControllerPtr screenShown() {
    const auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) return nullptr;
    const auto views = ui::findViews<ui::View>(window);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        auto controller = (*it)->viewController();
        if (!controller || dynamic_cast<const ui::NavigationController*>(controller.get()) ||
            dynamic_cast<const ui::TabBarController*>(controller.get()))
            continue;
        if (ui::driver::isReachable(*it)) return controller;
    }
    return nullptr;
}

}  // namespace

FrameTimes::FrameTimes(window::DesktopWindow& desktop, std::string path, bool steps)
    : desktop_(desktop), path_(std::move(path)), steps_(steps) {
    desktop_.frames().setTimingHooks(
        [this] {
            const ui::ViewControllerPtr screen = screenShown();
            // A destroyed screen locks to null, so the one after it counts as new. With no screen
            // in either frame, null equals null and nothing is marked.
            firstOfScreen_ = screen != lastScreen_.lock();
            lastScreen_ = screen;
            // A frame that could not be shown leaves its input to the next.
            if (!answering_) answering_ = std::exchange(waiting_, std::nullopt);
            // A frame drawn inside the handling takes a copy of the input. The flag keeps later
            // frames of the same handling from answering it again and stops inputHandled() from
            // queueing it.
            if (!answering_ && handling_ && !answeredWhileHandled_) {
                answering_ = handling_;
                answeredWhileHandled_ = true;
            }
            // Read last, so that looking up the screen is not counted in the frame.
            wallStart_ = now();
            cpuStart_ = fnd::threadCpuSeconds();
        },
        [this] {
            // Taken before the file is written, which would otherwise add to the times.
            Time t{secondsSince(wallStart_), fnd::threadCpuSeconds() - cpuStart_, firstOfScreen_, std::nullopt};
            if (const auto input = std::exchange(answering_, std::nullopt)) {
                t.toPicture = secondsSince(input->at);
                write("input " + scaleText() + timeText(t.wall, t.cpu, false, t.toPicture) + ' ' + input->what);
            }
            const bool resized = desktop_.fit() != lastFit_;
            lastFit_ = desktop_.fit();
            // True once only: the very first frame skips this block, so it is neither called
            // resized nor kept for step().
            if (!std::exchange(first_, false)) {
                if (resized) write("resized " + scaleText() + timeText(t.wall, t.cpu));
                if (steps_) times_.push_back(t);
                return;
            }
            write("first " + scaleText() + timeText(t.wall, t.cpu));
        });
    desktop_.setInputTimingHooks(
        [this](const window::Input& input, fnd::MonoTime arrived) { inputBegins(arrived, "window: " + kindOf(input)); },
        [this] { inputHandled(); });
}

FrameTimes::~FrameTimes() {
    // The hooks hold a pointer to this object, so they must go before it does.
    desktop_.frames().setTimingHooks(nullptr, nullptr);
    desktop_.setInputTimingHooks(nullptr, nullptr);
}

void FrameTimes::inputBegins(fnd::MonoTime at, std::string what) {
    if (handlingDepth_++ > 0) return;
    handling_ = Input{at, std::move(what)};
    answeredWhileHandled_ = false;
}

void FrameTimes::inputHandled(bool acted) {
    // A call without a matching begin is ignored. With two nested inputs the depth goes from 2 to
    // 1 and returns here; only the outer call goes on.
    if (handlingDepth_ == 0 || --handlingDepth_ > 0) return;
    auto input = std::exchange(handling_, std::nullopt);
    if (answeredWhileHandled_ || !acted || waiting_ || !ui::display::isMarked()) return;
    waiting_ = std::move(input);
}

void FrameTimes::step(const std::string& name, int count) {
    std::string line = name + ' ' + scaleText();
    // Emptying the list here leaves it to collect just the frames drawn below, which keeps the two
    // sides of the bar apart.
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu, t.firstOfScreen, t.toPicture);
    line += " |";
    for (int i = 0; i < count; ++i) desktop_.frames().frame(true);
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu, t.firstOfScreen, t.toPicture);
    write(line);
}

std::string FrameTimes::scaleText() const {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.4f", desktop_.frames().options().scale);
    return scale;
}

void FrameTimes::write(const std::string& line) const {
    // Opened to append for each line, so earlier lines stay and each new one is in the file when
    // the call returns.
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
}

}  // namespace program
