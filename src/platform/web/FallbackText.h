#pragma once
// The characters the drawing font lacks, in a page: measured by pango and its fallback fonts
// through FreeType, on whatever thread lays the page out (a worker), and drawn by pango
// through cairo on the thread that draws the frames, in the renderer's font map
// (render::detail::fallbackFontMap). Cairo's scaled fonts are the drawing thread's alone
// (src/platform/render/README.md): a worker that measured through that map would take up and
// let go the very fonts the frames draw in, so the workers share a map of their own. Both
// ways give the same widths: positions unhinted and unrounded, as the drawing's font options
// have them.
#include <cairo.h>

#include <string_view>

namespace web::detail {

// A page's font: `faceIndex` bit 1 bold, bit 2 italic, bit 4 the monospaced family; `size` in
// pixels of the page.
struct FallbackFont {
    int faceIndex = 0;
    double size = 16;
};

// The width of the text (UTF-8) in pixels of the page; `unknown`: whether no font has some
// character of it (pango would draw a box of its code, which the two ways make apart). Any
// thread.
double fallbackWidth(std::string_view text, const FallbackFont& font, bool* unknown = nullptr);
// Draws the text with its baseline at `baseline`, starting at x. The drawing thread's.
void drawFallback(cairo_t* cr, std::string_view text, const FallbackFont& font, double x, double baseline);

}  // namespace web::detail
