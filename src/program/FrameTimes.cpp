#include "program/FrameTimes.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/driver/UiDriver.h"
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
