#include "platform/render/Painter.h"

#include <cairo-ft.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "platform/render/ContentPainters.h"
#include "platform/render/FallbackFonts.h"
#include "platform/render/Fonts.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/render/Resample.h"
#include "platform/render/Surfaces.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace render::detail {

namespace {

SurfacePtr surfaceFor(const ui::ImagePtr& img) {
    if (img->hasPixels()) return surfaceForPixels(img);
    if (!img->path.empty()) return surfaceForFile(img->path);
    return nullptr;
}

// As above; while `asking`, a file not decoded yet is left to the workers: null, with
// `decoding` set.
SurfacePtr surfaceFor(const ui::ImagePtr& img, bool asking, bool& decoding) {
    decoding = false;
    if (!asking || img->hasPixels() || img->path.empty()) return surfaceFor(img);
    return decodedSurfaceForFile(img->path, decoding);
}

// Pixels of the surface per point of the image.
double pixelsPerPoint(const ui::Image& img, cairo_surface_t* s) {
    if (img.empty()) return img.scale > 0 ? img.scale : 1.0;
    double w = img.pointWidth();
    return w > 0 ? cairo_image_surface_get_width(s) / w : 1.0;
}

// Draws the source rectangle (pixels) of the surface into the destination (points),
// either as the picture or as a mask filled with the current source.
// With a tile size (points per source pixel), the part repeats at its own size instead
// of stretching.
void drawPart(cairo_t* cr, cairo_surface_t* surface, ui::Rect src, ui::Rect dst, bool asMask,
              double tilePointsPerPixel = 0) {
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, src.x(), src.y(), src.width(), src.height());
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    if (tilePointsPerPixel > 0) cairo_scale(cr, tilePointsPerPixel, tilePointsPerPixel);
    else cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_pattern_set_extend(pattern, tilePointsPerPixel > 0 ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (asMask) {
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

// A resizable image: the corners keep their size, the edges and the middle stretch or
// repeat.
void drawNineParts(cairo_t* cr, cairo_surface_t* surface, double ppp, ui::EdgeInsets caps, ui::Rect dst, bool tile,
                   bool asMask) {
    double sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    double l = std::max(0.0, caps.left), r = std::max(0.0, caps.right);
    double t = std::max(0.0, caps.top), b = std::max(0.0, caps.bottom);
    // Caps never take more than the picture or the destination has.
    auto fit = [](double& a, double& c, double room) {
        if (a + c > room && a + c > 0) {
            double k = room / (a + c);
            a *= k;
            c *= k;
        }
    };
    double L = l * ppp, R = r * ppp, T = t * ppp, B = b * ppp;
    fit(L, R, sw);
    fit(T, B, sh);
    fit(l, r, dst.width());
    fit(t, b, dst.height());
    const double sx[4] = {0, L, sw - R, sw}, sy[4] = {0, T, sh - B, sh};
    const double dx[4] = {dst.x(), dst.x() + l, dst.maxX() - r, dst.maxX()};
    const double dy[4] = {dst.y(), dst.y() + t, dst.maxY() - b, dst.maxY()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            drawPart(cr, surface, ui::Rect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]),
                     ui::Rect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]), asMask,
                     tile && (i == 1 || j == 1) ? 1 / ppp : 0);
}

bool tiles(const ui::Image& img) { return img.resizingMode == ui::ImageResizingMode::Tile; }

// The whole surface scaled onto width × height pixels of the context (whose user space is
// its pixels), its edges padded rather than wrapped.
void paintScaled(cairo_t* cr, cairo_surface_t* surface, int width, int height) {
    cairo_scale(cr, width / static_cast<double>(cairo_image_surface_get_width(surface)),
                height / static_cast<double>(cairo_image_surface_get_height(surface)));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

// A picture's pixels as the resampler reads them; none unless they are cairo's
// premultiplied 32-bit ones.
std::optional<PixelsRef> pixelsOf(cairo_surface_t* surface) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    cairo_surface_flush(surface);
    return PixelsRef{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

// The picture through the axes straight onto the canvas at `at`, cut to `clip`, for the
// frames before its prepared copy is made: a band of rows at a time through a surface the
// thread keeps (no new memory), the rows that do not show passed over. The pixels are the
// prepared copy's.
void drawResampled(cairo_t* cr, const PixelsRef& source, const Axis& x, const Axis& y, DeviceRect at,
                   std::optional<DeviceRect> clip, bool asMask) {
    constexpr int kBand = 32;
    thread_local SurfacePtr band;
    if (!band || cairo_image_surface_get_width(band.get()) < at.width) {
        band = SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, at.width, kBand), cairo_surface_destroy);
        if (cairo_surface_status(band.get()) != CAIRO_STATUS_SUCCESS) {
            band.reset();
            return;
        }
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    int top = std::max(0, static_cast<int>(std::floor(y0)) - at.y);
    int bottom = std::min(at.height, static_cast<int>(std::ceil(y1)) - at.y);
    if (clip) {
        top = std::max(top, clip->y - at.y);
        bottom = std::min(bottom, clip->y + clip->height - at.y);
    }
    Resampler rows(source, x, y);
    for (int j = top; j < bottom; j += kBand) {
        const int n = std::min(kBand, bottom - j);
        cairo_surface_flush(band.get());
        rows.rows(j, j + n, cairo_image_surface_get_data(band.get()),
                  static_cast<std::size_t>(cairo_image_surface_get_stride(band.get())));
        cairo_surface_mark_dirty(band.get());
        // Laid over what is under it: where the picture is opaque, that is a copy.
        copyPrepared(cr, Prepared{band, false}, DeviceRect{at.x, at.y + j, at.width, n}, clip, asMask);
    }
}

// Where this thread counts the stand-ins it draws (StandIns); none: it draws none. Each
// thread's own, so that a picture drawn elsewhere meanwhile never draws one.
thread_local std::size_t* standInsDrawn = nullptr;

// In place of a picture a worker is making: the one kept nearest its size, scaled onto
// `at`, cut to `clip`. False when none is kept.
bool drawStandIn(cairo_t* cr, const PictureKey& key, DeviceRect at, std::optional<DeviceRect> clip, bool asMask) {
    const Prepared standIn = PreparedPictures::shared().standIn(key);
    if (!standIn) return false;
    cairo_surface_t* surface = standIn.surface.get();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (clip) {
        cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cr);
    }
    cairo_rectangle(cr, at.x, at.y, at.width, at.height);
    cairo_clip(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_scale(cr, at.width / static_cast<double>(cairo_image_surface_get_width(surface)),
                at.height / static_cast<double>(cairo_image_surface_get_height(surface)));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    if (asMask) {
        cairo_mask(cr, pattern);
    } else {
        if (standIn.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    ++*standInsDrawn;
    return true;
}

// Has a worker make the picture, filled by `fill`; while stand-ins are drawn, one of them
// is drawn in its place meanwhile (true), else nothing is drawn.
bool askFor(cairo_t* cr, const PictureKey& key, const SurfacePtr& surface, std::function<bool(const PixelsRef&)> fill,
            DeviceRect at, std::optional<DeviceRect> clip, bool asMask) {
    const bool underWay = PreparedPictures::shared().makeAhead(key, surface, std::move(fill));
    return underWay && standInsDrawn && drawStandIn(cr, key, at, clip, asMask);
}

// A picture not prepared yet: drawn straight from the picture, its copy made through the
// same axes on a worker for the frames after.
void drawAndKeep(cairo_t* cr, const PictureKey& key, const SurfacePtr& surface, const PixelsRef& source, Axis x, Axis y,
                 DeviceRect at, std::optional<DeviceRect> clip, bool asMask) {
    drawResampled(cr, source, x, y, at, clip, asMask);
    PreparedPictures::shared().makeAhead(key, surface,
                                         [source, x = std::move(x), y = std::move(y)](const PixelsRef& out) {
                                             resample(source, x, y, out);
                                             return true;
                                         });
}

// True when the device has a whole number (one or more) of pixels for each of the picture's
// own: the scale it was drawn for, or a multiple of it. There cairo's filters copy or
// enlarge it cheaply and without seams, and it is drawn as it always was; at any other
// scale it is prepared.
bool drawnAsItIs(cairo_t* cr, double ppp) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || ppp <= 0) return true;  // turned: through cairo's filters
    const double kx = m.xx / ppp, ky = m.yy / ppp;
    auto whole = [](double k) { return k >= 1 - 1e-9 && std::abs(k - std::round(k)) < 1e-9; };
    return whole(kx) && whole(ky);
}

// The whole picture at dst (user space), cut to `clip` when given, prepared at its device
// size. False when it is drawn as it is (drawnAsItIs).
bool drawPrepared(cairo_t* cr, const SurfacePtr& surface, double ppp, ui::Rect dst, std::optional<ui::Rect> clip,
                  bool asMask, bool asking) {
    if (drawnAsItIs(cr, ppp)) return false;
    const auto at = deviceRectOf(cr, dst);
    if (!at) return false;
    std::optional<DeviceRect> cut;
    if (clip) {
        cut = deviceRectOf(cr, *clip);
        if (!cut) return false;
    }
    const PictureKey key{.source = surface.get(), .width = at->width, .height = at->height};
    if (const Prepared kept = PreparedPictures::shared().find(key)) {
        if (!asking) copyPrepared(cr, kept, *at, cut, asMask);
        return true;
    }
    if (const auto source = pixelsOf(surface.get())) {
        if (asking || standInsDrawn) {
            // The sides are worked out on the worker too: for a large picture that is a
            // good part of a first frame.
            auto fill = [source = *source, w = at->width, h = at->height](const PixelsRef& out) {
                resample(source, Axis::scaled(source.width, w), Axis::scaled(source.height, h), out);
                return true;
            };
            if (asking) {
                PreparedPictures::shared().makeAhead(key, surface, std::move(fill));
                return true;
            }
            if (askFor(cr, key, surface, std::move(fill), *at, cut, asMask)) return true;
        }
        drawAndKeep(cr, key, surface, *source, Axis::scaled(source->width, at->width),
                    Axis::scaled(source->height, at->height), *at, cut, asMask);
        return true;
    }
    // Only through cairo's filters: made by the frame that draws it, not by a worker.
    if (asking) return true;
    auto make = [s = surface.get(), w = at->width, h = at->height](cairo_t* pc) { paintScaled(pc, s, w, h); };
    const Prepared picture = PreparedPictures::shared().get(key, surface, make);
    if (!picture) return false;
    copyPrepared(cr, picture, *at, cut, asMask);
    return true;
}

// A resizable picture at dst, its nine parts put together once at the device size with
// the caps on whole pixels, so no seam shows where they meet.
bool drawPreparedNineParts(cairo_t* cr, const SurfacePtr& surface, double ppp, const ui::Image& image, ui::Rect dst,
                           bool asMask, bool asking) {
    if (drawnAsItIs(cr, ppp)) return false;
    const auto at = deviceRectOf(cr, dst);
    if (!at) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const ui::EdgeInsets caps = image.capInsets;
    auto px = [](double points, double scale) { return std::round(std::max(0.0, points) * scale); };
    const PictureKey key{.source = surface.get(),
                         .width = at->width,
                         .height = at->height,
                         .left = px(caps.left, m.xx),
                         .top = px(caps.top, m.yy),
                         .right = px(caps.right, m.xx),
                         .bottom = px(caps.bottom, m.yy),
                         .tile = tiles(image) ? m.xx : 0,
                         .nineParts = true};
    if (const Prepared kept = PreparedPictures::shared().find(key)) {
        if (!asking) copyPrepared(cr, kept, *at, std::nullopt, asMask);
        return true;
    }
    // The picture is first scaled whole to the device's pixels, so the corners are copied
    // and only the edges and the middle stretch: scaled apart, each part's filter would
    // reach round into the part's other side.
    const double sw = cairo_image_surface_get_width(surface.get());
    const double sh = cairo_image_surface_get_height(surface.get());
    const int rw = std::max(1, static_cast<int>(std::lround(sw * m.xx / ppp)));
    const int rh = std::max(1, static_cast<int>(std::lround(sh * m.yy / ppp)));
    // Both sides at once.
    auto sides = [sw = static_cast<int>(sw), sh = static_cast<int>(sh), rw, rh, key] {
        return std::pair(
            Axis::stretched(sw, rw, static_cast<int>(key.left), static_cast<int>(key.right), key.width, key.tile > 0),
            Axis::stretched(sh, rh, static_cast<int>(key.top), static_cast<int>(key.bottom), key.height, key.tile > 0));
    };
    auto make = [s = surface.get(), rw, rh, key](cairo_t* pc) {
        // Here a point is a device pixel.
        const ui::EdgeInsets deviceCaps{key.top, key.left, key.bottom, key.right};
        const ui::Rect whole(0, 0, key.width, key.height);
        cairo_surface_t* resampled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rw, rh);
        cairo_t* rc = cairo_create(resampled);
        paintScaled(rc, s, rw, rh);
        cairo_destroy(rc);
        cairo_surface_flush(resampled);
        if (cairo_surface_status(resampled) == CAIRO_STATUS_SUCCESS)
            drawNineParts(pc, resampled, 1, deviceCaps, whole, key.tile > 0, false);
        cairo_surface_destroy(resampled);
    };
    const auto source = pixelsOf(surface.get());
    if (source && (asking || standInsDrawn)) {
        // The sides are worked out on the worker too: for a large picture that is a good
        // part of a first frame.
        auto fill = [source = *source, sides](const PixelsRef& out) {
            const auto [x, y] = sides();
            if (x && y) resample(source, *x, *y, out);
            return x && y;
        };
        if (asking) {
            PreparedPictures::shared().makeAhead(key, surface, std::move(fill));
            return true;
        }
        if (askFor(cr, key, surface, std::move(fill), *at, std::nullopt, asMask)) return true;
    }
    // A picture the resampler cannot read is put together through cairo's filters, which
    // only the frame that draws it does.
    if (asking) return true;
    if (auto [x, y] = sides(); source && x && y) {
        drawAndKeep(cr, key, surface, *source, std::move(*x), std::move(*y), *at, std::nullopt, asMask);
        return true;
    }
    const Prepared picture = PreparedPictures::shared().get(key, surface, make);
    if (!picture) return false;
    copyPrepared(cr, picture, *at, std::nullopt, asMask);
    return true;
}

// The font's glyph for the character; 0 when the font has none.
unsigned long glyphIndex(cairo_scaled_font_t* font, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    std::string one = ui::encodeUtf8(std::u32string_view(&c, 1));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    unsigned long index = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, one.data(), static_cast<int>(one.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1)
        index = glyphs[0].index;
    cairo_glyph_free(glyphs);
    return index;
}

// The face's glyph for a character, looked up once per thread: the lookup converts and
// maps the character every time.
unsigned long glyphIndexOf(cairo_font_face_t* face, cairo_scaled_font_t* scaled, char32_t c) {
    thread_local std::map<std::pair<cairo_font_face_t*, char32_t>, unsigned long> indexes;
    const auto key = std::make_pair(face, c);
    if (auto it = indexes.find(key); it != indexes.end()) return it->second;
    const unsigned long index = glyphIndex(scaled, c);
    indexes.emplace(key, index);
    return index;
}

bool isInvisible(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c < 0x20; }

}  // namespace

StandIns::StandIns(std::size_t* drawn) : previous_(std::exchange(standInsDrawn, drawn)) {}

StandIns::~StandIns() { standInsDrawn = previous_; }

ui::Rect placeImage(ui::Size image, ui::Rect dst, ui::ContentMode mode) {
    using M = ui::ContentMode;
    double iw = image.width, ih = image.height;
    if (iw <= 0 || ih <= 0) return dst;
    switch (mode) {
    case M::ScaleToFill:
    case M::Redraw: return dst;
    case M::ScaleAspectFit:
    case M::ScaleAspectFill: {
        double k = mode == M::ScaleAspectFit ? std::min(dst.width() / iw, dst.height() / ih)
                                             : std::max(dst.width() / iw, dst.height() / ih);
        double w = iw * k, h = ih * k;
        return ui::Rect(dst.midX() - w / 2, dst.midY() - h / 2, w, h);
    }
    default: break;
    }
    double x = dst.midX() - iw / 2, y = dst.midY() - ih / 2;
    if (mode == M::Left || mode == M::TopLeft || mode == M::BottomLeft) x = dst.x();
    if (mode == M::Right || mode == M::TopRight || mode == M::BottomRight) x = dst.maxX() - iw;
    if (mode == M::Top || mode == M::TopLeft || mode == M::TopRight) y = dst.y();
    if (mode == M::Bottom || mode == M::BottomLeft || mode == M::BottomRight) y = dst.maxY() - ih;
    return ui::Rect(x, y, iw, ih);
}

ui::Rect placedPicture(const ui::Image& image, cairo_surface_t* surface, ui::Rect dst, ui::ContentMode mode) {
    const double ppp = pixelsPerPoint(image, surface);
    return placeImage(
        ui::Size{cairo_image_surface_get_width(surface) / ppp, cairo_image_surface_get_height(surface) / ppp}, dst,
        mode);
}

std::optional<ui::Rect> opaquePictureOf(const ui::View& view, bool asking) {
    ui::ImagePtr picture;
    ui::ContentMode mode = ui::ContentMode::ScaleToFill;
    if (const auto* iv = dynamic_cast<const ui::ImageView*>(&view)) {
        picture = iv->currentImage();
        mode = iv->contentMode();
    } else if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        picture = button->currentBackgroundImage();
    }
    if (!picture || picture->resizable) return std::nullopt;
    // The frame draws it anyway: decoded here if no worker has begun to (else waited for),
    // so the first frame leaves out what it covers as the later ones do. A walk that may
    // not decode takes a picture not decoded yet for no cover.
    bool decoding = false;
    const SurfacePtr s = surfaceFor(picture, asking, decoding);
    if (!s || !isOpaqueSurface(s.get())) return std::nullopt;
    // Cut to the view, as drawImage cuts it.
    const ui::Rect b = view.bounds();
    const ui::Rect shown = placedPicture(*picture, s.get(), b, mode).intersection(b);
    if (shown.isEmpty()) return std::nullopt;
    return shown;
}

Painter::Painter(cairo_t* cr, bool asking) : cr_(cr), asking_(asking) {
    fontOptions_ = cairo_font_options_copy(fontOptions());
}

Painter::~Painter() { cairo_font_options_destroy(fontOptions_); }

void Painter::setColor(ui::Color c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void Painter::roundedRectPath(ui::Rect r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        return;
    }
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::fillRect(ui::Rect r, ui::Color c, double radius) {
    if (c.alpha <= 0 || r.isEmpty()) return;
    roundedRectPath(r, radius);
    setColor(c);
    cairo_fill(cr_);
}

void Painter::strokeRect(ui::Rect r, ui::Color c, double width, double radius) {
    if (c.alpha <= 0 || width <= 0 || r.isEmpty()) return;
    roundedRectPath(r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    setColor(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Painter::line(ui::Point a, ui::Point b, ui::Color c, double width) {
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    setColor(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

Painter::FontMetrics Painter::metricsFor(const ui::Font& font) {
    auto key = std::make_pair(font.isBold(), font.pointSize);
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    // The face's extents at the size, in whole pango units of user space (what pango
    // reports on a canvas without scale), whatever the canvas's scale.
    FontMetrics out;
    const Face& face = faceFor(font);
    if (face.hbFace) {
        hb_font_t* hb = hb_font_create(face.hbFace);
        const int size = pangoSize(font);
        hb_font_set_scale(hb, size, size);
        hb_font_extents_t extents{};
        hb_font_get_extents_for_direction(hb, HB_DIRECTION_LTR, &extents);
        hb_font_destroy(hb);
        out = FontMetrics{extents.ascender / double(PANGO_SCALE), -extents.descender / double(PANGO_SCALE)};
    }
    metrics_[key] = out;
    return out;
}

const Painter::Face& Painter::faceFor(const ui::Font& font) { return fontFace(font.isBold()); }

void Painter::drawFallbackGlyph(std::u32string_view piece, const ui::Font& font, double x, double baselineY,
                                double advance) {
    drawFallbackPiece(cr_, ui::encodeUtf8(piece), font, x, baselineY, advance);
}

double Painter::baselineFor(const ui::Font& font, double top, double lineHeight) {
    FontMetrics fm = metricsFor(font);
    return top + (lineHeight - (fm.ascent + fm.descent)) / 2 + fm.ascent;
}

void Painter::drawGlyphs(std::string_view line, const ui::Font& font, ui::Color color, double x, double baselineY) {
    if (color.alpha <= 0 || asking_) return;
    const Face& face = faceFor(font);
    setColor(color);
    if (face.face) {
        cairo_set_font_face(cr_, face.face);
        cairo_set_font_size(cr_, pangoSize(font) / double(PANGO_SCALE));
        cairo_set_font_options(cr_, fontOptions_);
    }
    cairo_scaled_font_t* scaled = face.face ? cairo_get_scaled_font(cr_) : nullptr;
    // The glyphs of a line go to cairo together: each call of its own costs more than the
    // glyph. A character the face lacks is drawn apart, in its place in the order.
    std::vector<cairo_glyph_t>& run = glyphRun_;
    run.clear();
    auto flush = [&] {
        if (!run.empty()) cairo_show_glyphs(cr_, run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    // Each glyph sits centred in the advance the metrics model gives its character, which
    // is the face's own at every weight. An emoji sequence is one picture, which the
    // fallback fonts draw whole; the parts of a character that is none are drawn apart.
    const std::u32string text = ui::decodeUtf8(line);
    for (const ui::TextPiece& piece : ui::TextMetrics::pieces(text, font)) {
        const double advance = piece.advance;
        const char32_t c = text[piece.begin];
        if (piece.length > 1) {
            flush();
            drawFallbackGlyph(std::u32string_view(text).substr(piece.begin, piece.length), font, x, baselineY, advance);
        } else if (!isInvisible(c)) {
            cairo_glyph_t glyph{0, 0, 0};
            if (scaled) glyph.index = glyphIndexOf(face.face, scaled, c);
            if (glyph.index == 0) {
                // What takes no room (a joiner, a selector) draws nothing.
                flush();
                if (advance > 0) drawFallbackGlyph(std::u32string_view(&c, 1), font, x, baselineY, advance);
            } else {
                cairo_text_extents_t extents;
                cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
                glyph.x = x + (advance - extents.x_advance) / 2;
                glyph.y = baselineY;
                placeGlyphOnPixel(cr_, glyph.x, glyph.y);
                run.push_back(glyph);
            }
        }
        x += advance;
    }
    flush();
}

void Painter::drawLine(std::string_view line, const TextStyle& style, double x, double top) {
    const double baselineY = baselineFor(style.font, top, ui::TextMetrics::lineHeight(style.font));
    if (style.shadowColor)
        drawGlyphs(line, style.font, *style.shadowColor, x + style.shadowOffset.width,
                   baselineY + style.shadowOffset.height);
    drawGlyphs(line, style.font, style.color, x, baselineY);
}

void Painter::drawRunLine(const ui::RunLine& line, double x, double top) {
    // Every piece stands on the baseline of the tallest font.
    const ui::TextRun* tallest = nullptr;
    for (const ui::TextRun& run : line.runs)
        if (!tallest || run.font.pointSize > tallest->font.pointSize) tallest = &run;
    if (!tallest) return;
    const double baselineY = baselineFor(tallest->font, top, line.height);
    for (const ui::TextRun& run : line.runs) {
        drawGlyphs(run.text, run.font, run.color, x, baselineY);
        x += ui::TextMetrics::widthOf(run.text, run.font);
    }
}

void Painter::drawLines(const std::vector<std::string>& lines, const TextStyle& style, ui::Rect box) {
    double lh = ui::TextMetrics::lineHeight(style.font);
    double y = box.y() + (box.height() - lh * static_cast<double>(lines.size())) / 2;
    for (const auto& l : lines) {
        double w = ui::TextMetrics::widthOf(l, style.font);
        double x = box.x();
        if (style.alignment == ui::TextAlignment::Center) x = box.x() + (box.width() - w) / 2;
        else if (style.alignment == ui::TextAlignment::Right) x = box.maxX() - w;
        drawLine(l, style, x, y);
        y += lh;
    }
}

void Painter::drawWrapped(std::string_view text, const TextStyle& style, ui::Rect box, int maxLines) {
    if (text.empty()) return;
    auto lines = ui::TextMetrics::lines(text, style.font, box.width(), ui::LineBreakMode::WordWrap);
    double lh = ui::TextMetrics::lineHeight(style.font);
    int limit = maxLines;
    if (limit == 0) limit = std::max(1, static_cast<int>(std::floor(box.height() / lh + 1e-9)));
    if (limit > 0 && static_cast<int>(lines.size()) > limit) {
        lines.resize(static_cast<std::size_t>(limit));
        lines.back() = ui::TextMetrics::truncate(lines.back() + "\u2026", style.font, box.width(),
                                                 ui::LineBreakMode::TruncatingTail);
    }
    drawLines(lines, style, box);
}

SurfacePtr Painter::surfaceOf(const ui::ImagePtr& picture, bool& decoding) {
    SurfacePtr s = surfaceFor(picture, asking_, decoding);
    if (decoding && decoding_) decoding_->insert(picture->path);
    return s;
}

bool Painter::drawImage(const ui::ImagePtr& picture, ui::Rect dst, ui::ContentMode mode) {
    const ui::Image& image = *picture;
    bool decoding = false;
    SurfacePtr s = surfaceOf(picture, decoding);
    if (decoding) return true;
    // A missing picture that takes no room is still one that was asked for.
    if (!s) {
        missingImage(image, dst);
        return dst.isEmpty();
    }
    if (dst.isEmpty()) return true;
    double ppp = pixelsPerPoint(image, s.get());
    double pw = cairo_image_surface_get_width(s.get()), ph = cairo_image_surface_get_height(s.get());
    if (image.resizable) {
        if (!drawPreparedNineParts(cr_, s, ppp, image, dst, false, asking_))
            drawNineParts(cr_, s.get(), ppp, image.capInsets, dst, tiles(image), false);
        return true;
    }
    const ui::Rect placed = placedPicture(image, s.get(), dst, mode);
    if (drawPrepared(cr_, s, ppp, placed, dst, false, asking_)) return true;
    cairo_save(cr_);
    cairo_rectangle(cr_, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr_);
    drawPart(cr_, s.get(), ui::Rect(0, 0, pw, ph), placed, false);
    cairo_restore(cr_);
    return true;
}

bool Painter::drawTinted(const ui::ImagePtr& image, ui::Rect dst, ui::Color tint) {
    setColor(tint);
    return paintThroughMask(image, dst);
}

bool Painter::paintThroughMask(const ui::ImagePtr& picture, ui::Rect dst) {
    const ui::Image& image = *picture;
    bool decoding = false;
    SurfacePtr s = surfaceOf(picture, decoding);
    if (decoding) return true;
    if (!s) {
        missingImage(image, dst);
        return false;
    }
    double ppp = pixelsPerPoint(image, s.get());
    if (image.resizable) {
        if (!drawPreparedNineParts(cr_, s, ppp, image, dst, true, asking_))
            drawNineParts(cr_, s.get(), ppp, image.capInsets, dst, tiles(image), true);
        return true;
    }
    if (drawPrepared(cr_, s, ppp, dst, std::nullopt, true, asking_)) return true;
    double pw = cairo_image_surface_get_width(s.get()), ph = cairo_image_surface_get_height(s.get());
    drawPart(cr_, s.get(), ui::Rect(0, 0, pw, ph), dst, true);
    return true;
}

void Painter::missingImage(const ui::Image& image, ui::Rect dst) {
    if (missing_ && !image.name.empty()) missing_->insert(image.name);
    if (!dst.isEmpty()) drawPlaceholder(dst);
}

void Painter::drawPlaceholder(ui::Rect r) {
    if (r.isEmpty()) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr_);
    fillRect(r, palette::kMissingFill);
    line(r.origin, ui::Point{r.maxX(), r.maxY()}, palette::kMissingLine, 1);
    line(ui::Point{r.maxX(), r.minY()}, ui::Point{r.minX(), r.maxY()}, palette::kMissingLine, 1);
    strokeRect(r, palette::kMissingLine, 1);
    cairo_restore(cr_);
}

}  // namespace render::detail

namespace render {

bool drawPicture(cairo_t* cr, const SurfacePtr& picture, ui::Rect dst, bool asking) {
    if (!picture || dst.isEmpty()) return false;
    const double pw = cairo_image_surface_get_width(picture.get()), ph = cairo_image_surface_get_height(picture.get());
    if (pw <= 0 || ph <= 0) return false;
    // In the picture's own pixels, so that a side scaled apart from the other is judged by
    // its own scale.
    cairo_save(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / pw, dst.height() / ph);
    const bool drawn = detail::drawPrepared(cr, picture, 1, ui::Rect(0, 0, pw, ph), std::nullopt, false, asking);
    cairo_restore(cr);
    return drawn;
}

}  // namespace render
