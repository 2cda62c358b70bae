#include "platform/web/FallbackText.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/render/FallbackFonts.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"

namespace web::detail {

namespace {

void describe(PangoLayout* layout, const FallbackFont& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.faceIndex & 4 ? "monospace" : render::kFontFamily);
    pango_font_description_set_weight(desc, font.faceIndex & 1 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.faceIndex & 2 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(desc, std::max(1.0, font.size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
}

// Unhinted, as the drawing's font options say (render::fontOptions).
void unhinted(FcPattern* pattern, gpointer) {
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternDel(pattern, FC_HINT_STYLE);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_NONE);
}

// The workers' layout through FreeType alone, behind its lock: pango's objects are not to be
// used by two threads at once. One map for every worker: its fontconfig sorting and fallback
// fonts are made once (a page measures few characters this way).
struct Measuring {
    std::mutex mutex;
    PangoLayout* layout = [] {
        PangoFontMap* map = pango_ft2_font_map_new();
        pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(map), unhinted, nullptr, nullptr);
        PangoContext* context = pango_font_map_create_context(map);
        PangoLayout* l = pango_layout_new(context);
        g_object_unref(context);
        g_object_unref(map);
        return l;
    }();
};

Measuring& measuring() {
    static auto* m = new Measuring;  // a worker may still lay a page out while the exit handlers run
    return *m;
}

// The drawing thread's layout, through the renderer's font map.
PangoLayout* drawingLayout() {
    static PangoLayout* layout = [] {
        PangoContext* context = pango_font_map_create_context(render::detail::fallbackFontMap());
        pango_cairo_context_set_font_options(context, render::fontOptions());
        PangoLayout* l = pango_layout_new(context);
        g_object_unref(context);
        return l;
    }();
    return layout;
}

}  // namespace

double fallbackWidth(std::string_view text, const FallbackFont& font, bool* unknown) {
    Measuring& m = measuring();
    std::lock_guard lock(m.mutex);
    PangoLayout* l = m.layout;
    describe(l, font);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    if (unknown) *unknown = pango_layout_get_unknown_glyphs_count(l) > 0;
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    return logical.width / double(PANGO_SCALE);
}

void drawFallback(cairo_t* cr, std::string_view text, const FallbackFont& font, double x, double baseline) {
    PangoLayout* l = drawingLayout();
    describe(l, font);
    pango_cairo_update_layout(cr, l);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    double left = x, base = baseline;
    render::placeGlyphOnPixel(cr, left, base);
    cairo_move_to(cr, left, base - pango_layout_get_baseline(l) / double(PANGO_SCALE));
    pango_cairo_show_layout(cr, l);
}

}  // namespace web::detail
