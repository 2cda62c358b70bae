#pragma once
// Draws the key window into a surface when the screen is marked for display (ui::display)
// and at no other time: nothing marked, nothing drawn, no timer left running. A burst of
// changes becomes one frame at the end of the run-loop turn; frames follow each other at
// most sixty times a second. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>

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

    // Draws at `scale` pixels a point, as a snapshot at that scale would.
    FrameLoop(Surface& surface, double scale);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // A window that changed size draws at another scale from its next frame on.
    void setScale(double scale) {
        options_.scale = scale;
        freshScale_ = true;
    }

    // Draws and presents when something is marked (always: regardless). True when it drew.
    bool frame(bool always = false);
    std::size_t framesDrawn() const { return frames_; }

    // A seam for whoever times the frames (a benchmark): `begins` as a frame starts (before
    // it waits for anything), `shown` once it is presented; a frame that could not be drawn
    // tells only `begins`. Either may be empty.
    void setTimingHooks(std::function<void()> begins, std::function<void()> shown) {
        begins_ = std::move(begins);
        shown_ = std::move(shown);
    }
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
    std::function<void()> begins_, shown_;
};

}  // namespace window
