#include "program/FrameTimes.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

namespace program {

namespace {

std::string timeText(double wall, double cpu) {
    char text[64];
    std::snprintf(text, sizeof text, " %.6f/%.6f", wall, cpu);
    return text;
}

// The wall clock the frames are timed by: the real one, whatever clock the program runs on.
fnd::MonoTime now() { return std::chrono::steady_clock::now(); }

}  // namespace

FrameTimes::FrameTimes(window::DesktopWindow& desktop, std::string path) : desktop_(desktop), path_(std::move(path)) {
    desktop_.frames().setTimingHooks(
        [this] {
            wallStart_ = now();
            cpuStart_ = fnd::threadCpuSeconds();
        },
        [this] {
            const Time t{std::chrono::duration<double>(now() - wallStart_).count(),
                         fnd::threadCpuSeconds() - cpuStart_};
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
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu);
    line += " |";
    for (int i = 0; i < count; ++i) desktop_.frames().frame(true);
    for (const Time& t : std::exchange(times_, {})) line += timeText(t.wall, t.cpu);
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
