#pragma once
// A scroll view: content size, offset (its bounds' origin), insets and paging. The
// delegate hears of every offset change, of drags and of decelerations; the UI driver
// plays the user's drags. A programmatic animated scroll ends with
// scrollViewDidEndScrollingAnimation, never with the deceleration callback.
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate : public virtual Object {
public:
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
};

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);

    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p) { setContentOffsetAnimated(p, false); }
    // Animated: the offset is set at once; the end-of-animation callback follows on the
    // next run-loop turn (only when the offset changed).
    virtual void setContentOffsetAnimated(Point p, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(EdgeInsets in);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets in) { display::change(indicatorInsets_, in); }
    // Scrolls the least distance that makes the rectangle (content coordinates) visible.
    void scrollRectToVisible(Rect r, bool animated);
    // Offsets allowed at rest: from -inset to content size + inset - bounds.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceV_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceV_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceH_ = b; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool s) { display::change(showsH_, s); }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool s) { display::change(showsV_, s); }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollIndicatorStyle s) { display::change(indicatorStyle_, s); }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }

    bool isDragging() const { return dragging_; }
    bool isTracking() const { return tracking_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(ScrollViewDelegate* d) { delegate_.reset(d); }

    // The user's gestures, as the UI driver plays them: a drag begins, moves the content
    // to offsets one by one, and ends; with deceleration the content then comes to rest
    // at `restOffset` (a paging view: the nearest page) and the deceleration callbacks
    // run. Offsets while dragging are not clamped (a pull past the top is negative).
    void beginDragging();
    void dragTo(Point offset);
    void endDragging(bool decelerate, std::optional<Point> restOffset = std::nullopt);
    // The page-aligned offset nearest to an offset (paging).
    Point nearestPageOffset(Point offset) const;

    // A finger's drag as a window delivers it. The offset the content shows for a drag
    // that would put it at `proposed`: past the content's edges it follows less and less
    // (without bouncing it stops at the edge).
    Point rubberBandedOffset(Point proposed) const;
    // The finger lifts while moving (velocity: points per second the content moves). The
    // content decelerates as a phone's does, on the run loop's timer and the installed
    // clock, comes back inside its edges (a paging view: to the page the flick points at)
    // and the delegate hears of it all; it does not decelerate when it rests already.
    void endDraggingWithVelocity(Point velocity);
    // A finger stops the moving content where it is.
    void stopDecelerating();
    // The finger that stopped the content lifts without having dragged it: a paging view
    // goes on to the nearest page, content left past an edge comes back inside, and the
    // delegate hears it come to rest (scrollViewDidEndDecelerating) as after a flick, so
    // what follows the rest (a screen's page) does. Nothing while it is dragged or moving.
    void liftAfterStop();

protected:
    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    void applyOffset(Point p);
    Point clamp(Point p) const;
    // Where content left near an offset comes to rest (after a drag, a fling, a wheel step or
    // a key's scroll): inside its edges; a text view also on a whole line.
    virtual Point restingOffset(Point p) const { return clamp(p); }

private:
    struct Deceleration;
    void decelerate(Point velocity);
    void startMoving();
    void step();
    void settle(Point target);
    void finishDecelerating();

    Size contentSize_;
    EdgeInsets contentInset_, indicatorInsets_;
    bool paging_ = false, scrollEnabled_ = true, bounces_ = true;
    bool alwaysBounceV_ = false, alwaysBounceH_ = false;
    bool showsH_ = true, showsV_ = true, scrollsToTop_ = true, delaysContentTouches_ = true;
    ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
    bool dragging_ = false, tracking_ = false, decelerating_ = false;
    Weak<ScrollViewDelegate> delegate_;
    std::shared_ptr<Deceleration> deceleration_;
};

}  // namespace ui
