#pragma once
// The characters the drawing font lacks (emoji, some symbols) are drawn through pango and
// its fallback fonts. Pango's default font map is one per thread, and a thread's first
// such character paid for a map of its own, its fontconfig sorting and fonts of every
// size again (a few ms in the frame of each band). One map serves the process instead,
// behind a lock (pango's maps are not for several threads at once), so that work is done
// once, and labels' texts have it done on a worker before a frame draws them.
#include <cairo.h>

#include <string_view>

#include "platform/ui/Font.h"

namespace render::detail {

// Draws `piece` (UTF-8, one character or an emoji sequence) centred in `advance` points,
// on the baseline at `baselineY`, in the context's source.
void drawFallbackPiece(cairo_t* cr, std::string_view piece, const ui::Font& font, double x, double baselineY,
                       double advance);
// Lays the piece out and draws it onto `cr` (a scratch canvas at the frames' scale) once
// for its font, size and scale, so that the fonts it takes are matched and its glyphs made.
void fallbackPieceAhead(cairo_t* cr, std::string_view piece, const ui::Font& font);
// Makes the shared map and matches the drawing font's fallback list once.
void prepareFallbackFonts();

}  // namespace render::detail
