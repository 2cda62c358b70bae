#pragma once
// The characters the drawing font lacks (emoji, some symbols) are drawn through pango and
// its fallback fonts, through one font map of the drawing's (pango's default map is one per
// thread): its fontconfig sorting and fonts are made once. Behind a lock, for a picture
// drawn off the main thread; only the thread drawing takes up its fonts.
#include <cairo.h>

#include <string_view>

#include "platform/ui/Font.h"

namespace render::detail {

// Draws `piece` (UTF-8, one character or an emoji sequence) centred in `advance` points,
// on the baseline at `baselineY`, in the context's source.
void drawFallbackPiece(cairo_t* cr, std::string_view piece, const ui::Font& font, double x, double baselineY,
                       double advance);
}  // namespace render::detail
