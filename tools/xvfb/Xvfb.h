#pragma once
// A virtual X display for tests and benchmarks: Xvfb started on a display number no one
// uses (it picks it), stopped when the object goes; xdotool to send real X events to a
// window; xwd to read a window's pixels back from the server.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace xvfb {

class Display {
public:
    // How the server takes a client's memory shared with it (MIT-SHM).
    enum class SharedMemory {
        Attached,     // as a server on the same machine does
        NoExtension,  // the server has no MIT-SHM
        // The server cannot reach the client's segments, as one on another host: it has
        // MIT-SHM and refuses every attach (BadAccess).
        OutOfReach,
    };
    // When the server starts afresh (drops every client's resources and connections).
    enum class Reset {
        Never,
        // When its last client leaves, as X servers do unless told otherwise: a connection
        // still in its handshake then is dropped.
        WhenLastClientLeaves,
    };

    // Starts the server with one screen of that many pixels; ok() tells whether it runs
    // (error() why not).
    explicit Display(int width = 1024, int height = 1400, SharedMemory memory = SharedMemory::Attached,
                     Reset reset = Reset::Never);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // Runs xdotool with the arguments on this display; its output in *output. True when it
    // ended with 0.
    bool xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
    // Puts each character of `text` that the keyboard lacks on a key of its own, so that
    // `xdotool type` finds it there. Otherwise xdotool binds a spare key for each character
    // and takes it back at once, and a program that reads its keyboard map late (a loaded
    // machine) sees the key after it was taken back: a lost character. False when the
    // display cannot be reached or has too few spare keys.
    bool addKeysFor(const std::string& text) const;
    // The id of the first window on show whose title is exactly `title`, waiting up to
    // `seconds`.
    std::optional<std::string> findWindow(const std::string& title, double seconds) const;
    // The same for the first window on show of the process (two programs on one display).
    std::optional<std::string> findWindowOf(int pid, double seconds) const;
    // The window that has the keyboard now ("" when none or the display cannot be reached).
    std::string focusedWindow() const;
    // The top-level windows on show, from the bottom of the stack up: the last is in front
    // (none when the display cannot be reached).
    std::vector<std::string> stackedWindows() const;
    // Stops the server (SIGSTOP), as a display that answers no more; it goes on when the
    // object goes.
    bool hang() const;
    // The window's pixels as the server has them (opaque RGBA).
    std::optional<ui::Image> grab(const std::string& window) const;
    // Asks the window to close, as a window manager does when its close button is pressed
    // (WM_DELETE_WINDOW). False when the display cannot be reached.
    bool closeWindow(const std::string& window) const;

private:
    std::optional<std::string> search(const std::vector<std::string>& criteria, double seconds) const;

    int pid_ = -1;
    std::string name_, error_, dir_;
};

// Reads an XWD file (a 24- or 32-bit TrueColor window dump) into opaque RGBA.
std::optional<ui::Image> readXwd(const std::string& bytes);

}  // namespace xvfb
