/*
 * Acts on the user interface as a user's finger and keyboard would. A Touch goes down at a window
 * point, collects the control and the gesture recognisers under it, and on release decides which
 * of them gets the tap; tap, longPress, swipe and tapText are built on it. Typing, scrolling,
 * alerts and bars go through the widgets' own user-side calls. The finders look views up by tag,
 * text or class, and the reachability check narrows a match to what can really be touched. Results
 * of false, zero or null mean that the action found no taker.
 */
#include "platform/driver/UiDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

namespace ui::driver {

namespace {

ViewPtr rootOf(const ViewPtr& v) {
    ViewPtr r = v;
    while (auto up = r->superview()) r = up;
    return r;
}

// Alerts and action sheets alike: the frontmost one on show that has the button takes the press.
template <class Overlay>
bool pressFrontmostButton(const std::vector<std::shared_ptr<Overlay>>& shown, const std::string& title) {
    // Goes from the last shown to the first; one without the button is passed over, and the next
    // one behind it gets its chance.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        int i = (*it)->indexOfButtonWithTitle(title);
        if (i >= 0) {
            (*it)->pressButtonAtIndex(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// Stops at the first turn that finds nothing to do. The limit ends the loop even when work keeps
// queueing more work.
void runUntilIdle(int maxTurns) {
    for (int i = 0; i < maxTurns; ++i)
        if (!fnd::RunLoop::main().runOnce(0)) break;
}

void advance(double seconds) {
    // Only a manual clock is moved. Under another clock the seconds are not waited for, and just
    // the work already due is run.
    if (auto* manual = dynamic_cast<fnd::ManualClock*>(&fnd::Clock::current())) manual->advance(seconds);
    runUntilIdle();
}

// ---- Touches

Touch::Touch(const ViewPtr& view, std::optional<Point> at) {
    // Leaves the touch inactive, which callers see from active(); the later calls then do nothing.
    if (!view || !view->isEffectivelyInteractive()) return;
    // The default is the middle of the view: a view 100 by 40 is touched at (50, 20) in its own
    // coordinates.
    Point local = at.value_or(Point{view->bounds().midX(), view->bounds().midY()});
    window_ = view->convertPointToView(local, nullptr);
    down(rootOf(view));
}

// Takes a window point as it stands and uses the view only to find the top of its tree, so what
// lies at that point gets the touch.
Touch::Touch(const ViewPtr& root, InWindow at) {
    if (!root) return;
    window_ = at.point;
    down(rootOf(root));
}

void Touch::down(const ViewPtr& root) {
    start_ = window_;
    // Whatever lies on top at that point takes the touch, as under a real finger.
    hit_ = root->hitTest(root->convertPointFromView(window_, nullptr));
    if (!hit_) return;
    // The nearest control at or above the hit view counts, so a touch on a label inside a button
    // belongs to the button.
    for (ViewPtr v = hit_; v; v = v->superview())
        if (auto c = std::dynamic_pointer_cast<Control>(v)) {
            control_ = c;
            break;
        }
    // A disabled control does not hold back the tap recognisers of the views above it.
    bool controlTakesTaps = control_ && control_->isEnabled();
    for (ViewPtr v = hit_; v; v = v->superview()) {
        for (const auto& g : v->gestureRecognizers()) {
            // A control's own single tap wins over a tap recogniser of a view above it.
            bool aboveControl = controlTakesTaps && v != control_ && control_->isDescendantOfView(v.get());
            if (aboveControl && std::dynamic_pointer_cast<TapGestureRecognizer>(g)) continue;
            // Gathered from the hit view upwards, so inner recognisers come before outer ones here
            // and on release.
            if (g->accepts(*hit_)) recognizers_.push_back(g);
        }
    }
    // Set before anyone is told of the touch. Recognisers hear of it first, then the control.
    active_ = true;
    for (const auto& g : recognizers_)
        if (auto gv = g->view()) g->touchBegan(gv->convertPointFromView(window_, nullptr), *hit_);
    if (control_) {
        control_->setTouchPoint(control_->convertPointFromView(window_, nullptr));
        control_->touchDown();
    }
}

// A touch that goes out of scope is lifted rather than left down; a caller who wants no tap must
// cancel it first.
Touch::~Touch() {
    if (active_ && !released_) release();
}

void Touch::moveBy(double dx, double dy) {
    if (!active_ || released_) return;
    window_.x += dx;
    window_.y += dy;
    // Each recogniser gets the point in its own view's coordinates, and one whose view is gone is
    // skipped.
    for (const auto& g : recognizers_)
        if (auto gv = g->view()) g->touchMoved(gv->convertPointFromView(window_, nullptr));
    if (control_) control_->setTouchPoint(control_->convertPointFromView(window_, nullptr));
}

void Touch::release() {
    if (!active_ || released_) return;
    // Set before any callback, so that neither a nested release nor the destructor ends the touch
    // twice.
    released_ = true;
    // A recogniser that has begun (a long press) took the touch: the others fail rather than
    // recognise as it ends (a tap above it), unless a delegate lets them recognise together.
    std::vector<std::shared_ptr<GestureRecognizer>> begun;
    for (const auto& g : recognizers_)
        if (g->state() == GestureState::Began || g->state() == GestureState::Changed) begun.push_back(g);
    // One delegate's consent is enough, which is why excluded asks in both directions.
    const auto together = [](GestureRecognizer& a, GestureRecognizer& b) {
        const auto d = a.delegate();
        return d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(a, b);
    };
    const auto excluded = [&](GestureRecognizer& g) {
        return std::any_of(begun.begin(), begun.end(),
                           [&](const auto& b) { return b.get() != &g && !together(g, *b) && !together(*b, g); });
    };
    bool recognized = false;
    for (const auto& g : recognizers_) {
        auto gv = g->view();
        if (!gv) continue;
        // Only a recogniser still undecided is turned away; those that have begun still get their
        // end below. With a long press begun, a plain tap recogniser above it is cancelled here.
        if (g->state() == GestureState::Possible && excluded(*g)) {
            g->touchCancelled();
            continue;
        }
        // Read before the end is delivered, so that a gesture already under way counts as fired
        // whatever state it ends in.
        GestureState before = g->state();
        g->touchEnded(gv->convertPointFromView(window_, nullptr));
        bool fired = g->state() == GestureState::Ended || before == GestureState::Began ||
                     before == GestureState::Changed;
        // One fired recogniser that cancels touches is enough to keep the tap from the control and
        // from the views.
        if (fired && g->cancelsTouchesInView()) recognized = true;
    }
    if (control_) {
        if (recognized) {
            control_->touchCancel();
        } else {
            Point p = control_->convertPointFromView(window_, nullptr);
            // The negative inset widens the bounds by 70 points on each side: on a control 100 by
            // 40, a finger lifted at x 165 still counts as inside, one at 175 does not.
            control_->touchUp(control_->bounds().insetBy(-70, -70).contains(p));
        }
        control_->setTouchPoint(std::nullopt);
        return;
    }
    // Reached only when no control was under the finger.
    if (recognized) return;
    // A tap no one took goes to the views from the touched one up (rows, grid items).
    if (std::hypot(window_.x - start_.x, window_.y - start_.y) > 10) return;
    // The first view to accept the tap ends the walk.
    for (ViewPtr v = hit_; v; v = v->superview())
        if (v->tapped(*hit_, v->convertPointFromView(window_, nullptr))) return;
}

// Ends the touch with no tap for anyone: recognisers and control are told of a cancel instead of a
// release.
void Touch::cancel() {
    if (!active_ || released_) return;
    released_ = true;
    for (const auto& g : recognizers_) g->touchCancelled();
    if (control_) {
        control_->touchCancel();
        control_->setTouchPoint(std::nullopt);
    }
}

// True means that the touch landed on something, not that anything reacted to it.
bool tap(const ViewPtr& view, std::optional<Point> at) {
    Touch t(view, at);
    if (!t.active()) return false;
    t.release();
    return true;
}

bool longPress(const ViewPtr& view, double seconds) {
    Touch t(view);
    if (!t.active()) return false;
    // The finger stays down while the clock moves on, so timers that fall due in that time fire
    // before the release.
    advance(seconds);
    t.release();
    return true;
}

bool swipe(const ViewPtr& view, double dx, double dy) {
    Touch t(view);
    if (!t.active()) return false;
    // Moves in four equal parts, 25 points each for a dx of 100, so that recognisers see a
    // movement and not one jump.
    for (int i = 0; i < 4; ++i) t.moveBy(dx / 4, dy / 4);
    t.release();
    return true;
}

bool tapBarButtonItem(const BarButtonItemPtr& item) {
    if (!item || !item->isEnabled()) return false;
    item->press();
    return true;
}

bool tapRightBarButton(const ViewControllerPtr& vc) {
    return vc && tapBarButtonItem(vc->navigationItem()->rightBarButtonItem());
}

bool tapLeftBarButton(const ViewControllerPtr& vc) {
    return vc && tapBarButtonItem(vc->navigationItem()->leftBarButtonItem());
}

bool tapBackButton(const std::shared_ptr<NavigationController>& nav) {
    return nav && nav->navigationBar()->pressBackButton();
}

bool tapTab(const std::shared_ptr<TabBarController>& tabs, int index) {
    return tabs && tabs->tabBar()->userSelectItemAtIndex(index);
}

// A row outside the table's visible bounds is scrolled in first, since a touch needs the cell on
// screen. Where the table has no cell for the row, the selection is made through the table itself.
bool tapRow(const std::shared_ptr<TableView>& table, IndexPath ip) {
    if (!table || ip.row < 0 || ip.row >= table->numberOfRowsInSection(ip.section)) return false;
    Rect r = table->rectForRowAtIndexPath(ip);
    if (!r.intersects(table->bounds())) table->scrollToRowAtIndexPath(ip, TableViewScrollPosition::None, false);
    if (auto cell = table->cellForRowAtIndexPath(ip)) {
        if (tap(cell)) return true;
        return false;
    }
    return table->userSelectRow(ip);
}

// ---- Typing

int type(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field || !field->becomeFirstResponder()) return 0;
    int taken = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\n') {
            field->pressReturn();
            continue;
        }
        if (field->insertText(encodeUtf8(std::u32string(1, c)))) ++taken;
    }
    return taken;
}

// Unlike in a text field, a newline is inserted here as a character and counted when accepted.
int type(const std::shared_ptr<TextView>& view, const std::string& text) {
    if (!view || !view->becomeFirstResponder()) return 0;
    int taken = 0;
    for (char32_t c : decodeUtf8(text))
        if (view->insertText(encodeUtf8(std::u32string(1, c)))) ++taken;
    return taken;
}

void pressReturn(const std::shared_ptr<TextField>& field) {
    if (field) field->pressReturn();
}

// ---- Scrolling

void drag(const std::shared_ptr<ScrollView>& sv, Point to, int steps, bool decelerate) {
    if (!sv) return;
    Point from = sv->contentOffset();
    sv->beginDragging();
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Evenly spaced and ending exactly on the target: 100 points in 4 steps stop at 25, 50, 75
        // and 100.
        double f = double(i) / steps;
        sv->dragTo(Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    sv->endDragging(decelerate);
}

void pullDown(const std::shared_ptr<ScrollView>& sv, double distance, int steps) {
    if (!sv) return;
    Point from = sv->contentOffset();
    // Pulling the content down lowers the offset: from y 0 a distance of 80 ends at -80. There is
    // no deceleration at the end.
    drag(sv, Point{from.x, from.y - distance}, steps, false);
}

void fling(const std::shared_ptr<ScrollView>& sv, Point rest, int steps) {
    if (!sv) return;
    Point from = sv->contentOffset();
    sv->beginDragging();
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // The finger covers only half of the way and the deceleration is given the rest: for a
        // target 400 points off in 4 steps, it drags to 50, 100, 150 and 200, then lets go with
        // the resting point named.
        double f = 0.5 * i / steps;
        sv->dragTo(Point{from.x + (rest.x - from.x) * f, from.y + (rest.y - from.y) * f});
    }
    sv->endDragging(true, rest);
}

// ---- Alerts, sheets, picker

std::shared_ptr<AlertView> frontAlert() {
    // The last in the list is taken as the front one, as pressFrontmostButton does.
    auto v = AlertView::visibleAlerts();
    return v.empty() ? nullptr : v.back();
}

std::shared_ptr<ActionSheet> frontActionSheet() {
    auto v = ActionSheet::visibleSheets();
    return v.empty() ? nullptr : v.back();
}

bool pressAlertButton(const std::string& title) { return pressFrontmostButton(AlertView::visibleAlerts(), title); }

bool pressActionSheetButton(const std::string& title) {
    return pressFrontmostButton(ActionSheet::visibleSheets(), title);
}

std::shared_ptr<ImagePickerController> presentedImagePicker() {
    // Searches the view tree of each window and recognises the picker by the controller that a
    // view belongs to.
    for (const auto& w : Application::sharedApplication().windows())
        for (const auto& v : findViews<View>(w))
            if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(v->viewController())) return picker;
    return nullptr;
}

bool pickImage(const ImagePtr& image) {
    auto picker = presentedImagePicker();
    if (!picker) return false;
    picker->pickImage(image);
    return true;
}

// ---- Finding

ViewPtr findViewWithTag(const ViewPtr& root, long tag) { return root ? root->viewWithTag(tag) : nullptr; }

namespace {

template <class Keep>
std::vector<ViewPtr> viewsWhere(const ViewPtr& root, Keep keep) {
    std::vector<ViewPtr> out;
    for (const auto& v : findViews<View>(root))
        if (keep(*v)) out.push_back(v);
    return out;
}

}  // namespace

std::vector<ViewPtr> findViewsWithText(const ViewPtr& root, const std::string& text) {
    return viewsWhere(root, [&](const View& v) { return v.displayedText() == text; });
}

ViewPtr findViewWithText(const ViewPtr& root, const std::string& text) {
    auto all = findViewsWithText(root, text);
    return all.empty() ? nullptr : all.front();
}

std::vector<ViewPtr> findViewsOfClass(const ViewPtr& root, const std::string& className) {
    return viewsWhere(root, [&](const View& v) { return v.className() == className; });
}

// ---- What a finger can reach

bool showsText(const View& view, const std::string& text) {
    if (view.displayedText() == text || view.accessibilityLabel() == text) return true;
    const auto* field = dynamic_cast<const TextField*>(&view);
    // A placeholder counts only while the field is empty, since that is when a user sees it.
    return field && field->text().empty() && !field->placeholder().empty() && field->placeholder() == text;
}

namespace {

// The part of the view inside its root and every clipping ancestor, in window coordinates.
Rect visiblePart(const View& view) {
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    for (ViewPtr up = view.superview(); up && !r.isEmpty(); up = up->superview())
        if (up->clipsToBounds() || !up->superview()) r = r.intersection(up->convertRectToView(up->bounds(), nullptr));
    return r;
}

bool related(const ViewPtr& a, const ViewPtr& b) {
    // The hit may be a part inside the view, or an ancestor that takes touches for it, such as the
    // button around a label.
    return a == b || a->isDescendantOfView(b.get()) || b->isDescendantOfView(a.get());
}

// A bar item that shows the text: its title or its custom view's text.
bool itemShows(const BarButtonItemPtr& item, const std::string& text) {
    if (!item) return false;
    if (item->customView()) return showsText(*item->customView(), text);
    return item->title() == text;
}

// Tries navigation bars, then toolbars, then tab bars, and skips bars that cannot be reached. The
// first item with the text decides the result, so a disabled one gives false without a look at the
// rest.
bool tapBarItemWithText(const ViewPtr& root, const std::string& text) {
    for (const auto& bar : findViews<NavigationBar>(root)) {
        if (!isReachable(bar)) continue;
        // The back button is compared before the top item's own buttons.
        if (bar->showsBackButton() && bar->backButtonTitle() == text) return bar->pressBackButton();
        if (auto top = bar->topItem()) {
            for (const auto* items : {&top->leftBarButtonItems(), &top->rightBarButtonItems()})
                for (const auto& item : *items)
                    if (itemShows(item, text)) return tapBarButtonItem(item);
        }
    }
    for (const auto& bar : findViews<Toolbar>(root)) {
        if (!isReachable(bar)) continue;
        for (const auto& item : bar->items())
            if (item && !item->customView() && item->title() == text) return tapBarButtonItem(item);
    }
    for (const auto& bar : findViews<TabBar>(root)) {
        if (!isReachable(bar)) continue;
        const auto& items = bar->items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->title() == text) return bar->userSelectItemAtIndex(static_cast<int>(i));
    }
    return false;
}

}  // namespace

bool isReachable(const ViewPtr& view) {
    if (!view || !view->isEffectivelyVisible()) return false;
    // Tests one point, the middle of the part left after clipping: of a view 100 wide with 40
    // showing at its left, x 20 is probed. Whatever covers that point makes the view unreachable.
    const Rect part = visiblePart(*view);
    if (part.isEmpty()) return false;
    const ViewPtr root = rootOf(view);
    const ViewPtr hit = root->hitTest(root->convertPointFromView(Point{part.midX(), part.midY()}, nullptr));
    return hit && related(hit, view);
}

ViewPtr findReachable(const ViewPtr& root, const std::string& text) { return findReachable<View>(root, text); }

bool tapText(const ViewPtr& root, const std::string& text) {
    if (const auto view = findReachable(root, text)) {
        const Rect part = visiblePart(*view);
        // Aims at the middle of the visible part and not of the bounds, which may be scrolled out
        // of sight.
        Touch touch(view, Touch::InWindow{Point{part.midX(), part.midY()}});
        if (!touch.active()) return false;
        touch.release();
        return true;
    }
    // Bar items come second, because their titles are matched on the items and not through the
    // views.
    if (tapBarItemWithText(root, text)) return true;
    // A link of a page on show, where a finger reaches it.
    for (const auto& web : findViews<WebView>(root)) {
        if (!isReachable(web)) continue;
        const Rect shown = visiblePart(*web);
        // A link may have several rectangles; the first with a part inside the visible area is
        // touched, at the middle of that part.
        for (const Rect& r : web->linkRectsShowing(text)) {
            const Rect at = web->convertRectToView(r, nullptr).intersection(shown);
            if (at.isEmpty()) continue;
            Touch touch(web, Touch::InWindow{Point{at.midX(), at.midY()}});
            if (!touch.active()) return false;
            touch.release();
            return true;
        }
    }
    return false;
}

}  // namespace ui::driver
