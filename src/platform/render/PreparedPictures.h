#pragma once
// Pictures made once at the size they take on the device, then copied pixel for pixel.
// Scaling a picture through cairo's filters costs per pixel every time it is drawn (a
// separable convolution when it shrinks by more than a quarter), and a picture drawn in
// parts at a fractional scale shows seams where the parts meet. A prepared picture is
// scaled once, its parts meeting on whole pixels, and each frame only copies it.
#include <cairo.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>

#include "platform/render/Resample.h"
#include "platform/render/Surfaces.h"
#include "platform/ui/Geometry.h"

namespace render::detail {

// A rectangle of whole device pixels.
struct DeviceRect {
    int x = 0, y = 0, width = 0, height = 0;
    auto operator<=>(const DeviceRect&) const = default;
};

// The device pixels a rectangle of user space covers, its edges rounded to whole pixels
// (so pictures side by side meet on one edge); none when the context turns or mirrors
// what it draws, or the rectangle covers no whole pixel.
std::optional<DeviceRect> deviceRectOf(cairo_t* cr, ui::Rect r);

// What a prepared picture is made of: the source surface and how it is laid out at its
// device size. Two keys alike give the same pixels.
struct PictureKey {
    const cairo_surface_t* source = nullptr;
    int width = 0, height = 0;                        // the device size
    double left = 0, top = 0, right = 0, bottom = 0;  // caps in device pixels (nine parts)
    double tile = 0;                                  // device pixels per source pixel of a repeating middle
    bool nineParts = false;
    auto operator<=>(const PictureKey&) const = default;
};

// A prepared picture, and whether it covers every pixel it takes (then it is copied, not
// laid over what is under it).
struct Prepared {
    SurfacePtr surface;
    bool opaque = false;
    explicit operator bool() const { return surface != nullptr; }
};

// Process-wide, shared by the drawing thread and the workers that make them, bounded by
// bytes (kBudgetBytes): the pictures drawn least recently go first, and a source's pictures
// go with it (a page's with the page).
class PreparedPictures {
public:
    static PreparedPictures& shared();
    // The prepared picture for the key, made by `make` on the drawing thread (on a
    // transparent surface of the key's size whose user space is its pixels) when it is not
    // kept; none when cairo
    // cannot make the surface or the picture is larger than kLargestKept (the caller draws
    // it through cairo's filters). The source is not kept: its pictures go when it does.
    Prepared get(const PictureKey& key, const SurfacePtr& source, const std::function<void(cairo_t*)>& make);
    // The prepared picture for the key when it is kept; none otherwise.
    Prepared find(const PictureKey& key);
    // Has the picture made and kept on the worker pool unless it is kept or under way
    // already (so a frame need not pay for it, nor for the memory it takes). `fill` runs on
    // a worker and writes the picture's pixels (transparent, the key's size) itself, or
    // answers false to keep none: it may read the source's pixels, nothing else of the
    // caller's. Workers draw nothing through
    // cairo: its contexts, patterns and clips come from pools every thread shares, whose
    // hand-over from a worker to the drawing thread ThreadSanitizer cannot see. False when
    // the picture is neither kept nor under way now (too large to keep).
    bool makeAhead(const PictureKey& key, const SurfacePtr& source, std::function<bool(const PixelsRef&)> fill);
    // The kept picture of the key's source and layout nearest the key's size, made for
    // another (a window's last scale), to be drawn scaled until the key's own is made; none
    // when no such picture is kept.
    Prepared standIn(const PictureKey& key);
    // Waits up to `seconds` until no picture is under way on the pool; true when none is.
    bool waitUntilMade(double seconds);
    // Runs `then` on the main queue once every picture under way now is made or given up
    // (soon, when none is). The workers do not wait for it.
    void whenMade(std::function<void()> then);
    std::size_t bytes() const;
    void clear();
    static constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;
    static constexpr std::size_t kLargestKept = kBudgetBytes / 4;  // larger than a 4K window's frame

private:
    PreparedPictures() = default;
    // Keeps a picture made for the key (unless one was kept meanwhile: that one is answered).
    Prepared keep(const PictureKey& key, const SurfacePtr& source, const SurfacePtr& picture);
    struct Impl;
    Impl& impl() const;
};

// Copies a prepared picture onto the context at the device rectangle (or uses it as the
// mask of the current source), clipped to `clip` in device pixels when given.
void copyPrepared(cairo_t* cr, const Prepared& picture, DeviceRect at, std::optional<DeviceRect> clip, bool asMask);

}  // namespace render::detail
