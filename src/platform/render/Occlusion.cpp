#include "platform/render/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/render/ContentPainters.h"
#include "platform/render/Painter.h"
#include "platform/ui/TextField.h"

namespace render::detail {

namespace {

// Cut into more pieces than this by round corners, what the subviews lay over is no cover.
constexpr std::size_t kMostPieces = 8;
// A clip of more rectangles than this costs every drawing under it more than it saves.
constexpr int kMostClipRectangles = 16;

std::shared_ptr<cairo_region_t> makeRegion(cairo_region_t* r) { return {r, cairo_region_destroy}; }

std::vector<OpaqueContent>& opaqueContent() {
    static std::vector<OpaqueContent> covers;
    return covers;
}

bool contentCovers(const ui::View& v) {
    return std::any_of(opaqueContent().begin(), opaqueContent().end(),
                       [&v](const OpaqueContent& covers) { return covers(v); });
}

// The whole pixels a box touches (outward) or fills (inward); a hair's breadth of rounding
// is forgiven either way.
cairo_rectangle_int_t pixelsOf(double x0, double y0, double x1, double y1, bool outward) {
    auto lo = [outward](double v) { return outward ? std::floor(v + 1e-6) : std::ceil(v - 1e-6); };
    auto hi = [outward](double v) { return outward ? std::ceil(v - 1e-6) : std::floor(v + 1e-6); };
    const double l = std::clamp(lo(x0), -1e6, 1e6), t = std::clamp(lo(y0), -1e6, 1e6);
    const double r = std::clamp(hi(x1), -1e6, 1e6), b = std::clamp(hi(y1), -1e6, 1e6);
    return cairo_rectangle_int_t{static_cast<int>(l), static_cast<int>(t), std::max(0, static_cast<int>(r - l)),
                                 std::max(0, static_cast<int>(b - t))};
}

// Whether nothing the view or its subviews draw falls outside its frame: a view that clips
// to its bounds, or a plain view without subviews.
bool confined(const ui::View& v) {
    if (v.clipsToBounds()) return true;
    if (typeid(v) != typeid(ui::View)) return false;
    return std::none_of(v.subviews().begin(), v.subviews().end(),
                        [](const ui::ViewPtr& s) { return s && !s->isHidden() && s->alpha() > 0; });
}

// Whether a background with round corners that partly shows is better painted whole:
// cut to the pixels that show (a ring round a block's label), cairo fills its rounded
// outline through each rectangle of the clip, which costs more than writing the pixels
// that views drawn later cover wholly anyway, as long as a good part of it shows.
bool paintsWhole(const Shown& shown, double x0, double y0, double x1, double y1) {
    if (shown.part != Shown::Part::Some) return false;
    const double whole = (x1 - x0) * (y1 - y0);
    double showing = 0;
    for (int i = 0, n = cairo_region_num_rectangles(shown.pixels.get()); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(shown.pixels.get(), i, &r);
        showing += static_cast<double>(r.width) * r.height;
    }
    return showing * 4 >= whole;
}

}  // namespace

Occlusion::Occlusion(const ui::View& root, double scale, int width, int height,
                     const std::vector<std::vector<ui::Rect>>& overlays, bool asking)
    : scale_(scale), asking_(asking), covered_(makeRegion(cairo_region_create())) {
    const Box canvas{0, 0, static_cast<double>(width), static_cast<double>(height)};
    // Drawn last: walked first, the last of them first.
    backdrops_.resize(overlays.size());
    for (std::size_t i = overlays.size(); i-- > 0;) {
        for (const ui::Rect& r : overlays[i])
            cover(Box{r.x() * scale, r.y() * scale, r.maxX() * scale, r.maxY() * scale}, {canvas});
        backdrops_[i] = shownOf(canvas);
    }
    const ui::Rect f = root.frame();
    walk(root, f.x() * scale, f.y() * scale, canvas, {canvas});
    canvas_ = shownOf(canvas);
}

Occlusion::Box Occlusion::intersect(Box a, Box b) {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool Occlusion::isEmpty(Box b) { return !(b.x1 > b.x0 && b.y1 > b.y0); }

// Walked in the reverse of the drawing order (the last subview first, a view's subviews
// before the view), so `covered_` always holds what is drawn after the point reached.
void Occlusion::walk(const ui::View& v, double x, double y, Box clip, const std::vector<Box>& within) {
    // A turned view is neither told what shows nor counted as cover; nor is its tree.
    if (v.isHidden() || v.alpha() <= 0 || !v.transform().isIdentity()) return;
    const ui::Rect f = v.frame();
    const Box own{x, y, x + f.width() * scale_, y + f.height() * scale_};
    const Box drawn = intersect(own, clip);
    Entry& entry = entries_[&v];
    entry.x = x;
    entry.y = y;
    // One that takes no room is drawn all the same (a picture it misses is still reported).
    if (confined(v) && !isEmpty(own)) {
        // Cut to a part, it is drawn through a clip; one of many pieces is drawn whole.
        entry.verdict.drawn = shownOf(drawn);
        if (entry.verdict.drawn.part == Shown::Part::None) return;
        if (entry.verdict.drawn.part == Shown::Part::Some &&
            cairo_region_num_rectangles(entry.verdict.drawn.pixels.get()) > kMostClipRectangles)
            entry.verdict.drawn = Shown{};
    }
    const ui::Layer& layer = std::as_const(v).layer();
    const double radius = std::min({layer.cornerRadius, f.width() / 2, f.height() / 2}) * scale_;
    // What a view paints at once, opaque: its background, less the round corners.
    std::vector<Box> solid;
    if (radius > 0) {
        solid = {Box{own.x0 + radius, own.y0, own.x1 - radius, own.y1},
                 Box{own.x0, own.y0 + radius, own.x1, own.y1 - radius}};
    } else {
        solid = {own};
    }
    // A text field places its side views itself.
    if (!dynamic_cast<const ui::TextField*>(&v)) {
        // Subviews of a translucent view are laid over what is under it at its alpha: no cover.
        std::vector<Box> inner;
        if (v.alpha() >= 1) {
            for (const Box& w : within) {
                if (!v.clipsToBounds()) {
                    inner.push_back(w);
                    continue;
                }
                for (const Box& s : solid)
                    if (const Box piece = intersect(w, s); !isEmpty(piece)) inner.push_back(piece);
            }
            if (inner.size() > kMostPieces) inner.clear();
        }
        const Box innerClip = v.clipsToBounds() ? drawn : clip;
        const ui::Rect b = v.bounds();
        const double ox = x + -b.x() * scale_, oy = y + -b.y() * scale_;
        const auto& subs = v.subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            if (!*it) continue;
            const ui::Rect sf = (*it)->frame();
            walk(**it, ox + sf.x() * scale_, oy + sf.y() * scale_, innerClip, inner);
        }
    }
    // A painter's opaque content lies over the view's background, under its subviews.
    if (v.alpha() >= 1 && contentCovers(v))
        for (const Box& s : solid) cover(s, within);
    // So does an opaque picture of its own, where it lies, a pixel in from its edges (where
    // a filter or a clip's edge may leave them partly covered).
    if (const auto picture = v.alpha() >= 1 && !isEmpty(drawn) ? opaquePictureOf(v, asking_) : std::nullopt) {
        const ui::Rect b = v.bounds();
        const double px = x + (picture->x() - b.x()) * scale_, py = y + (picture->y() - b.y()) * scale_;
        const Box box{px + 1, py + 1, px + picture->width() * scale_ - 1, py + picture->height() * scale_ - 1};
        for (const Box& s : solid)
            if (const Box piece = intersect(s, box); !isEmpty(piece)) cover(piece, within);
    }
    const auto bg = v.backgroundColor();
    if (!bg || bg->alpha <= 0) return;
    entry.verdict.background = shownOf(drawn);
    if (radius > 0 && paintsWhole(entry.verdict.background, drawn.x0, drawn.y0, drawn.x1, drawn.y1))
        entry.verdict.background = Shown{};
    if (bg->alpha >= 1 && v.alpha() >= 1)
        for (const Box& s : solid) cover(s, within);
}

Shown Occlusion::shownOf(Box area) const {
    if (isEmpty(area)) return Shown{Shown::Part::None, nullptr};
    const cairo_rectangle_int_t r = pixelsOf(area.x0, area.y0, area.x1, area.y1, true);
    switch (cairo_region_contains_rectangle(covered_.get(), &r)) {
    case CAIRO_REGION_OVERLAP_OUT: return Shown{};
    case CAIRO_REGION_OVERLAP_IN: return Shown{Shown::Part::None, nullptr};
    case CAIRO_REGION_OVERLAP_PART: break;
    }
    auto rest = makeRegion(cairo_region_create_rectangle(&r));
    cairo_region_subtract(rest.get(), covered_.get());
    return Shown{Shown::Part::Some, std::move(rest)};
}

void Occlusion::cover(Box box, const std::vector<Box>& within) {
    for (const Box& w : within) {
        const Box piece = intersect(box, w);
        if (isEmpty(piece)) continue;
        const cairo_rectangle_int_t r = pixelsOf(piece.x0, piece.y0, piece.x1, piece.y1, false);
        if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(covered_.get(), &r);
    }
}

const Verdict* Occlusion::verdict(const ui::View& view, cairo_t* cr) {
    const auto it = entries_.find(&view);
    if (it == entries_.end() || it->second.given) return nullptr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double x = 0, y = 0;
    cairo_user_to_device(cr, &x, &y);
    constexpr double kSlack = 1e-6;
    if (m.xy != 0 || m.yx != 0 || std::abs(m.xx - scale_) > kSlack || std::abs(m.yy - scale_) > kSlack ||
        std::abs(x - it->second.x) > kSlack || std::abs(y - it->second.y) > kSlack)
        return nullptr;
    it->second.given = true;
    return &it->second.verdict;
}

void Occlusion::clipTo(cairo_t* cr, cairo_region_t* pixels) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    for (int i = 0, n = cairo_region_num_rectangles(pixels); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(pixels, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_set_matrix(cr, &m);
    cairo_clip(cr);
}

}  // namespace render::detail

namespace render {

void addOpaqueContent(OpaqueContent covers) { detail::opaqueContent().push_back(std::move(covers)); }

}  // namespace render
