/*
 * Draws one piece of text at a time through pango, with a single layout that every call reuses. A
 * draw first makes its piece valid UTF-8, then takes the shared layout set to the wanted font,
 * measures it, centres it in the advance and paints it. The layout and font descriptions are made
 * on first use and kept without a lock, so calls must not overlap.
 */
#include "platform/render/FallbackFonts.h"

#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <utility>

#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"

namespace render::detail {

PangoFontMap* fallbackFontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();  // kept for the process
    return map;
}

namespace {

struct Shared {
    PangoLayout* layout = nullptr;  // of a context of the map
    // Keyed by bold and the size in pango units, so sizes that round to the same unit share one
    // description. Entries stay for the process.
    std::map<std::pair<bool, int>, PangoFontDescription*> fonts;
};

Shared& shared() {
    static auto* s = new Shared;  // a frame may still be drawn while the exit handlers run
    return *s;
}

// The shared layout in the font, for drawing onto `cr`.
PangoLayout* layoutFor(Shared& s, cairo_t* cr, const ui::Font& font) {
    if (!s.layout) {
        PangoContext* context = pango_font_map_create_context(fallbackFontMap());
        pango_cairo_context_set_font_options(context, fontOptions());
        s.layout = pango_layout_new(context);
        g_object_unref(context);
    }
    const auto key = std::make_pair(font.isBold(), pangoSize(font));
    auto it = s.fonts.find(key);
    if (it == s.fonts.end()) {
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, kFontFamily);
        pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // The key's size is already in pango units: 14 points is 14336.
        pango_font_description_set_absolute_size(desc, key.second);
        it = s.fonts.emplace(key, desc).first;
    }
    // The layout still has the last call's font, so it is set on every call.
    pango_layout_set_font_description(s.layout, it->second);
    // Brings the layout in line with the transformation and target of `cr`; this has to come
    // before the caller measures.
    if (cr) pango_cairo_update_layout(cr, s.layout);
    return s.layout;
}

// Damaged text may hold surrogates and code points beyond Unicode.
std::string validPiece(std::string_view piece) {
    std::string one(piece);
    // One bad byte replaces the whole piece, so a single mark is drawn.
    if (!g_utf8_validate(one.data(), static_cast<gssize>(one.size()), nullptr)) one = "\uFFFD";
    return one;
}

}  // namespace

void drawFallbackPiece(cairo_t* cr, std::string_view piece, const ui::Font& font, double x, double baselineY,
                       double advance) {
    const std::string one = validPiece(piece);
    Shared& s = shared();
    PangoLayout* l = layoutFor(s, cr, font);
    pango_layout_set_text(l, one.data(), static_cast<int>(one.size()));
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    const double w = logical.width / double(PANGO_SCALE);
    const double baseline = pango_layout_get_baseline(l) / double(PANGO_SCALE);
    // A piece wider than its advance sticks out evenly: 18 wide in 14 starts 2 left of `x`.
    double left = x + (advance - w) / 2, base = baselineY;
    placeGlyphOnPixel(cr, left, base);
    cairo_save(cr);
    // Pango draws from the layout's top left corner, so the baseline's depth is taken off only
    // after the origin was put on a pixel.
    cairo_move_to(cr, left, base - baseline);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
}

}  // namespace render::detail
