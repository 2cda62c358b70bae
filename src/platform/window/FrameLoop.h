#pragma once
// Draws the key window into a surface when the screen is marked for display (ui::display)
// and at no other time: nothing marked, nothing drawn, no timer left running. A burst of
// changes becomes one frame at the end of the run-loop turn; frames follow each other at
// most sixty times a second. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"

namespace window {

// Where frames go: memory to draw into, then shown.
class Surface {
public:
    virtual ~Surface() = default;
    // The memory of the next frame, render::pixelSize large.
    virtual render::Pixels pixels() = 0;
    // False while pixels() would wait (a new window's memory being readied).
    virtual bool ready() const { return true; }
    // Shows what was drawn into pixels().
    virtual void present() = 0;
};

class FrameLoop {
public:
    static constexpr double kShortestFrame = 1.0 / 60;
    // How long a frame that asked the workers for its pictures (the first at a scale, or
    // one that waited for its memory) waits at most for them.
    static constexpr double kPicturesWait = 0.05;
    // A frame's rows are drawn in this many bands at once, each on a thread of its own (its
    // fills and copies are bound by the memory a thread can write).
    static constexpr int kBands = 2;

    // Draws at `scale` pixels a point, as a snapshot at that scale would.
    FrameLoop(Surface& surface, double scale);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // A window that changed size draws at another scale from its next frame on.
    void setScale(double scale) {
        options_.scale = scale;
        render::framesAt(scale);
        freshScale_ = true;
    }

    // Draws and presents when something is marked (always: regardless). True when it drew.
    bool frame(bool always = false);
    std::size_t framesDrawn() const { return frames_; }

    // What a frame took: the clock on the wall and its CPU time on its longest path, in
    // seconds: the drawing thread's own, and what the slowest other band took longer than
    // the drawing thread's band (whatever else the machine runs; the display's side of
    // showing it is not in it).
    struct FrameTime {
        double wall = 0, cpu = 0;
    };
    // While on, every frame drawn keeps its time until takeRecorded() hands them over.
    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    std::vector<FrameTime> takeRecorded();
    // Draws `count` frames regardless of marks: what each took (not among the recorded).
    std::vector<FrameTime> timeFrames(int count);
    // Draws and shows `count` times the least frame, one opaque white view as large as the
    // window (no alert over it), in the same bands: what writing a frame's pixels takes on
    // this machine now, to read a frame's own time beside. The window's own frame is drawn
    // again after.
    std::vector<FrameTime> timeBlankFrames(int count);
    const render::Options& options() const { return options_; }

private:
    void schedule();

    Surface& surface_;
    render::Options options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool scheduled_ = false;
    bool drewOnce_ = false;
    bool freshScale_ = true;  // no frame drawn at the scale yet
    fnd::MonoTime lastFrame_{};
    fnd::TimerToken timer_;
    std::size_t frames_ = 0;
    bool recording_ = false;
    std::vector<FrameTime> recorded_;
    double bandsLonger_ = 0;
};

}  // namespace window
