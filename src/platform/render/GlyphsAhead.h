#pragma once
// A window's first frame of a screen otherwise spends much of its time making the pictures
// of glyphs it has not drawn before: a CJK character at 14 points is 53 pixels high at
// scale 3.8. A label's text is known when it is set, usually while the screen is built and
// before any frame draws it, so its glyphs are made then on a worker, at the scale the
// frames are drawn at, into cairo's caches, which the frames share.
#include <cstddef>
#include <string>

#include "platform/ui/Font.h"

namespace render::detail {

// The frames are drawn at `scale` pixels a point from now on; 0: no window draws.
void glyphsAheadAt(double scale);
// Makes the text's glyphs in the font on a worker; held until a scale is known, or
// `whileDrawn`, left when no window draws.
void glyphsAhead(const std::string& text, const ui::Font& font, bool whileDrawn = false);
// How many glyphs were made so far (each of a font, size and scale once).
std::size_t glyphsMadeAhead();

}  // namespace render::detail
