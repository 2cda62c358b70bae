#pragma once
// The characters the drawing font lacks (emoji, some symbols) are drawn through pango and
// its fallback fonts, through one font map of the drawing thread's (pango's default map is
// one per thread): its fontconfig sorting and fonts are made once, for a screen's text and a
// page's alike.
#include <cairo.h>
#include <pango/pango.h>

#include <string_view>

#include "platform/ui/Font.h"

namespace render::detail {

// The drawing thread's pango font map, through cairo. Its fonts are cairo's scaled fonts:
// only the drawing thread may lay out or draw with it.
PangoFontMap* fallbackFontMap();

// Draws `piece` (UTF-8, one character or an emoji sequence) centred in `advance` points,
// on the baseline at `baselineY`, in the context's source.
void drawFallbackPiece(cairo_t* cr, std::string_view piece, const ui::Font& font, double x, double baselineY,
                       double advance);
}  // namespace render::detail
