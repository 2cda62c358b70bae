#pragma once
// Drives the headless UI as a user would: taps through hit-testing (controls, gesture
// recognisers, table rows), typing, drags with intermediate scroll callbacks, long
// presses on the manual clock, alert and action-sheet buttons, tab and back buttons,
// the image picker; and finds what a finger can reach by its text or accessibility
// label. The tests and the program's scripted walk both drive screens through it.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui::driver {

// Runs the main run loop's work that is ready now (animation completions, did-appear
// calls, delayed calls already due) until nothing is left or maxTurns pass.
void runUntilIdle(int maxTurns = 1000);
// Advances the installed manual clock (firing due timers), then runs what is ready.
void advance(double seconds);

// A finger on the screen, for gestures that need time between down and up.
class Touch {
public:
    // Down at a point of the view (its centre by default). Hidden, transparent or
    // untouchable views (or ancestors) take no touch: active() is false then.
    explicit Touch(const ViewPtr& view, std::optional<Point> at = std::nullopt);
    // Down at a point in window coordinates, on whatever of the root's tree lies on top there.
    struct InWindow {
        Point point;
    };
    Touch(const ViewPtr& root, InWindow at);
    ~Touch();
    bool active() const { return active_; }
    void moveBy(double dx, double dy);
    // Up (inside the view unless moved out) — runs control actions and recognisers.
    void release();
    void cancel();

private:
    void down(const ViewPtr& root);

    ViewPtr hit_;
    std::shared_ptr<class Control> control_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Point window_{};
    Point start_{};
    bool active_ = false, released_ = false;
};

// A full tap (down, up inside) on the view's centre or a point of it. Returns false when
// the view cannot be touched. A tap that lands in a table cell selects the row.
bool tap(const ViewPtr& view, std::optional<Point> at = std::nullopt);
// A press of the given length on the manual clock, then release.
bool longPress(const ViewPtr& view, double seconds);
// A swipe across the view (dx, dy in points).
bool swipe(const ViewPtr& view, double dx, double dy);

bool tapBarButtonItem(const BarButtonItemPtr& item);
bool tapRightBarButton(const ViewControllerPtr& vc);
bool tapLeftBarButton(const ViewControllerPtr& vc);
bool tapBackButton(const std::shared_ptr<NavigationController>& nav);
bool tapTab(const std::shared_ptr<TabBarController>& tabs, int index);
// Scrolls the row into view when it is not, then taps it.
bool tapRow(const std::shared_ptr<TableView>& table, IndexPath ip);

// Focuses the input (it becomes first responder) and types the text one character at
// a time; characters the delegate refuses are dropped. Returns the characters taken.
int type(const std::shared_ptr<TextField>& field, const std::string& text);
int type(const std::shared_ptr<TextView>& view, const std::string& text);
void pressReturn(const std::shared_ptr<TextField>& field);

// A drag from the current offset to `to` in `steps` moves (each a scroll callback), then
// release; with decelerate the content comes to rest where the view says (paging: the
// nearest page; otherwise inside the content).
void drag(const std::shared_ptr<ScrollView>& sv, Point to, int steps = 4, bool decelerate = false);
// A pull down by `distance` points from the top, then release (pull-to-refresh).
void pullDown(const std::shared_ptr<ScrollView>& sv, double distance, int steps = 4);
// A flick that ends at rest at `rest` after deceleration.
void fling(const std::shared_ptr<ScrollView>& sv, Point rest, int steps = 4);

// The frontmost alert / action sheet, or null.
std::shared_ptr<AlertView> frontAlert();
std::shared_ptr<ActionSheet> frontActionSheet();
// Presses the button with the title on the frontmost alert (sheet) that has one.
bool pressAlertButton(const std::string& title);
bool pressActionSheetButton(const std::string& title);
// The image picker presented anywhere in the key window, handing back an image.
bool pickImage(const ImagePtr& image);
std::shared_ptr<ImagePickerController> presentedImagePicker();

// Finding views (root included, depth first in subview order).
ViewPtr findViewWithTag(const ViewPtr& root, long tag);
std::vector<ViewPtr> findViewsWithText(const ViewPtr& root, const std::string& text);
ViewPtr findViewWithText(const ViewPtr& root, const std::string& text);
std::vector<ViewPtr> findViewsOfClass(const ViewPtr& root, const std::string& className);

// ---- What a finger can reach

// Whether the view shows the text: as its displayed text, its accessibility label, or
// (an empty text field) its placeholder.
bool showsText(const View& view, const std::string& text);
// Shown, with part of it inside the window and every clipping ancestor, and a touch at
// the centre of that part lands on the view, inside it, or on an ancestor: nothing that
// takes touches lies over it.
bool isReachable(const ViewPtr& view);
// The first reachable view of the subtree (depth first) that shows the text.
ViewPtr findReachable(const ViewPtr& root, const std::string& text);
template <class T>
std::shared_ptr<T> findReachable(const ViewPtr& root, const std::string& text) {
    for (const auto& v : findViews<T>(root))
        if (showsText(*v, text) && isReachable(v)) return v;
    return nullptr;
}
// The frontmost reachable view of the class in the subtree (the last one depth first).
template <class T>
std::shared_ptr<T> frontmost(const ViewPtr& root) {
    const auto all = findViews<T>(root);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (isReachable(*it)) return *it;
    return nullptr;
}
// The controller of that class whose view is the frontmost reachable one.
template <class C>
std::shared_ptr<C> frontmostController(const ViewPtr& root) {
    const auto all = findViews<View>(root);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto c = std::dynamic_pointer_cast<C>((*it)->viewController()); c && isReachable(*it)) return c;
    return nullptr;
}
// The nearest ancestor of the view of class T (the cell a control sits in), or null.
template <class T>
std::shared_ptr<T> enclosing(const ViewPtr& view) {
    for (ViewPtr up = view ? view->superview() : nullptr; up; up = up->superview())
        if (auto t = std::dynamic_pointer_cast<T>(up)) return t;
    return nullptr;
}
// Taps what shows the text: the first reachable view (a control, a row, a field, which
// then takes the focus), or else an item of a reachable navigation bar, tool bar or tab
// bar, by its title or its custom view's text. False when nothing reachable shows it.
bool tapText(const ViewPtr& root, const std::string& text);

}  // namespace ui::driver
