/*
 * State machines fed one touch at a time: touchBegan goes back to Possible, and later touches move
 * on through setState, which asks the delegate and fires the actions. The began, moved and ended
 * overrides call the base method first, so that location_ is current when an action reads it. Tap
 * and swipe jump from Possible to Ended; a long press begins from a run loop timer and then
 * reports movement as Changed.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void GestureRecognizer::addTarget(Object* target, Action action) {
    // The flag tells an action added without a target, which still runs, from one whose target has
    // died, which is skipped; the weak reference is empty in both cases.
    actions_.push_back(Entry{target != nullptr, Weak<Object>(target), std::move(action)});
}

void GestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    // A gesture under way sends Cancelled, one still Possible fails silently; the call is virtual,
    // so a long press stops its timer too.
    if (!e) touchCancelled();
}

Point GestureRecognizer::locationInView(const View* v) const {
    auto mine = view_.lock();
    if (!mine) return location_;
    return mine->convertPointToView(location_, v);
}

bool GestureRecognizer::accepts(View& touched) {
    if (!enabled_) return false;
    auto d = delegate_.lock();
    return !d || d->gestureRecognizerShouldReceiveTouch(*this, touched);
}

void GestureRecognizer::setState(GestureState s) {
    // The delegate is asked at the moment of recognition: at Began, or at Ended when there was no
    // Began. A refusal ends in Failed without firing.
    if ((s == GestureState::Began || (s == GestureState::Ended && state_ == GestureState::Possible))) {
        auto d = delegate_.lock();
        if (d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = s;
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled)
        fire();
}

void GestureRecognizer::fire() {
    // An action may release this recogniser or add a target; the reference and the copied list
    // keep the loop valid.
    auto keep = Weak<GestureRecognizer>(this).lock();
    auto entries = actions_;
    for (const auto& e : entries) {
        if (!e.action) continue;
        std::shared_ptr<Object> target;
        if (e.hasTarget) {
            target = e.target.lock();
            if (!target) continue;
        }
        e.action(*this);
    }
}

void GestureRecognizer::touchBegan(Point p, View&) {
    location_ = p;
    state_ = GestureState::Possible;
}
void GestureRecognizer::touchMoved(Point p) { location_ = p; }
void GestureRecognizer::touchEnded(Point p) { location_ = p; }
void GestureRecognizer::touchCancelled() {
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}

// ---- Tap

void TapGestureRecognizer::touchBegan(Point p, View& v) {
    GestureRecognizer::touchBegan(p, v);
    start_ = p;
}

void TapGestureRecognizer::touchMoved(Point p) {
    GestureRecognizer::touchMoved(p);
    if (state() == GestureState::Possible && distance(p, start_) > 10) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchEnded(Point p) {
    GestureRecognizer::touchEnded(p);
    if (state() != GestureState::Possible) return;
    // With taps_ at 2 the first lift counts 1 and stays Possible; the second reaches 2, clears the
    // count and ends the gesture.
    if (++count_ >= taps_) {
        count_ = 0;
        setState(GestureState::Ended);
    }
}

// ---- Long press

void LongPressGestureRecognizer::touchBegan(Point p, View& v) {
    GestureRecognizer::touchBegan(p, v);
    start_ = p;
    // Weak, so a pending timer doesn't keep the recogniser alive and does nothing once it is gone.
    Weak<LongPressGestureRecognizer> self(this);
    timer_ = fnd::RunLoop::current().performAfterDelay(minimum_, [self] {
        if (auto g = self.lock(); g && g->state() == GestureState::Possible && g->isEnabled())
            g->setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(Point p) {
    GestureRecognizer::touchMoved(p);
    // The movement limit holds only until the press begins; after that the finger may travel
    // freely.
    if (state() == GestureState::Possible && distance(p, start_) > movement_) {
        timer_.cancel();
        setState(GestureState::Failed);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(Point p) {
    GestureRecognizer::touchEnded(p);
    timer_.cancel();
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchCancelled() {
    timer_.cancel();
    GestureRecognizer::touchCancelled();
}

// ---- Swipe

void SwipeGestureRecognizer::touchBegan(Point p, View& v) {
    GestureRecognizer::touchBegan(p, v);
    start_ = p;
}

void SwipeGestureRecognizer::touchEnded(Point p) {
    GestureRecognizer::touchEnded(p);
    if (state() != GestureState::Possible) return;
    double dx = p.x - start_.x, dy = p.y - start_.y;
    unsigned dir = 0;
    // At least 50 points along one axis and at most half as much across: (60, 30) is a swipe
    // right, (60, 31) leaves dir at 0 and fails.
    if (std::fabs(dx) >= 50 && std::fabs(dy) <= std::fabs(dx) / 2)
        dir = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    else if (std::fabs(dy) >= 50 && std::fabs(dx) <= std::fabs(dy) / 2)
        dir = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    // direction_ is a bit mask, so one recogniser can take several directions.
    setState((dir & direction_) ? GestureState::Ended : GestureState::Failed);
}

}  // namespace ui
