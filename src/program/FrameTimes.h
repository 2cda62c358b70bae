#pragma once
// The window's frames timed for a benchmark (--frame-times), through the frame loop's timing
// hooks: each frame's wall clock from its start to its present (its waits included, as a
// person sees it) and the drawing thread's CPU time in it; and a frame that answers an input
// (a click, a key, a step of the walk) also from the input's arrival to its present, the
// handling of the input included: what a person waits from the click to the picture.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ViewController.h"
#include "platform/window/DesktopWindow.h"

namespace program {

class FrameTimes {
public:
    // The window's very first frame goes to the file on a line of its own, "first SCALE
    // WALL/CPU", as it is drawn, and so does each later first frame at a new window size,
    // "resized SCALE WALL/CPU". Each frame that answers an input adds a line of its own as
    // it is shown: "input SCALE WALL/CPU/TO-PICTURE WHAT" (seconds; WHAT: "window: KIND" for
    // the window's input, the walk's label for its steps). `steps`: whether step() will be
    // called (a walk), which the frames are kept for.
    FrameTimes(window::DesktopWindow& desktop, std::string path, bool steps = true);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // An input that arrived at `at` is being handled, until inputHandled(). The first frame
    // shown after it answers it: one drawn while it is handled (a blocking call's wait), or
    // the next if the handling changed the screen, unless an earlier input since the last
    // frame was shown already waits for that frame. An input that changed nothing, or found
    // nothing to act on (`acted` false), asks for no frame: the next one, drawn for a timer
    // or data arriving, answers none.
    void inputBegins(fnd::MonoTime at, std::string what);
    void inputHandled(bool acted = true);

    // At a snapshot step: the line "NAME SCALE WALL/CPU... | WALL/CPU..." (seconds) goes to the
    // file: the frames drawn since the last step, then `count` frames drawn and shown now. A
    // frame that is the first to show its screen (another screen frontmost than the frame
    // before's) is marked "*"; one that answers an input is "WALL/CPU/TO-PICTURE".
    void step(const std::string& name, int count);

private:
    struct Input {
        fnd::MonoTime at{};
        std::string what;
    };
    struct Time {
        double wall = 0, cpu = 0;
        bool firstOfScreen = false;
        std::optional<double> toPicture;  // from the input it answers
    };
    std::string scaleText() const;
    void write(const std::string& line) const;

    window::DesktopWindow& desktop_;
    std::string path_;
    fnd::MonoTime wallStart_{};
    double cpuStart_ = 0;
    bool steps_ = true, first_ = true;
    window::Fit lastFit_;  // the last frame's
    std::weak_ptr<ui::ViewController> lastScreen_;
    bool firstOfScreen_ = false;
    std::optional<Input> handling_;  // the input being handled
    int handlingDepth_ = 0;          // inputs handed on while one is handled count as part of it
    bool answeredWhileHandled_ = false;
    std::optional<Input> waiting_;    // the first input handled since the last frame was shown
    std::optional<Input> answering_;  // the one the frame under way answers
    std::vector<Time> times_;
};

}  // namespace program
