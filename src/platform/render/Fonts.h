#pragma once
// The drawing font's faces, matched through fontconfig once per process (the pattern pango
// would build, with the drawing's font options in it): cairo draws their glyphs at every
// size and harfbuzz gives their metrics, so a new size costs no font matching.
#include <cairo.h>
#include <hb.h>

#include "platform/ui/Font.h"

namespace render {

struct Face {
    cairo_font_face_t* face = nullptr;
    hb_face_t* hbFace = nullptr;
};

// The font's size in whole pango units (pango keeps no finer sizes), which cairo draws at too.
int pangoSize(const ui::Font& font);

// No hinting, so that glyphs look the same at every position and on every machine.
const cairo_font_options_t* fontOptions();

// Moves a glyph's origin (user space) onto the nearest whole pixel of the canvas. Cairo
// puts every glyph on a whole pixel of the surface, rounding after the surface's device
// offset; an origin on a half pixel (a half point at scale 3.8) would land a pixel apart
// in a part of a frame drawn on its own and in the whole frame.
void placeGlyphOnPixel(cairo_t* cr, double& x, double& y);

// The face of the drawing font (kFontFamily) at a weight and slant; `mono` picks its
// monospaced sibling. What the font lacks (a bold or italic face) fontconfig makes up.
const Face& fontFace(bool bold, bool italic = false, bool mono = false);

// Matches and opens the faces most text is drawn in (regular and bold) on the calling
// thread: fontconfig reads its configuration the first time, which a window's first
// frame should not wait for.
void loadFaces();

}  // namespace render
