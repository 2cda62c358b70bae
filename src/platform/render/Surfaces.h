#pragma once
// Pictures as cairo surfaces.
#include <cairo.h>

#include <memory>

#include "platform/ui/Image.h"

namespace render {

using SurfacePtr = std::shared_ptr<cairo_surface_t>;

// The surface (cairo's premultiplied ARGB) of a picture's pixels; null without pixels.
SurfacePtr surfaceFromPixels(const ui::Image& image);
// True for a surface surfaceFromPixels made, while it lives, whose every pixel is opaque.
bool isOpaqueSurface(const cairo_surface_t* surface);

}  // namespace render
