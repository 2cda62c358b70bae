#pragma once
// Draws the key window into a surface when the screen is marked for display (ui::display)
// and at no other time: nothing marked, nothing drawn, no timer left running. A burst of
// changes becomes one frame at the end of the run-loop turn; frames follow each other at
// most sixty times a second. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Display.h"

namespace window {

// Where frames go: memory to draw into, then shown.
class Surface {
public:
    virtual ~Surface() = default;
    // The memory of the next frame, render::pixelSize large.
    virtual render::Pixels pixels() = 0;
    // Shows what was drawn into pixels().
    virtual void present() = 0;
    // The memory of the last frame presented, while it still holds that frame (to draw part
    // of it again); none when it may not.
    virtual render::Pixels lastFrame() { return {}; }
    // Shows the parts of lastFrame() drawn again (the whole of it, unless told otherwise).
    virtual void presentParts(const std::vector<render::PixelRect>&) { present(); }
};

class FrameLoop {
public:
    static constexpr double kShortestFrame = 1.0 / 60;

    // Draws at `scale` pixels a point, as a snapshot at that scale would.
    FrameLoop(Surface& surface, double scale);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // A window that changed size draws at another scale from its next frame on.
    void setScale(double scale) {
        options_.scale = scale;
        freshScale_ = true;
        standIns_ = true;
        awaitsPictures_.reset();
        ++scales_;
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

    // A spinner that shows turns: at each of its steps only the pixels it covers are drawn
    // again into the last frame and presented, unless something else changed, when the
    // whole frame is. While none shows (and while the window does not show) no timer runs
    // for them and nothing is drawn.
    void setWindowShows(bool shows);
    std::size_t partsDrawn() const { return parts_; }
    bool awaitsATurn() const { return turnTimer_.active(); }
    // The last frame drew pictures of another scale in the place of some the workers are
    // making at this one: once they are made, the screen is marked and drawn again.
    bool awaitsPictures() const { return awaitsPictures_.has_value(); }

private:
    void schedule();
    render::Options framesOptions();
    void awaitTurn();
    void turn();
    void awaitPictures();

    Surface& surface_;
    render::Options options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool scheduled_ = false;
    bool drewOnce_ = false;
    bool freshScale_ = true;  // no frame drawn at the scale yet
    // Frames at the scale draw stand-ins for pictures not made yet: until one draws none,
    // or the pictures its stand-ins stood for are made.
    bool standIns_ = true;
    std::optional<ui::display::Provisional> awaitsPictures_;
    unsigned scales_ = 0;  // the scales taken so far
    fnd::MonoTime lastFrame_{};
    fnd::TimerToken timer_;
    std::size_t frames_ = 0;
    std::function<void()> begins_, shown_;
    // The spinners the last frame drew turning.
    std::vector<render::Turning> turning_;
    fnd::TimerToken turnTimer_;
    bool windowShows_ = true;
    std::size_t parts_ = 0;
};

}  // namespace window
