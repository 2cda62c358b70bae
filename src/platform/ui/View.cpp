/*
 * Keeps the tree of views: parents own their subviews through subviews_, listed back to front, and
 * children point back weakly. Changes to the tree go through attach and removeFromSuperview, which
 * send the window and superview callbacks around the actual move. A size change runs autoresizing
 * at once and marks the view for layout, which a run loop pass does later, parents before
 * children. Point conversion, hit testing and window lookup all walk the superview links. The
 * focus, the layout queue and the animation log are globals shared by all views.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The one view with the focus. It is weak, so having the focus does not keep a view alive.
Weak<View> g_firstResponder;
std::vector<AnimationRecord> g_animationLog;
bool g_animationsEnabled = true;
// True from the posting of a layout pass until it starts, so that many marked views share one
// pass.
bool g_layoutScheduled = false;
std::vector<Weak<View>> g_layoutQueue;

}  // namespace

View::View() { FND_CHECK_MAIN_THREAD("ui::View"); }

View::View(Rect frame) : frame_(frame) { FND_CHECK_MAIN_THREAD("ui::View"); }

View::~View() { FND_CHECK_MAIN_THREAD("ui::View"); }

void View::setFrame(Rect frame) {
    FND_CHECK_MAIN_THREAD("ui::View");
    // The old size must be saved before frame_ is overwritten: boundsSizeChanged gets the new size
    // from frame_ and the old one only from its argument. A plain move skips autoresizing and
    // layout.
    Size old = frame_.size;
    if (frame_ == frame) return;
    frame_ = frame;
    display::mark();
    if (old != frame.size) {
        boundsSizeChanged(old);
        setNeedsLayout();
    }
}

// Bounds have no size of their own: the size is the frame's, and only the origin (a scroll offset,
// say) is stored apart. Changing the origin alone moves the content without a layout.
void View::setBounds(Rect bounds) {
    FND_CHECK_MAIN_THREAD("ui::View");
    Size old = frame_.size;
    if (boundsOrigin_ == bounds.origin && old == bounds.size) return;
    boundsOrigin_ = bounds.origin;
    display::mark();
    if (old != bounds.size) {
        // The centre stays where it is, as on the phone.
        Point c = center();
        // A frame at (10, 10) sized 100 × 40 has its centre at (60, 30); bounds of 60 × 40 make it
        // (30, 10) sized 60 × 40. The centre has to be read before this assignment, as it depends
        // on frame_.
        frame_ = Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height());
        boundsSizeChanged(old);
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    display::change(frame_.origin, Point{c.x - frame_.width() / 2, c.y - frame_.height() / 2});
}

// Called once frame_ has the new size. Each subview with a mask takes up the change on both axes
// independently; its setFrame then does the same for its own subviews, so a resize runs down the
// tree at once.
void View::boundsSizeChanged(Size old) {
    if (!autoresizesSubviews_) return;
    double dw = frame_.width() - old.width, dh = frame_.height() - old.height;
    for (const auto& s : subviews_) {
        unsigned m = s->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = s->frame_;
        // Example: in a parent 100 wide, a subview has left 20, width 60 and right 20, with left
        // and width flexible. When the parent grows to 200, delta is 100 and total 80, so left
        // gains 25 and width 75: the subview ends at x 45, 135 wide, its right margin still 20.
        // The flexible right part is counted in total but not returned, since it follows from the
        // other two.
        auto share = [](double delta, bool a, bool b, bool c, double va, double vb, double vc, double& oa, double& ob) {
            // Split delta among the flexible parts in proportion to their sizes (equal when
            // all are zero); oa / ob get the parts of the first margin and the size.
            double total = (a ? va : 0) + (b ? vb : 0) + (c ? vc : 0);
            int n = int(a) + int(b) + int(c);
            if (n == 0) {
                oa = ob = 0;
                return;
            }
            if (total <= 0) {
                oa = a ? delta / n : 0;
                ob = b ? delta / n : 0;
            } else {
                oa = a ? delta * va / total : 0;
                ob = b ? delta * vb / total : 0;
            }
        };
        // Margins are measured against the old size, as the subview's frame still belongs to it.
        // One that overhangs its parent has a negative margin here.
        double left = f.x(), right = old.width - f.maxX();
        double top = f.y(), bottom = old.height - f.maxY();
        double dl, dwid, dt, dhei;
        share(dw, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
              m & AutoresizingFlexibleRightMargin, left, f.width(), right, dl, dwid);
        share(dh, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
              m & AutoresizingFlexibleBottomMargin, top, f.height(), bottom, dt, dhei);
        s->setFrame(Rect(f.x() + dl, f.y() + dt, f.width() + dwid, f.height() + dhei));
    }
}

// Climbs to the root and returns it if it is a Window, else null; a Window at the root is its own
// window. `hold` owns the ancestor being looked at, because the links upward are weak.
std::shared_ptr<Window> View::window() const {
    const View* v = this;
    std::shared_ptr<View> hold;
    while (true) {
        auto up = v->superview();
        if (!up) break;
        hold = up;
        v = hold.get();
    }
    auto* w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    if (hold) return std::dynamic_pointer_cast<Window>(hold);
    // Reached when this view is itself the root: the climb gave no shared pointer, so one is made
    // from the weak handle.
    Weak<Window> self(const_cast<Window*>(w));
    return self.lock();
}

// A view counts as its own descendant; null gives false. attach relies on this to refuse cycles,
// removeFromSuperview and endEditing to find a focus within a subtree.
bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    const View* v = this;
    std::shared_ptr<View> hold;
    while (v) {
        if (v == view) return true;
        hold = v->superview();
        v = hold.get();
    }
    return false;
}

// Runs twice per move, with `before` true while the old tree still stands and false once the links
// have changed. It goes through the subtree from the top, so a view hears of it before its
// subviews.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before) {
    if (before) willMoveToWindow(newWindow);
    else didMoveToWindow();
    if (auto vc = controller_.lock(); vc && !vc->parentViewController()) {
        // A controller outside any container appears and disappears with its view.
        if (before) vc->viewEnteredWindowBegin(newWindow != nullptr, oldWindow != nullptr);
        else vc->viewEnteredWindowEnd();
    }
    // A copy, since the callbacks may add or remove subviews during the loop.
    auto subs = subviews_;
    for (const auto& s : subs) s->notifyWindowChange(oldWindow, newWindow, before);
}

// The single way in for a subview. Null, the view itself and one of its own ancestors are ignored,
// so the tree never gets a cycle.
void View::attach(const ViewPtr& view, std::size_t index) {
    FND_CHECK_MAIN_THREAD("ui::View");
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // Keeps the view alive while the callbacks run and its old parent lets go of it.
    ViewPtr keep = view;
    std::shared_ptr<Window> oldWindow = view->window();
    if (auto old = view->superview(); old.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t pos = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index was counted with the view still in the list. Moving A in [A, B, C] to index 2
        // erases it, lowers the index to 1 and gives [B, A, C]: still just before C. A reorder
        // sends no callbacks.
        if (index > pos) --index;
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        display::mark();
        return;
    }
    std::shared_ptr<Window> newWindow = window();
    if (!newWindow) {
        if (auto* w = dynamic_cast<Window*>(this)) newWindow = Weak<Window>(w).lock();
    }
    bool windowChanges = oldWindow != newWindow;
    if (auto old = view->superview()) old->willRemoveSubview(view.get());
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), true);
    // The parent is asked for again, as the callbacks above may have changed it.
    if (auto old = view->superview()) {
        auto& sv = old->subviews_;
        sv.erase(std::remove(sv.begin(), sv.end(), view), sv.end());
    }
    // The index is clamped here, after the callbacks, so one past the end appends.
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->superview_.reset(this);
    display::mark();
    if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), false);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    view->setNeedsLayout();
}

void View::addSubview(const ViewPtr& view) { attach(view, subviews_.size()); }

void View::insertSubviewAtIndex(const ViewPtr& view, std::size_t index) { attach(view, index); }

// Below means earlier in subviews_, so the view takes the sibling's index. If the sibling is not a
// subview here, the view goes on top.
void View::insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    attach(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    attach(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    display::mark();
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    display::mark();
}

void View::removeFromSuperview() {
    FND_CHECK_MAIN_THREAD("ui::View");
    auto parent = superview();
    if (!parent) return;
    // The parent's pointer may be the last owner; this copy keeps the view alive until the method
    // returns.
    std::shared_ptr<View> keep;
    for (const auto& s : parent->subviews_)
        if (s.get() == this) keep = s;
    if (!keep) return;
    std::shared_ptr<Window> oldWindow = window();
    // A first responder leaving the tree stops being one.
    if (auto fr = g_firstResponder.lock(); fr && fr->isDescendantOfView(this)) fr->resignFirstResponder();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, true);
    auto& sv = parent->subviews_;
    sv.erase(std::remove(sv.begin(), sv.end(), keep), sv.end());
    superview_.reset();
    display::mark();
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, false);
    didMoveToSuperview();
}

// Depth first, this view before its subviews and those from back to front; the first match wins
// when a tag is used twice.
ViewPtr View::viewWithTag(long tag) {
    if (tag_ == tag) return Weak<View>(this).lock();
    for (const auto& s : subviews_)
        if (auto v = s->viewWithTag(tag)) return v;
    return nullptr;
}

bool View::isLayoutPending() { return !g_layoutQueue.empty(); }

// Queues the view and posts a pass unless one is waiting. Entries are weak, so a view destroyed
// before the pass is skipped.
void View::scheduleLayout() {
    g_layoutQueue.emplace_back(this);
    display::mark();
    if (g_layoutScheduled || !fnd::RunLoop::isMainThread()) return;
    g_layoutScheduled = true;
    fnd::RunLoop::main().perform([] {
        // The flag is cleared and the queue taken before any layout runs, so a view marked during
        // this pass gets a new pass instead of changing the list being walked.
        g_layoutScheduled = false;
        auto queue = std::move(g_layoutQueue);
        g_layoutQueue.clear();
        for (const auto& w : queue)
            if (auto v = w.lock()) v->layoutIfNeeded();
    });
}

void View::setNeedsLayout() {
    FND_CHECK_MAIN_THREAD("ui::View");
    // Marking twice queues once, until layoutIfNeeded clears the flag.
    if (needsLayout_) return;
    needsLayout_ = true;
    scheduleLayout();
}

void View::layoutIfNeeded() {
    FND_CHECK_MAIN_THREAD("ui::View");
    auto keep = Weak<View>(this).lock();
    if (needsLayout_) {
        // Cleared first, so that a setNeedsLayout from within layoutSubviews counts as a new
        // request.
        needsLayout_ = false;
        auto vc = controller_.lock();
        if (vc) vc->viewWillLayoutSubviews();
        layoutSubviews();
        if (vc) vc->viewDidLayoutSubviews();
    }
    // Taken after layoutSubviews, so subviews it added are included and have the sizes it gave
    // them. The descent happens even when this view needed no layout.
    auto subs = subviews_;
    for (const auto& s : subs) s->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(frame_.size);
    setFrame(Rect(frame_.origin, s));
}

// A null `to` gives the root's own coordinates; the root's frame is not applied. The climb stops
// early if `to` is an ancestor, otherwise the way down is left to convertPointFromView.
Point View::convertPointToView(Point p, const View* to) const {
    // Up to the root, then down into `to`.
    const View* v = this;
    std::shared_ptr<View> hold;
    while (v) {
        if (v == to) return p;
        auto up = v->superview();
        if (!up) break;
        // From this view's bounds to its parent's: with bounds origin (0, 100) and frame origin
        // (10, 20), the point (5, 110) becomes (15, 30).
        p = Point{p.x - v->boundsOrigin_.x + v->frame_.x(), p.y - v->boundsOrigin_.y + v->frame_.y()};
        hold = up;
        v = hold.get();
    }
    if (!to) return p;
    return to->convertPointFromView(p, nullptr);
}

// The reverse of convertPointToView; a null `from` means p is already in the root's coordinates.
Point View::convertPointFromView(Point p, const View* from) const {
    if (from && from != this) p = from->convertPointToView(p, nullptr);
    else if (from == this) return p;
    // p is in root coordinates: walk down from the root to this view.
    std::vector<const View*> chain;
    const View* v = this;
    // Owns the ancestors whose raw pointers are in `chain` until the walk down is done.
    std::vector<std::shared_ptr<View>> hold;
    while (v) {
        auto up = v->superview();
        if (!up) break;
        chain.push_back(v);
        hold.push_back(up);
        v = up.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = Point{p.x - (*it)->frame_.x() + (*it)->boundsOrigin_.x, p.y - (*it)->frame_.y() + (*it)->boundsOrigin_.y};
    return p;
}

// Only the origin is converted: views are offset from each other, never scaled, so the size stays.
Rect View::convertRectToView(Rect r, const View* to) const { return Rect(convertPointToView(r.origin, to), r.size); }

Rect View::convertRectFromView(Rect r, const View* from) const {
    return Rect(convertPointFromView(r.origin, from), r.size);
}

// p is in this view's bounds coordinates. A view that fails the test takes its whole subtree out,
// so a subview cannot be hit where it sticks out of its parent. Subviews are tried front to back,
// and the view itself answers if none does.
ViewPtr View::hitTest(Point p) {
    FND_CHECK_MAIN_THREAD("ui::View");
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& s = *it;
        Point sp{p.x - s->frame_.x() + s->boundsOrigin_.x, p.y - s->frame_.y() + s->boundsOrigin_.y};
        if (auto hit = s->hitTest(sp)) return hit;
    }
    return Weak<View>(this).lock();
}

// Applies hitTest's conditions, apart from the position, to the view and its ancestors. Being in a
// window is not required.
bool View::isEffectivelyInteractive() const {
    const View* v = this;
    std::shared_ptr<View> hold;
    while (v) {
        if (v->hidden_ || !v->userInteractionEnabled_ || v->alpha_ < 0.01) return false;
        hold = v->superview();
        v = hold.get();
    }
    return true;
}

bool View::isEffectivelyVisible() const {
    const View* v = this;
    std::shared_ptr<View> hold;
    while (v) {
        if (v->hidden_ || v->alpha_ < 0.01) return false;
        hold = v->superview();
        v = hold.get();
    }
    return true;
}

// A recognizer belongs to one view at a time: it is taken from its former view first, and adding
// it twice lists it once.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(g);
    if (std::find(gestures_.begin(), gestures_.end(), g) == gestures_.end()) gestures_.push_back(g);
    g->view_.reset(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    g->view_.reset();
}

// The current holder must give up the focus before it passes on; if it refuses, nothing changes. A
// view that already has it gets true.
bool View::becomeFirstResponder() {
    FND_CHECK_MAIN_THREAD("ui::View");
    if (!canBecomeFirstResponder()) return false;
    auto current = g_firstResponder.lock();
    if (current.get() == this) return true;
    if (current && !current->resignFirstResponder()) return false;
    g_firstResponder.reset(this);
    display::mark();  // the focus shows (a caret, an editing field's look)
    return true;
}

// Does nothing to another view's focus and still returns true; an override may refuse by returning
// false, which becomeFirstResponder and endEditing heed.
bool View::resignFirstResponder() {
    FND_CHECK_MAIN_THREAD("ui::View");
    if (g_firstResponder.address() == this) {
        g_firstResponder.reset();
        display::mark();
    }
    return true;
}

bool View::isFirstResponder() const { return g_firstResponder.address() == this && !g_firstResponder.expired(); }

std::shared_ptr<View> View::currentFirstResponder() { return g_firstResponder.lock(); }

// Returns true when no view in this subtree has the focus. With `force`, a refusal is overruled by
// clearing the focus directly, without asking the view again.
bool View::endEditing(bool force) {
    auto fr = g_firstResponder.lock();
    if (!fr || !fr->isDescendantOfView(this)) return true;
    bool ok = fr->resignFirstResponder();
    if (!ok && force) {
        g_firstResponder.reset();
        display::mark();
        ok = true;
    }
    return ok;
}

void View::setViewController(ViewController* vc) { controller_.reset(vc); }

void View::animateWithDuration(double duration, const AnimationBlock& animations, AnimationCompletion completion) {
    animateWithDurationDelayOptions(duration, 0, 0, animations, std::move(completion));
}

// Nothing is interpolated: the changes apply at once, and the timing is only logged. The record
// goes in before the block runs, so a nested animation is logged after its outer one. The
// completion is posted to the current run loop, so it runs after this call returns, with true.
void View::animateWithDurationDelayOptions(double duration, double delay, unsigned options,
                                           const AnimationBlock& animations, AnimationCompletion completion) {
    g_animationLog.push_back(AnimationRecord{duration, delay, options});
    if (animations) animations();
    if (completion) fnd::RunLoop::current().perform([c = std::move(completion)] { c(true); });
}

void View::transitionWithView(const ViewPtr&, double duration, unsigned options, const AnimationBlock& animations,
                              AnimationCompletion completion) {
    animateWithDurationDelayOptions(duration, 0, options, animations, std::move(completion));
}

const std::vector<AnimationRecord>& View::animationLog() { return g_animationLog; }
void View::clearAnimationLog() { g_animationLog.clear(); }
bool View::areAnimationsEnabled() { return g_animationsEnabled; }
void View::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

}  // namespace ui
