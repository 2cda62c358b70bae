/*
 * Finds the drawing font's faces through fontconfig and keeps them for the process, beside the
 * font options and the rounding of sizes and positions that go with them. A request for a face
 * turns its three flags into a slot, and the first request for that slot does the matching and
 * opens the file; later ones only read it.
 */
#include "platform/render/Fonts.h"

#include <cairo-ft.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/render/Renderer.h"

namespace render {

namespace {

constexpr const char* kMonoFamily = "WenQuanYi Micro Hei Mono";

// Both pointers stay null when nothing matches, and `hbFace` alone stays null when the match names
// no file, so callers have to allow for either.
Face loadFace(bool bold, bool italic, bool mono) {
    Face out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(mono ? kMonoFamily : kFontFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    cairo_ft_font_options_substitute(fontOptions(), pattern);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    out.face = cairo_ft_font_face_create_for_pattern(match);
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // `file` points into `match`, so the blob is made before the pattern is destroyed.
        hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
        out.hbFace = hb_face_create(blob, static_cast<unsigned>(index));
        // The face holds its own reference to the blob; this drops only ours.
        hb_blob_destroy(blob);
    }
    FcPatternDestroy(match);
    return out;
}

}  // namespace

// Sizes under 1 point count as 1, and the fraction of a unit is cut off: 14.5 points gives 14848.
int pangoSize(const ui::Font& font) { return static_cast<int>(std::max(1.0, font.pointSize) * PANGO_SCALE); }

const cairo_font_options_t* fontOptions() {
    static const cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

void placeGlyphOnPixel(cairo_t* cr, double& x, double& y) {
    // Device space here is the canvas's, whatever the surface's offset.
    cairo_user_to_device(cr, &x, &y);
    // Halves go up, also below zero: 10.5 becomes 11 and -0.5 becomes 0.
    x = std::floor(x + 0.5);
    y = std::floor(y + 0.5);
    cairo_device_to_user(cr, &x, &y);
}

void loadFaces() {
    (void)fontFace(false);
    (void)fontFace(true);
}

const Face& fontFace(bool bold, bool italic, bool mono) {
    static std::once_flag once[8];
    static Face faces[8];
    // One bit a flag gives slots 0 to 7: bold and mono is 1 | 4 = 5.
    const int i = (bold ? 1 : 0) | (italic ? 2 : 0) | (mono ? 4 : 0);
    // Threads asking for the same slot wait until it is filled; other slots are not held up. The
    // slot is not written again, so the returned reference stays good.
    std::call_once(once[i], [&] { faces[i] = loadFace(bold, italic, mono); });
    return faces[i];
}

}  // namespace render
