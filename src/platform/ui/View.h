#pragma once
// The headless view tree. Views are shared (ViewPtr); a view's superview, its controller
// and its window are weak back-references, so a subtree may outlive its parent safely.
// Everything here runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Display.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

// Layer look of a view (corner radius, border, shadow). masksToBounds is the view's
// clipsToBounds.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
};

// Options of an animation, as the phone's bit set (only recorded).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

struct AnimationRecord {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
};

class View : public virtual Object {
public:
    View();
    explicit View(Rect frame);
    ~View() override;

    // Geometry. The frame is in the superview's coordinates; the bounds' origin is the
    // scroll offset of the content (scroll views), its size the frame's size.
    Rect frame() const { return frame_; }
    virtual void setFrame(Rect frame);
    Rect bounds() const { return Rect(boundsOrigin_, frame_.size); }
    virtual void setBounds(Rect bounds);
    Point center() const { return Point{frame_.midX(), frame_.midY()}; }
    void setCenter(Point c);
    AffineTransform transform() const { return transform_; }
    void setTransform(AffineTransform t) { display::change(transform_, t); }

    // Tree.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(const ViewPtr& view);
    void insertSubviewAtIndex(const ViewPtr& view, std::size_t index);
    void insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling);
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // The window the view is in, or null.
    std::shared_ptr<Window> window() const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    ViewPtr viewWithTag(long tag);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // Look.
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) { display::change(hidden_, hidden); }
    double alpha() const { return alpha_; }
    void setAlpha(double a) { display::change(alpha_, a); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    // Absent means clear (no background drawn).
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<Color> c) { display::change(backgroundColor_, c); }
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c) { display::change(tintColor_, c); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { display::change(contentMode_, m); }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool c) { display::change(layer_.masksToBounds, c); }
    // Whoever asks for the layer to change it marks the screen.
    Layer& layer() {
        display::mark();
        return layer_;
    }
    const Layer& layer() const { return layer_; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }

    // Layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    // Marks the view for a layout pass, which runs at the end of the current run-loop
    // turn (or at once with layoutIfNeeded).
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    // A layout pass is waiting for the end of the run-loop turn.
    static bool isLayoutPending();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const {
        return frame_.size;
        (void)size;
    }
    void sizeToFit();
    // Marks the screen for drawing (ui::display); views that draw from state of their own
    // call it when that state changes.
    virtual void setNeedsDisplay() { display::mark(); }

    // Coordinates and touches.
    Point convertPointToView(Point p, const View* to) const;
    Point convertPointFromView(Point p, const View* from) const;
    Rect convertRectToView(Rect r, const View* to) const;
    Rect convertRectFromView(Rect r, const View* from) const;
    virtual bool pointInside(Point p) const { return bounds().contains(p); }
    // The deepest visible, touchable view under the point (in this view's coordinates).
    virtual ViewPtr hitTest(Point p);
    // A tap that no control or gesture recogniser took, offered to the views from the
    // touched one up: tables select the touched row, grids the touched item. Return
    // true when the tap was handled here.
    virtual bool tapped(View& /*hit*/, Point /*pointInSelf*/) { return false; }
    // Hidden, transparent (alpha < 0.01) or untouchable itself or in an ancestor.
    bool isEffectivelyInteractive() const;
    bool isEffectivelyVisible() const;

    // Gesture recognisers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Responder chain and editing.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<View> currentFirstResponder();
    // Resigns the first responder when it lies in this subtree. Returns true when none is
    // left there.
    bool endEditing(bool force);

    // Hooks for subclasses.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    // Called once after a view is made from a named layout (Nib).
    virtual void awakeFromNib() {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // The controller whose root view this is (set by the controller).
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void setViewController(ViewController* vc);

    // Text shown by the view, if any (labels, buttons, fields): the UI driver finds
    // views by it.
    virtual std::string displayedText() const { return {}; }
    // What the view says to someone who cannot see it (a picture-only button's words);
    // never drawn. The UI driver finds views by it as by their text.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // Animations: the changes are applied at once; the completion runs on the main run
    // loop's next turn with finished = true. Every call is recorded.
    using AnimationBlock = std::function<void()>;
    using AnimationCompletion = std::function<void(bool finished)>;
    static void animateWithDuration(double duration, const AnimationBlock& animations,
                                    AnimationCompletion completion = {});
    static void animateWithDurationDelayOptions(double duration, double delay, unsigned options,
                                                const AnimationBlock& animations, AnimationCompletion completion = {});
    static void transitionWithView(const ViewPtr& view, double duration, unsigned options,
                                   const AnimationBlock& animations, AnimationCompletion completion = {});
    static const std::vector<AnimationRecord>& animationLog();
    static void clearAnimationLog();
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

protected:
    // Called with the old size after the bounds size changed; applies autoresizing.
    virtual void boundsSizeChanged(Size oldSize);

private:
    void attach(const ViewPtr& view, std::size_t index);
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    void scheduleLayout();

    Rect frame_;
    Point boundsOrigin_;
    AffineTransform transform_;
    Weak<View> superview_;
    std::vector<ViewPtr> subviews_;
    Weak<ViewController> controller_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    long tag_ = 0;
    std::string accessibilityLabel_;
    bool hidden_ = false;
    double alpha_ = 1;
    bool opaque_ = true;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_;
    bool userInteractionEnabled_ = true;
    bool multipleTouch_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;

    friend class Window;
};

// Finds views in a subtree (the view itself included), depth first in subview order.
template <class T>
std::vector<std::shared_ptr<T>> findViews(const ViewPtr& root) {
    std::vector<std::shared_ptr<T>> out;
    std::function<void(const ViewPtr&)> walk = [&](const ViewPtr& v) {
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        for (const auto& s : v->subviews()) walk(s);
    };
    if (root) walk(root);
    return out;
}

}  // namespace ui
