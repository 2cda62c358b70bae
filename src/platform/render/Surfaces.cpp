#include "platform/render/Surfaces.h"

#include <cstdint>

namespace render {

namespace {

SurfacePtr adopt(cairo_surface_t* s) {
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (s) cairo_surface_destroy(s);
        return nullptr;
    }
    return SurfacePtr(s, cairo_surface_destroy);
}

}  // namespace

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
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::uint32_t* end = row + img.width; row < end; ++row, p += 4) {
            const std::uint32_t a = p[3];
            if (a == 255) {
                *row = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            } else {
                auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                *row = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
            }
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

}  // namespace render
