#pragma once
// Draws a view tree to pixels or PNG with cairo and pango, so that a person can look at
// any screen. The canvas is the screen (its size in points times its scale, 2 unless
// told otherwise); the root is drawn at its frame's origin, then the alerts and action
// sheets on show are laid over it. Text is placed by ui::TextMetrics, so what the tests
// measure is what is drawn; glyphs come from one CJK font.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace render {

inline constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

// A rectangle of the canvas's pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
// A spinner drawn turning: the pixels it covers where it shows, and when it next looks
// different.
struct Turning {
    PixelRect pixels;
    fnd::MonoTime nextStep;
};

struct Options {
    double scale = 0;              // pixels per point; 0: the main screen's scale
    std::optional<ui::Size> size;  // canvas in points; default: the main screen's size
    bool overlays = true;          // draw the alerts and action sheets on show
    // Leave out what opaque views drawn later cover; off, every view is drawn whole (the
    // same picture, which tests compare against).
    bool skipCovered = true;
    // When set, receives the resource name of every named picture that was drawn as the
    // placeholder because its file is missing or unreadable.
    std::set<std::string>* missingImages = nullptr;
    // The moment a window's frame shows: spinners are drawn as far into their turn as they
    // are then. Unset (a snapshot), each is drawn as it starts, whatever the time.
    std::optional<fnd::MonoTime> time{};
    // With `time`, receives every spinner drawn turning.
    std::vector<Turning>* turning = nullptr;
    // A window's frames at a new scale, which do not wait for the workers: a picture not
    // made at its device size yet is drawn from the one kept nearest that size (the last
    // scale's), scaled, while a worker makes it; each such stand-in is counted here. Unset
    // (a snapshot, a walk's look), every picture is drawn as it finally shows.
    std::size_t* standIns = nullptr;
};

// Lays the tree out first (as the phone does before it draws). The result is opaque
// 8-bit RGBA at the options' scale.
ui::Image renderView(const ui::ViewPtr& root, const Options& options = {});
// Memory a caller draws into: 32-bit native-endian ARGB as cairo keeps it (premultiplied;
// every pixel comes out opaque), `stride` bytes a row.
struct Pixels {
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
};
// The canvas's size in pixels for the options.
ui::Size pixelSize(const Options& options = {});
// Draws the same picture as renderView into the caller's memory (a window's surface),
// which must be pixelSize(options) large. False when it is not.
bool renderInto(const ui::ViewPtr& root, const Options& options, const Pixels& pixels);
// The same, but only the pixels within `parts`: memory that holds the last frame drawn, of
// which only those parts change (a spinner's next step). Every other pixel is left as it is.
bool renderPartsInto(const ui::ViewPtr& root, const Options& options, const Pixels& pixels,
                     const std::vector<PixelRect>& parts);
// Lays the tree out and has the pictures the next frame of it draws made at their device
// size on the worker pool, drawing nothing: for a frame that needs many pictures anew (the
// first at a window's scale), so that it finds them made. Picture files not decoded
// yet are decoded there too, not here: their paths are given back, to ask again for their
// pictures once they are (waitForFiles).
std::set<std::string> askForPictures(const ui::ViewPtr& root, const Options& options);
// Waits up to `seconds` for the picture files to be decoded; true when they are.
bool waitForFiles(const std::set<std::string>& paths, double seconds);
// Waits up to `seconds` for the pictures asked for to be made; true when they are.
bool waitForPictures(double seconds);
// Runs `then` on the main queue once the pictures asked for so far are made (a frame that
// drew stand-ins for them marks the screen then).
void whenPicturesMade(std::function<void()> then);
// The same picture as PNG bytes.
std::string renderPNG(const ui::ViewPtr& root, const Options& options = {});
// Writes the PNG; false when the file cannot be written.
bool writePNG(const ui::ViewPtr& root, const std::string& path, const Options& options = {});

// For a window, whose frames should not stop to read fonts and pictures: from now on the
// faces text is drawn in are opened, every picture a screen asks for by name is decoded,
// and a decoded picture given to a view is made ready to draw, on the worker pool as soon
// as it is asked for or given. Text is drawn only by the thread that draws the frames.
void prepareAhead();

}  // namespace render
