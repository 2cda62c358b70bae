#pragma once
// What a frame's later drawing hides. Views are drawn back to front, so whatever lies under
// an opaque colour laid later (a screen left under the one shown, a list's background under
// its rows, a row's under the blocks placed over it) was written for nothing: on a 4K canvas
// each full-screen fill is ten megabytes. Before the tree is drawn it is walked front to
// back, gathering the device pixels that opaque backgrounds cover; each view is then told
// whether anything it draws shows, and which part of its background does.
#include <cairo.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/View.h"

namespace render::detail {

// Whole device pixels of a background, or of the canvas, left to paint.
struct Shown {
    enum class Part { All, None, Some } part = Part::All;
    std::shared_ptr<cairo_region_t> pixels;  // Some: the pixels to paint
};

struct Verdict {
    // What shows of all the view and its subviews draw, for a view that draws nothing
    // outside its frame (All for any other).
    Shown drawn;
    Shown background;
};

class Occlusion {
public:
    // The tree as TreePainter::drawView draws it from `root`'s frame, on a canvas of
    // width x height pixels at `scale` pixels a point; over it, the overlays (alerts,
    // sheets) in the order drawn, each a dimmed backdrop over the canvas and then boxes
    // whose given rectangles (points) are opaque.
    // For the pass that is only `asking` for a frame's pictures, no picture file is decoded
    // for the walk (one not decoded yet covers nothing).
    Occlusion(const ui::View& root, double scale, int width, int height,
              const std::vector<std::vector<ui::Rect>>& overlays = {}, bool asking = false);

    // What shows of the view drawn now, with its frame's origin at the context's device
    // origin; none when the walk placed it elsewhere (a holder draws it where it wants) or
    // did not see it, or its verdict was given already this frame (drawn twice, the second
    // time later than the walk placed it).
    const Verdict* verdict(const ui::View& view, cairo_t* cr);
    // What shows of the canvas's white under the whole tree.
    const Shown& canvas() const { return canvas_; }
    // What shows of the i-th overlay's dimmed backdrop (its own boxes and those of the
    // overlays after it lie over it).
    Shown overlayBackdrop(std::size_t i) const { return i < backdrops_.size() ? backdrops_[i] : Shown{}; }

    // Runs `paint` (in user space) cut to the pixels of `shown`; nothing for None.
    template <typename Paint>
    static void paintShown(cairo_t* cr, const Shown& shown, Paint paint) {
        if (shown.part == Shown::Part::None) return;
        if (shown.part == Shown::Part::All) return paint();
        cairo_save(cr);
        clipTo(cr, shown.pixels.get());
        paint();
        cairo_restore(cr);
    }
    // Cuts the context's clip to the pixels of `shown` (Some).
    static void clipTo(cairo_t* cr, const Shown& shown) {
        if (shown.part == Shown::Part::Some) clipTo(cr, shown.pixels.get());
    }

private:
    struct Box {
        double x0, y0, x1, y1;  // device pixels
    };
    struct Entry {
        double x = 0, y = 0;  // where the walk put the view's origin, in device pixels
        bool given = false;
        Verdict verdict;
    };
    void walk(const ui::View& v, double x, double y, Box clip, const std::vector<Box>& opaqueWithin);
    static Box intersect(Box a, Box b);
    static bool isEmpty(Box b);
    Shown shownOf(Box area) const;
    void cover(Box box, const std::vector<Box>& within);
    static void clipTo(cairo_t* cr, cairo_region_t* pixels);

    double scale_;
    bool asking_;
    std::shared_ptr<cairo_region_t> covered_;  // what the views drawn after this point cover
    std::unordered_map<const ui::View*, Entry> entries_;
    Shown canvas_;
    std::vector<Shown> backdrops_;
};

}  // namespace render::detail
