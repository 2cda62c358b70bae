#pragma once
// Gesture recognisers: tap, long press (begins after its minimum duration on the
// installed clock, while the finger stays down) and swipe. Actions run while their target
// lives. The UI driver feeds touches through the touch methods.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

class GestureRecognizerDelegate : public virtual Object {
public:
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& /*touchedView*/) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
};

class GestureRecognizer : public virtual Object {
public:
    using Action = std::function<void(GestureRecognizer& sender)>;

    GestureRecognizer() = default;
    GestureRecognizer(Object* target, Action action) { addTarget(target, std::move(action)); }
    ~GestureRecognizer() override = default;

    void addTarget(Object* target, Action action);
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    // The touch location in the given view's coordinates (null: the window's).
    Point locationInView(const View* v) const;
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(GestureRecognizerDelegate* d) { delegate_.reset(d); }

    // Touches (point in the recogniser's view's coordinates), from the UI driver.
    virtual void touchBegan(Point p, View& touched);
    virtual void touchMoved(Point p);
    virtual void touchEnded(Point p);
    virtual void touchCancelled();

    // Whether a touch that started in `touched` reaches this recogniser.
    bool accepts(View& touched);

protected:
    void setState(GestureState s);  // sends the actions for Began, Changed, Ended and recognised
    void fire();
    Point location_;  // in the view's coordinates

private:
    friend class View;
    struct Entry {
        bool hasTarget;
        Weak<Object> target;
        Action action;
    };
    std::vector<Entry> actions_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true, cancelsTouches_ = true;
    Weak<View> view_;
    Weak<GestureRecognizerDelegate> delegate_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int n) { taps_ = n; }
    int numberOfTouchesRequired() const { return touches_; }
    void setNumberOfTouchesRequired(int n) { touches_ = n; }

    void touchBegan(Point p, View& touched) override;
    void touchMoved(Point p) override;
    void touchEnded(Point p) override;

private:
    int taps_ = 1, touches_ = 1, count_ = 0;
    Point start_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration() const { return minimum_; }
    void setMinimumPressDuration(double d) { minimum_ = d; }
    double allowableMovement() const { return movement_; }
    void setAllowableMovement(double m) { movement_ = m; }

    void touchBegan(Point p, View& touched) override;
    void touchMoved(Point p) override;
    void touchEnded(Point p) override;
    void touchCancelled() override;

private:
    double minimum_ = 0.5, movement_ = 10;
    Point start_;
    fnd::TimerToken timer_;
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }

    void touchBegan(Point p, View& touched) override;
    void touchEnded(Point p) override;

private:
    unsigned direction_ = SwipeDirectionRight;
    Point start_;
};

}  // namespace ui
