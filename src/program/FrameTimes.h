#pragma once
// The window's frames timed for a benchmark (--frame-times), through the frame loop's timing
// hooks: each frame's wall clock from its start to its present (its waits included, as a
// person sees it) and the drawing thread's CPU time in it.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ViewController.h"
#include "platform/window/DesktopWindow.h"

namespace program {

class FrameTimes {
public:
    // The window's very first frame goes to the file on a line of its own, "first SCALE
    // WALL/CPU", as it is drawn.
    FrameTimes(window::DesktopWindow& desktop, std::string path);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // At a snapshot step: the line "NAME SCALE WALL/CPU... | WALL/CPU..." (seconds) goes to the
    // file: the frames drawn since the last step, then `count` frames drawn and shown now. A
    // frame that is the first to show its screen (another screen frontmost than the frame
    // before's) is marked "*".
    void step(const std::string& name, int count);

private:
    struct Time {
        double wall = 0, cpu = 0;
        bool firstOfScreen = false;
    };
    std::string scaleText() const;
    void write(const std::string& line) const;

    window::DesktopWindow& desktop_;
    std::string path_;
    fnd::MonoTime wallStart_{};
    double cpuStart_ = 0;
    bool first_ = true;
    std::weak_ptr<ui::ViewController> lastScreen_;
    bool firstOfScreen_ = false;
    std::vector<Time> times_;
};

}  // namespace program
