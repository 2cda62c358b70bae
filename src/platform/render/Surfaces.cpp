#include "platform/render/Surfaces.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace render {

namespace {

SurfacePtr adopt(cairo_surface_t* s) {
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (s) cairo_surface_destroy(s);
        return nullptr;
    }
    return SurfacePtr(s, cairo_surface_destroy);
}

// The surfaces made from pixels that are opaque all over, known as they are made.
struct OpaqueSurfaces {
    std::mutex mutex;
    std::unordered_set<const cairo_surface_t*> surfaces;
};

OpaqueSurfaces& opaqueSurfaces() {
    static auto* set = new OpaqueSurfaces;  // never destroyed: surfaces may go after the exit handlers
    return *set;
}

}  // namespace

bool isOpaqueSurface(const cairo_surface_t* surface) {
    OpaqueSurfaces& o = opaqueSurfaces();
    std::lock_guard lock(o.mutex);
    return o.surfaces.count(surface) > 0;
}

// Cairo wants premultiplied native-endian ARGB; the kit keeps straight RGBA.
SurfacePtr surfaceFromPixels(const ui::Image& img) {
    if (!img.hasPixels()) return nullptr;
    auto s = adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
    if (!s) return nullptr;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    // Raw pointers and no arithmetic for whole pixels: quick in unoptimised builds too.
    const std::uint8_t* p = img.rgba.data();
    bool opaque = true;
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::uint32_t* end = row + img.width; row < end; ++row, p += 4) {
            const std::uint32_t a = p[3];
            if (a == 255) {
                *row = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            } else {
                auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                *row = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
                opaque = false;
            }
        }
    }
    cairo_surface_mark_dirty(s.get());
    if (!opaque) return s;
    // Known as opaque for as long as the last of its owners holds it.
    cairo_surface_t* raw = cairo_surface_reference(s.get());
    {
        OpaqueSurfaces& o = opaqueSurfaces();
        std::lock_guard lock(o.mutex);
        o.surfaces.insert(raw);
    }
    return SurfacePtr(raw, [](cairo_surface_t* surface) {
        {
            OpaqueSurfaces& o = opaqueSurfaces();
            std::lock_guard lock(o.mutex);
            o.surfaces.erase(surface);
        }
        cairo_surface_destroy(surface);
    });
}

}  // namespace render
