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

// The face of the drawing font (kFontFamily) at a weight and slant; `mono` picks its
// monospaced sibling. What the font lacks (a bold or italic face) fontconfig makes up.
const Face& fontFace(bool bold, bool italic = false, bool mono = false);

// Matches and opens the faces most text is drawn in (regular and bold) on the calling
// thread: fontconfig reads its configuration the first time, which a window's first
// frame should not wait for.
void loadFaces();

}  // namespace render
