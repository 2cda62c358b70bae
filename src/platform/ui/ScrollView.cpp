/*
 * Scrolls by moving the origin of the view's bounds; applyOffset makes each change, then tells the
 * subclass hook and the delegate. A drag can end in two ways: endDragging jumps to the resting
 * place within the call, while endDraggingWithVelocity starts a timer whose ticks run step until
 * finishDecelerating. The timed movement lives in deceleration_, and its pointer also serves as
 * its identity: a step that finds it changed after a callback must leave the movement alone.
 * Delegates may release the view, so methods that go on after a callback hold a strong reference
 * to it.
 */
#include "platform/ui/ScrollView.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

constexpr double kDecelerationRate = 0.998;  // per millisecond, the phone's normal rate
constexpr double kOutsideRate = 0.97;        // past an edge the content stops much sooner
constexpr double kRestSpeed = 5;             // points per second: the content has stopped
constexpr double kFlickSpeed = 30;           // slower than this a lifted finger just lets go
constexpr double kPageFlickSpeed = 200;      // a flick this fast turns to the next page
constexpr double kSettleTime = 0.35;         // back inside the edges, or onto a page
constexpr double kTick = 1.0 / 60;
constexpr double kRubberBand = 0.55;

// Where the content is after `ms` milliseconds at `speed` points a second slowing by `rate`
// per millisecond, and its speed then.
void slowDown(double& position, double& speed, double ms, double rate) {
    // This is the exact integral of the decaying speed, so the path doesn't depend on how evenly
    // the timer ticks. At 1000 points a second and rate 0.998 the content travels about 500 points
    // in all; at 0.97, about 33.
    const double decay = std::pow(rate, ms);
    position += speed / 1000 * (decay - 1) / std::log(rate);
    speed *= decay;
}

double rubberBand(double beyond, double dimension) {
    if (dimension <= 0) return 0;
    // The result grows ever more slowly and stays below the dimension: 100 points beyond the edge
    // of a 568-point view show as about 50.
    return (1 - 1 / (beyond * kRubberBand / dimension + 1)) * dimension;
}

}  // namespace

// One timed movement, in up to two phases: free slowing, which uses velocity, then settling, which
// eases between from and to since started. A paging view settles from the outset.
struct ScrollView::Deceleration {
    Point velocity;
    bool settling = false;
    Point from, to;
    fnd::MonoTime started{}, last{};
    fnd::TimerToken timer;
    display::Motion motion;
};

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size s) { contentSize_ = s; }

void ScrollView::setContentInset(EdgeInsets in) { contentInset_ = in; }

void ScrollView::applyOffset(Point p) {
    // An unchanged offset returns before the hook and the delegate, so they hear of real changes
    // only.
    if (p == contentOffset()) return;
    auto keep = Weak<ScrollView>(this).lock();
    Rect b = bounds();
    b.origin = p;
    View::setBounds(b);
    contentOffsetChanged();
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffsetAnimated(Point p, bool animated) {
    // Dropping the movement first also tells a step that is under way, through its pointer check,
    // that its movement is over.
    stopDecelerating();
    bool changed = p != contentOffset();
    applyOffset(p);
    if (animated && changed) {
        // The callback runs on a later turn, so it holds the view weakly and does nothing if the
        // view has gone.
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
    // Content smaller than the view would give a maximum below the minimum; raising it to the
    // minimum pins such content in place and keeps the bounds valid for std::clamp. With height
    // 1000, bottom inset 49 and a 568-point view the maximum y is 481.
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
    // The far edge is handled first and the near edge second, so a rectangle larger than the view
    // shows its start. In a 568-point view at y 0, a rectangle from 600 to 700 gives y 132; one
    // from 600 to 1400 gives 832, then 600.
    if (r.maxX() > b.maxX()) p.x = r.maxX() - b.width();
    if (r.minX() < p.x) p.x = r.minX();
    if (r.maxY() > b.maxY()) p.y = r.maxY() - b.height();
    if (r.minY() < p.y) p.y = r.minY();
    setContentOffsetAnimated(clamp(p), animated);
}

Point ScrollView::nearestPageOffset(Point offset) const {
    Rect b = bounds();
    Point p = offset;
    // At a width of 320, offset 500 is 1.56 pages and goes to 640. An axis without size keeps its
    // offset, which avoids dividing by zero.
    if (b.width() > 0) p.x = std::round(offset.x / b.width()) * b.width();
    if (b.height() > 0) p.y = std::round(offset.y / b.height()) * b.height();
    return clamp(p);
}

void ScrollView::beginDragging() {
    if (!scrollEnabled_ || dragging_) return;
    auto keep = Weak<ScrollView>(this).lock();
    // The delegate gets no end-of-deceleration call for a movement cut short by a new drag.
    stopDecelerating();
    tracking_ = dragging_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point offset) {
    if (!dragging_) return;
    // With bouncing on, the offset is taken as given, even past the edges.
    applyOffset(bounces_ ? offset : clamp(offset));
}

void ScrollView::endDragging(bool decelerate, std::optional<Point> restOffset) {
    if (!dragging_) return;
    auto keep = Weak<ScrollView>(this).lock();
    tracking_ = false;
    Point now = contentOffset();
    Point rest = restOffset ? *restOffset : paging_ ? nearestPageOffset(now) : restingOffset(now);
    // Content that isn't at its resting place has to move even when the caller asked for no
    // deceleration.
    bool willDecelerate = decelerate || rest != now;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, willDecelerate);
    // Cleared after the callback, so the delegate still sees isDragging() true there while
    // isTracking() is already false.
    dragging_ = false;
    if (!willDecelerate) return;
    // The delegate may have changed the insets (a refresh header keeps itself open).
    if (!restOffset) rest = paging_ ? nearestPageOffset(contentOffset()) : restingOffset(contentOffset());
    decelerating_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
    // The whole deceleration is this one change, made between the two delegate callbacks and
    // without the timer.
    applyOffset(rest);
    decelerating_ = false;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
}

Point ScrollView::rubberBandedOffset(Point p) const {
    const Point mn = minimumContentOffset(), mx = maximumContentOffset();
    if (!bounces_) return clamp(p);
    const Rect b = bounds();
    auto axis = [](double v, double lo, double hi, double dimension) {
        if (v < lo) return lo - rubberBand(lo - v, dimension);
        if (v > hi) return hi + rubberBand(v - hi, dimension);
        return v;
    };
    return Point{axis(p.x, mn.x, mx.x, b.width()), axis(p.y, mn.y, mx.y, b.height())};
}

void ScrollView::endDraggingWithVelocity(Point velocity) {
    if (!dragging_) return;
    auto keep = Weak<ScrollView>(this).lock();
    tracking_ = false;
    const Point now = contentOffset();
    const double speed = std::hypot(velocity.x, velocity.y);
    // Outside its edges, or (a text view) between two lines.
    const bool outside = (paging_ ? clamp(now) : restingOffset(now)) != now;
    // A paging view moves when it is off a page or flicked fast enough; other content moves when
    // it is out of place or above the lower flick speed. Speed here combines both axes.
    const bool willDecelerate = outside || (paging_ ? nearestPageOffset(now) != now || speed >= kPageFlickSpeed
                                                    : speed >= kFlickSpeed);
    if (auto d = delegate_.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, willDecelerate);
    dragging_ = false;
    if (!willDecelerate) return;
    decelerating_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
    if (!decelerating_) return;  // the delegate stopped it
    decelerate(velocity);
}

void ScrollView::startMoving() {
    deceleration_ = std::make_shared<Deceleration>();
    // Starting from the present keeps the first step's elapsed time down to the time since this
    // call.
    deceleration_->last = fnd::Clock::current().monotonic();
    Weak<ScrollView> self(this);
    deceleration_->timer = fnd::RunLoop::main().addTimer(kTick, true, [self] {
        if (auto s = self.lock()) s->step();
    });
}

void ScrollView::decelerate(Point velocity) {
    startMoving();
    if (paging_) {
        // The flick's direction picks the page next to the one the content is on.
        const Rect b = bounds();
        const Point now = contentOffset();
        auto page = [](double offset, double size, double v) {
            if (size <= 0) return offset;
            const double at = offset / size;
            // With 320-point pages and offset 400 (1.25 pages), a velocity of 300 goes to 640,
            // while -300 goes to 320, as does a slower lift. Each axis is judged by its own
            // velocity.
            return size * (v >= kPageFlickSpeed    ? std::ceil(at)
                           : v <= -kPageFlickSpeed ? std::floor(at)
                                                   : std::round(at));
        };
        settle(clamp(Point{page(now.x, b.width(), velocity.x), page(now.y, b.height(), velocity.y)}));
    } else {
        deceleration_->velocity = velocity;
    }
}

// Needs a movement already made by startMoving. It can also take over one that was slowing freely,
// and the same timer then carries on.
void ScrollView::settle(Point target) {
    auto& d = *deceleration_;
    d.settling = true;
    d.from = contentOffset();
    d.to = target;
    d.started = fnd::Clock::current().monotonic();
}

void ScrollView::step() {
    if (!deceleration_) return;
    auto keep = Weak<ScrollView>(this).lock();
    // A callback may drop or replace deceleration_ while this step runs. The extra reference keeps
    // d valid and gives the later checks something to compare with.
    const auto hold = deceleration_;
    auto& d = *hold;
    const fnd::MonoTime now = fnd::Clock::current().monotonic();
    const double ms = std::chrono::duration<double, std::milli>(now - d.last).count();
    d.last = now;
    if (d.settling) {
        const double t = std::chrono::duration<double>(now - d.started).count() / kSettleTime;
        if (t >= 1) {
            // Lands exactly on the target, whatever time the last tick came at.
            applyOffset(d.to);
            if (deceleration_ == hold) finishDecelerating();
            return;
        }
        // Fast at first and gentle at the end: halfway through the time, 87.5% of the distance is
        // covered.
        const double eased = 1 - std::pow(1 - t, 3);
        applyOffset(Point{d.from.x + (d.to.x - d.from.x) * eased, d.from.y + (d.to.y - d.from.y) * eased});
        return;
    }
    const Point mn = minimumContentOffset(), mx = maximumContentOffset();
    Point p = contentOffset();
    auto axis = [&](double& position, double& speed, double lo, double hi) {
        // Judged before the move, so a step that crosses an edge still uses the normal rate and
        // the stronger slowing begins with the next one.
        const bool past = position < lo || position > hi;
        slowDown(position, speed, ms, past ? kOutsideRate : kDecelerationRate);
        if (!bounces_ && (position < lo || position > hi)) {
            position = std::clamp(position, lo, hi);
            speed = 0;
        }
        // Exponential slowing never reaches zero by itself; this cut-off lets the movement end.
        if (std::fabs(speed) < kRestSpeed) speed = 0;
    };
    axis(p.x, d.velocity.x, mn.x, mx.x);
    axis(p.y, d.velocity.y, mn.y, mx.y);
    applyOffset(p);
    if (deceleration_ != hold) return;  // the delegate stopped it or scrolled
    if (d.velocity.x != 0 || d.velocity.y != 0) return;
    // Both axes have stopped. Content left past an edge, or where a subclass won't let it rest,
    // starts the settling phase; otherwise the movement is over.
    const Point rest = restingOffset(contentOffset());
    if (rest != contentOffset()) settle(rest);
    else finishDecelerating();
}

void ScrollView::finishDecelerating() {
    auto keep = Weak<ScrollView>(this).lock();
    // State is cleared before the delegate hears, so it sees the content at rest and may start
    // another scroll.
    deceleration_.reset();
    decelerating_ = false;
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::stopDecelerating() {
    if (!deceleration_) return;
    deceleration_.reset();
    decelerating_ = false;
}

void ScrollView::liftAfterStop() {
    if (dragging_ || deceleration_) return;
    auto keep = Weak<ScrollView>(this).lock();
    const Point now = contentOffset();
    const Point rest = paging_ ? nearestPageOffset(now) : restingOffset(now);
    // Set even when nothing has to move, because finishDecelerating then reports the rest at once.
    // The delegate gets no will-begin call on this path.
    decelerating_ = true;
    if (rest == now) {
        finishDecelerating();
        return;
    }
    startMoving();
    settle(rest);
}

}  // namespace ui
