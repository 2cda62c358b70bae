#include "platform/ui/ScrollView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace ui {

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size s) { contentSize_ = s; }

void ScrollView::setContentInset(EdgeInsets in) { contentInset_ = in; }

void ScrollView::applyOffset(Point p) {
    if (p == contentOffset()) return;
    auto keep = Weak<ScrollView>(this).lock();
    Rect b = bounds();
    b.origin = p;
    View::setBounds(b);
    contentOffsetChanged();
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffsetAnimated(Point p, bool animated) {
    bool changed = p != contentOffset();
    applyOffset(p);
    if (animated && changed) {
        Weak<ScrollView> self(this);
        fnd::RunLoop::current().perform([self] {
            if (auto s = self.lock())
                if (auto d = s->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*s);
        });
    }
}

Point ScrollView::minimumContentOffset() const { return Point{-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point mn = minimumContentOffset();
    Rect b = bounds();
    return Point{std::max(mn.x, contentSize_.width + contentInset_.right - b.width()),
                 std::max(mn.y, contentSize_.height + contentInset_.bottom - b.height())};
}

Point ScrollView::clamp(Point p) const {
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    return Point{std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

void ScrollView::scrollRectToVisible(Rect r, bool animated) {
    Rect b = bounds();
    Point p = b.origin;
    if (r.maxX() > b.maxX()) p.x = r.maxX() - b.width();
    if (r.minX() < p.x) p.x = r.minX();
    if (r.maxY() > b.maxY()) p.y = r.maxY() - b.height();
    if (r.minY() < p.y) p.y = r.minY();
    setContentOffsetAnimated(clamp(p), animated);
}

Point ScrollView::nearestPageOffset(Point offset) const {
    Rect b = bounds();
    Point p = offset;
    if (b.width() > 0) p.x = std::round(offset.x / b.width()) * b.width();
    if (b.height() > 0) p.y = std::round(offset.y / b.height()) * b.height();
    return clamp(p);
}

void ScrollView::beginDragging() {
    if (!scrollEnabled_ || dragging_) return;
    auto keep = Weak<ScrollView>(this).lock();
    tracking_ = dragging_ = true;
    decelerating_ = false;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point offset) {
    if (!dragging_) return;
    applyOffset(bounces_ ? offset : clamp(offset));
}

void ScrollView::endDragging(bool decelerate, std::optional<Point> restOffset) {
    if (!dragging_) return;
    auto keep = Weak<ScrollView>(this).lock();
    tracking_ = false;
    Point now = contentOffset();
    Point rest = restOffset ? *restOffset : paging_ ? nearestPageOffset(now) : clamp(now);
    bool willDecelerate = decelerate || rest != now;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, willDecelerate);
    dragging_ = false;
    if (!willDecelerate) return;
    // The delegate may have changed the insets (a refresh header keeps itself open).
    if (!restOffset) rest = paging_ ? nearestPageOffset(contentOffset()) : clamp(contentOffset());
    decelerating_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
    applyOffset(rest);
    decelerating_ = false;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
}

}  // namespace ui
