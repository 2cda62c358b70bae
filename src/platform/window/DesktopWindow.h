#pragma once
// The application's window on a desktop, through SDL2 (X11 or Wayland): the phone's screen
// drawn by the renderer only when something changed, at the largest scale at which it fits
// the window, its aspect kept (Fit; a frame is the picture a snapshot of the same state at
// that scale would be), with the mouse and keyboard as the phone's touches and keyboard
// (Pointer, Keys). The window can be resized. With a hardware keyboard the software keyboard
// takes no room (ui::Keyboard). Where no window manager gives windows the keyboard, the
// window takes it on a click and when the window that had it closed; a second window of the
// program opens beside the first.
//
// While nothing happens the program sleeps: a thread waits on the display's connection and
// wakes the main run loop when it has something to read; input that arrives while the main
// thread is inside a blocking call waits until the call is over, as a phone's would. The
// launch takes none: the first screen shows while it builds itself (and may block), but
// nothing of it is in the window yet.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/window/Fit.h"
#include "platform/window/FrameLoop.h"

namespace window {

class Pointer;
class Keys;

// An input event in the screen's points, as the window delivers it.
struct Input {
    enum class Kind { Down, Move, Up, Wheel, Text, Compose, Key, SelectAll, Copy, Cut, Paste };
    Kind kind = Kind::Move;
    double x = 0, y = 0;    // points (Down, Move, Up, Wheel's position)
    double dx = 0, dy = 0;  // wheel steps
    std::string text;       // Text, Compose
    int key = 0;            // Key: a Keys::Key
    int clicks = 1;         // Down: the count of a quick series of clicks
    bool shift = false;     // Down, Key: Shift held
    bool ctrl = false;      // Key: Ctrl held
};

class DesktopWindow {
public:
    struct Options {
        // The starting size: 1, 2 or 3 pixels a point; 0: the largest that fits the
        // display's usable area.
        int scale = 0;
        std::string title = "campus";
    };

    // Opens the window; null and *error (one line) when there is no display or SDL fails.
    static std::unique_ptr<DesktopWindow> open(const Options& options, std::string* error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Closing the window (its close button, or Ctrl+Q or Ctrl+W, which work without a window
    // manager too) ends the application as the phone does when a student ends it: it
    // leaves the foreground (will resign active, did enter background) and terminates
    // (will terminate); then the handler runs (the program ends its loop). Once.
    void setCloseHandler(std::function<void()> handler) { close_ = std::move(handler); }
    // Closes it so, as its close button does (the program's end on a signal).
    void close();
    // From now on, while it is open, the window answers to this name on its display (X11),
    // so that another start of the program finds it there (raiseWindowOf).
    void answerTo(const std::string& instance);

    FrameLoop& frames() { return *frames_; }

    // Delivers input as if it came from the window (also what the window does with it).
    void deliver(const Input& input);
    // A seam for whoever times the frames (a benchmark), beside the frame loop's: `handing` as
    // an input is handed to the screens, with when it reached the program (the first the
    // program could know of it: the display's connection found readable, or the input
    // delivered), `handed` once they have taken it. Either may be empty.
    void setInputTimingHooks(std::function<void(const Input&, fnd::MonoTime arrived)> handing,
                             std::function<void()> handed) {
        handing_ = std::move(handing);
        handed_ = std::move(handed);
    }
    // Reads what the display has said (the events SDL holds): done whenever the display's
    // connection has something to read; tests without a display call it themselves.
    void pump();
    // Where the screen is drawn in the window now, in the window's pixels.
    const Fit& fit() const;
    // SDL's id of the window (the events for it carry it).
    std::uint32_t id() const;

private:
    struct Sdl;
    explicit DesktopWindow(std::unique_ptr<Sdl> sdl);
    void deliver(const Input& input, fnd::MonoTime arrived);
    void dispatch(const Input& input, fnd::MonoTime arrived);
    void flushDeferred();
    void pumpHeldEvents();
    void followFocus();

    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<FrameLoop> frames_;
    std::unique_ptr<Pointer> pointer_;
    std::unique_ptr<Keys> keys_;
    std::function<void()> close_;
    bool closed_ = false;
    std::function<void(const Input&, fnd::MonoTime)> handing_;
    std::function<void()> handed_;
    std::vector<std::pair<Input, fnd::MonoTime>> deferred_;  // with when each arrived
    fnd::TimerToken deferredTimer_, tailTimer_, tailTimer2_, focusTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int pasteboardSeen_ = -1;
};

// Brings the window that answers to `instance` on the display (DISPLAY) to the front, as a
// desktop application's second start does: a window manager is asked to activate it (as a
// pager asks); without one it is raised and given the keyboard. False where there is no
// such window: no X display, or its program has ended (however it ended) or has none.
bool raiseWindowOf(const std::string& instance);

}  // namespace window
