#pragma once
// Drawing primitives over one cairo context in points: shapes, text laid out by the
// kit's metrics model and drawn glyph by glyph (what the face lacks through pango), and
// images (resources decoded once).
#include <cairo.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Fonts.h"
#include "platform/render/Surfaces.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace render::detail {

// The system's default look where a view leaves a colour unset.
namespace palette {
inline constexpr ui::Color kTint = ui::Color::rgb(0, 122, 255);
inline constexpr ui::Color kBar = ui::Color::rgb(247, 247, 247);
inline constexpr ui::Color kBarLine = ui::Color::rgb(178, 178, 178);
inline constexpr ui::Color kSeparator = ui::Color::rgb(200, 199, 204);
inline constexpr ui::Color kPlaceholderText = ui::Color::rgb(199, 199, 205);
inline constexpr ui::Color kInactive = ui::Color::rgb(146, 146, 146);
inline constexpr ui::Color kRed = ui::Color::rgb(255, 59, 48);
inline constexpr ui::Color kGreen = ui::Color::rgb(76, 217, 100);
inline constexpr ui::Color kSelectedCell = ui::Color::rgb(217, 217, 217);
inline constexpr ui::Color kMissingFill = ui::Color::rgb(216, 216, 216);
inline constexpr ui::Color kMissingLine = ui::Color::rgb(160, 160, 160);
}  // namespace palette

struct TextStyle {
    ui::Font font;
    ui::Color color = ui::Color::black();
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    std::optional<ui::Color> shadowColor;
    ui::Size shadowOffset{0, -1};

    TextStyle() = default;
    TextStyle(ui::Font f, ui::Color c, ui::TextAlignment a = ui::TextAlignment::Left,
              std::optional<ui::Color> shadow = std::nullopt, ui::Size offset = ui::Size{0, -1})
        : font(std::move(f)), color(c), alignment(a), shadowColor(shadow), shadowOffset(offset) {}
};

class Painter {
public:
    using Face = render::Face;

    // With `asking`, pictures not prepared at their device size yet are only asked
    // for (made on workers, PreparedPictures::makeAhead) and no text is drawn; a picture
    // file not decoded yet is left to the worker decoding it (reportDecodingTo).
    explicit Painter(cairo_t* cr, bool asking = false);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    cairo_t* cr() const { return cr_; }
    bool asking() const { return asking_; }

    void setColor(ui::Color c);
    void roundedRectPath(ui::Rect r, double radius);
    void fillRect(ui::Rect r, ui::Color c, double radius = 0);
    void strokeRect(ui::Rect r, ui::Color c, double width, double radius = 0);
    void line(ui::Point a, ui::Point b, ui::Color c, double width = 0.5);

    // Lines of text in the box, vertically centred as a block, each aligned within the
    // box's width. Glyph positions follow ui::TextMetrics exactly.
    void drawLines(const std::vector<std::string>& lines, const TextStyle& style, ui::Rect box);
    // One line with its top at y, starting at x.
    void drawLine(std::string_view line, const TextStyle& style, double x, double top);
    // One line of rich text with its top at y, starting at x.
    void drawRunLine(const ui::RunLine& line, double x, double top);
    // Text broken within the box's width (word wrap), at most maxLines (0: as many as fit
    // the box's height), the last kept line cut with an ellipsis when text is left over.
    void drawWrapped(std::string_view text, const TextStyle& style, ui::Rect box, int maxLines = 0);

    // An image into the rectangle as the content mode says; a resizable image is drawn
    // as nine parts. An image without pixels or file gets the placeholder. Returns false
    // when the placeholder was drawn.
    bool drawImage(const ui::ImagePtr& image, ui::Rect dst, ui::ContentMode mode = ui::ContentMode::ScaleToFill);
    // The image's shape filled with one colour (template images of tab items).
    bool drawTinted(const ui::ImagePtr& image, ui::Rect dst, ui::Color tint);
    // The current cairo source painted through the picture's alpha, laid over dst.
    bool paintThroughMask(const ui::ImagePtr& mask, ui::Rect dst);
    // The neutral stand-in for a picture that is missing.
    void drawPlaceholder(ui::Rect r);
    // Where the names of named pictures drawn as the placeholder go (none: not recorded).
    void reportMissingImagesTo(std::set<std::string>* names) { missing_ = names; }
    // Where the paths of picture files a pictures-only painter left to a worker go.
    void reportDecodingTo(std::set<std::string>* paths) { decoding_ = paths; }

private:
    struct FontMetrics {
        double ascent = 0, descent = 0;
    };
    const Face& faceFor(const ui::Font& font);
    FontMetrics metricsFor(const ui::Font& font);
    void drawFallbackGlyph(std::u32string_view piece, const ui::Font& font, double x, double baselineY, double advance);
    // Where the baseline of the font falls in a line of that height with its top at `top`.
    double baselineFor(const ui::Font& font, double top, double lineHeight);
    void drawGlyphs(std::string_view line, const ui::Font& font, ui::Color color, double x, double baselineY);
    void missingImage(const ui::Image& image, ui::Rect dst);
    // The picture's surface; null for a pictures-only painter's file still being decoded
    // (`decoding` set), which it does not wait for.
    SurfacePtr surfaceOf(const ui::ImagePtr& picture, bool& decoding);

    cairo_t* cr_;
    std::map<std::pair<bool, double>, FontMetrics> metrics_;
    cairo_font_options_t* fontOptions_ = nullptr;
    std::set<std::string>* missing_ = nullptr;
    std::set<std::string>* decoding_ = nullptr;
    std::vector<cairo_glyph_t> glyphRun_;
    bool asking_ = false;
};

// While one lives, the thread that made it draws a picture not made at its device size yet from
// the one kept nearest that size, scaled, while a worker makes it (a window's first frames
// at a new scale), and counts each such stand-in in `*drawn`.
class StandIns {
public:
    explicit StandIns(std::size_t* drawn);
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

private:
    std::size_t* previous_;
};

// Where to place a picture of the given size in the rectangle for the content mode.
ui::Rect placeImage(ui::Size image, ui::Rect dst, ui::ContentMode mode);
// Where a (not resizable) picture drawn from `surface` lies in `dst` for the content mode,
// before it is cut to `dst`.
ui::Rect placedPicture(const ui::Image& image, cairo_surface_t* surface, ui::Rect dst, ui::ContentMode mode);

// What the view's own picture covers with opaque pixels, in its bounds' points: an image
// view's picture, or a button's background picture, where it lies within the bounds, when
// every pixel of it is opaque and it is drawn in one piece (not a resizable picture's
// parts, which meet on fractional pixels where cairo draws them). A picture file is decoded
// here if need be, but for the pass that is only `asking` for pictures: there one not
// decoded yet covers nothing. The main thread's, as a frame starts.
std::optional<ui::Rect> opaquePictureOf(const ui::View& view, bool asking = false);

}  // namespace render::detail
