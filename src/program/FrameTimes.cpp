#include "program/FrameTimes.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace program {

namespace {

std::string timeText(double wall, double cpu, bool first = false) {
    char text[64];
    std::snprintf(text, sizeof text, " %.6f/%.6f%s", wall, cpu, first ? "*" : "");
    return text;
}

// The wall clock the frames are timed by: the real one, whatever clock the program runs on.
fnd::MonoTime now() { return std::chrono::steady_clock::now(); }

// The screen a frame shows: the innermost controller on show (one presented over the others,
// a tab's, the top of a navigation stack).
ui::ViewControllerPtr screenShown() {
    const auto window = ui::Application::sharedApplication().keyWindow();
    ui::ViewControllerPtr shown = window ? window->rootViewController() : nullptr;
    for (int depth = 0; shown && depth < 32; ++depth) {
        ui::ViewControllerPtr inner = shown->presentedViewController();
        if (!inner)
            if (const auto* tabs = dynamic_cast<const ui::TabBarController*>(shown.get()))
                inner = tabs->selectedViewController();
        if (!inner)
            if (const auto* stack = dynamic_cast<const ui::NavigationController*>(shown.get()))
                inner = stack->topViewController();
        if (!inner) break;
        shown = std::move(inner);
    }
    return shown;
}

}  // namespace

FrameTimes::FrameTimes(window::DesktopWindow& desktop, std::string path) : desktop_(desktop), path_(std::move(path)) {
    desktop_.frames().setTimingHooks(
        [this] {
            const ui::ViewControllerPtr screen = screenShown();
            firstOfScreen_ = screen != lastScreen_.lock();
            lastScreen_ = screen;
            wallStart_ = now();
            cpuStart_ = fnd::threadCpuSeconds();
        },
        [this] {
            const Time t{std::chrono::duration<double>(now() - wallStart_).count(), fnd::threadCpuSeconds() - cpuStart_,
                         firstOfScreen_};
            if (!std::exchange(first_, false)) {
                times_.push_back(t);
                return;
            }
            write("first " + scaleText() + timeText(t.wall, t.cpu));
        });
}

FrameTimes::~FrameTimes() { desktop_.frames().setTimingHooks(nullptr, nullptr); }

void FrameTimes::step(const std::string& name, int count) {
    std::string line = name + ' ' + scaleText();
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu, t.firstOfScreen);
    line += " |";
    for (int i = 0; i < count; ++i) desktop_.frames().frame(true);
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu, t.firstOfScreen);
    write(line);
}

std::string FrameTimes::scaleText() const {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.4f", desktop_.frames().options().scale);
    return scale;
}

void FrameTimes::write(const std::string& line) const {
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
}

}  // namespace program
