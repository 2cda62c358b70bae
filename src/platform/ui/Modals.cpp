// Alerts and action sheets.
#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Display.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Overlays.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"

namespace ui {

namespace {

// The visible lists hold what is up now, latest at the back; the shown lists keep a record until
// cleared, with one entry per showing. Both own their entries, so an overlay stays alive after its
// caller lets go of it.
std::vector<std::shared_ptr<AlertView>> g_visibleAlerts, g_shownAlerts;
std::vector<std::shared_ptr<ActionSheet>> g_visibleSheets, g_shownSheets;

template <class T>
void dropFrom(std::vector<std::shared_ptr<T>>& v, const T* p) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& s) { return s.get() == p; }), v.end());
}

// Exact match; with duplicate titles the first index wins, and -1 means none.
int indexOf(const std::vector<std::string>& buttons, const std::string& title) {
    auto it = std::find(buttons.begin(), buttons.end(), title);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

}  // namespace

bool overlayShows() { return !g_visibleAlerts.empty() || !g_visibleSheets.empty(); }

// Alerts come before sheets whatever the order of showing: with an alert up, a sheet shown later
// is not the one reported.
std::optional<fnd::MonoTime> keyOverlayShownAt() {
    if (!g_visibleAlerts.empty()) return g_visibleAlerts.back()->shownAt();
    if (!g_visibleSheets.empty()) return g_visibleSheets.back()->shownAt();
    return std::nullopt;
}

bool behindOverlay(const View& view) {
    // Only the latest alert and its subviews count as in front, so earlier alerts and any sheets
    // are behind it. With sheets alone, the answer is true for any view.
    if (!g_visibleAlerts.empty()) return !view.isDescendantOfView(g_visibleAlerts.back().get());
    return !g_visibleSheets.empty();
}

// ---- AlertView

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : View(Screen::mainScreen().bounds()), title_(std::move(title)), message_(std::move(message)) {
    delegate_.reset(delegate);
    // The cancel button goes first: cancel "No" with others "Yes" and "Later" gives indices 0, 1
    // and 2. An empty cancel title adds no button, and the others then start at 0.
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

int AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

// Takes the chosen index if it is in range, then the cancel button, then the last button. With
// three buttons and no cancel that is 2.
int AlertView::defaultButtonIndex() const {
    if (chosenDefault_ >= 0 && chosenDefault_ < numberOfButtons()) return chosenDefault_;
    return cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons() ? cancelIndex_ : numberOfButtons() - 1;
}

void AlertView::setDefaultButtonIndex(int index) { display::change(chosenDefault_, index); }

int AlertView::indexOfButtonWithTitle(const std::string& title) const { return indexOf(buttons_, title); }

void AlertView::setAlertViewStyle(AlertViewStyle s) {
    display::mark();
    style_ = s;
    fields_.clear();
    // Default has no field, the login style two, and the other styles one. In the login style the
    // second field, index 1, is the secure one.
    int n = s == AlertViewStyle::Default ? 0 : s == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        auto f = std::make_shared<TextField>(Rect(0, 0, 260, 30));
        f->setSecureTextEntry(s == AlertViewStyle::SecureTextInput ||
                              (s == AlertViewStyle::LoginAndPasswordInput && i == 1));
        fields_.push_back(f);
        addSubview(f);
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(fields_.size())) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

void AlertView::show() {
    display::mark();
    if (visible_) return;
    auto self = Weak<AlertView>(this).lock();
    if (!self) return;  // an alert lives in a shared_ptr (make_shared)
    // Called before any state changes, so the alert does not yet count as visible here. The
    // delegate is looked up again for the second call because it may be gone by then.
    if (auto d = delegate_.lock()) d->willPresentAlertView(*this);
    // Runs after the delegate's first call, so a default index set before or during that call is
    // dropped; set it once the alert is up.
    chosenDefault_ = -1;  // shown again, it starts from its own default
    visible_ = true;
    shownAt_ = fnd::Clock::current().monotonic();
    // Must be read before the push below, after which overlayShows() is true in every case.
    const bool first = !overlayShows();
    g_visibleAlerts.push_back(self);
    g_shownAlerts.push_back(self);
    Keyboard::overlayShown(first);
    if (auto d = delegate_.lock()) d->didPresentAlertView(*this);
}

// Shared end of both ways out; clicked tells a pressed button from a dismissal by code, which
// skips the click callback. The delegate hears click, will dismiss and did dismiss in that order,
// the last once the alert is off the visible list.
void AlertView::finish(int index, bool clicked) {
    display::mark();
    if (!visible_) return;
    // Holds the alert through the rest of the method: dropFrom may release another owner, and
    // *this is still passed to the delegate afterwards.
    auto self = Weak<AlertView>(this).lock();
    // An alert whose delegate has gone (or that never had one) is dismissed silently.
    auto d = delegate_.lock();
    if (clicked && d) d->alertViewClickedButtonAtIndex(*this, index);
    if (d) d->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    for (const auto& f : fields_)
        if (f->isFirstResponder()) f->resignFirstResponder();
    // Comes before the keyboard is told, so overlayShows() already answers for what remains.
    dropFrom(g_visibleAlerts, this);
    Keyboard::overlayDismissed();
    if (d) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::pressButtonAtIndex(int index) {
    // An index out of range is ignored and the alert stays up.
    if (index < 0 || index >= numberOfButtons()) return;
    finish(index, true);
}

// The index is not checked and reaches the delegate as given; the animation flag has no effect.
void AlertView::dismissWithClickedButtonIndexAnimated(int index, bool) { finish(index, false); }

// Returns a copy, so a caller can dismiss alerts while looping over it. shownAlerts gives a
// reference to the live list, which the next show changes.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return g_visibleAlerts; }
const std::vector<std::shared_ptr<AlertView>>& AlertView::shownAlerts() { return g_shownAlerts; }
void AlertView::clearShownAlerts() {
    g_shownAlerts.clear();
    // The copy keeps the alerts alive until their flags are reset. No delegate is called on this
    // path.
    auto visible = g_visibleAlerts;
    g_visibleAlerts.clear();
    for (const auto& a : visible) a->visible_ = false;
    Keyboard::forgetOverlays();
}

// ---- ActionSheet

ActionSheet::ActionSheet(std::string title, ActionSheetDelegate* delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Screen::mainScreen().bounds()), title_(std::move(title)) {
    delegate_.reset(delegate);
    // Destructive goes first and cancel last, unlike an alert: "Delete", others "Copy" and "Move",
    // then "Cancel" gives 0, 1, 2 and 3.
    if (!destructiveButtonTitle.empty()) {
        buttons_.push_back(std::move(destructiveButtonTitle));
        destructiveIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = static_cast<int>(buttons_.size()) - 1;
    }
}

int ActionSheet::addButtonWithTitle(std::string title) {
    // Appends after the cancel button too; cancelIndex_ keeps pointing at the same button.
    buttons_.push_back(std::move(title));
    return static_cast<int>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

int ActionSheet::indexOfButtonWithTitle(const std::string& title) const { return indexOf(buttons_, title); }

// A highlight in range wins; otherwise it is the first button that is not cancel, unless that one
// is destructive. "Copy", "Cancel" gives 0, while "Delete", "Copy", "Cancel" gives -1.
int ActionSheet::highlightedButtonIndex() const {
    if (highlighted_ >= 0 && highlighted_ < numberOfButtons()) return highlighted_;
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_)
            // A destructive first action is never the default: Return then picks nothing.
            return i == destructiveIndex_ ? -1 : i;
    return -1;
}

void ActionSheet::setHighlightedButtonIndex(int index) { display::change(highlighted_, index); }

// The common path of the three show methods, which differ only in the view and the kind they pass.
// It does nothing if the sheet is already up or is not owned by a shared_ptr.
void ActionSheet::present(const ViewPtr& from, std::string kind) {
    display::mark();
    if (visible_) return;
    auto self = Weak<ActionSheet>(this).lock();
    if (!self) return;
    if (auto d = delegate_.lock()) d->willPresentActionSheet(*this);
    highlighted_ = -1;
    visible_ = true;
    shownAt_ = fnd::Clock::current().monotonic();
    shownFrom_ = std::move(kind);
    from_.reset(from.get());
    // Taken before the sheet joins the list, or it would count itself.
    const bool first = !overlayShows();
    g_visibleSheets.push_back(self);
    g_shownSheets.push_back(self);
    Keyboard::overlayShown(first);
    if (auto d = delegate_.lock()) d->didPresentActionSheet(*this);
}

void ActionSheet::showInView(const ViewPtr& view) { present(view, "view"); }
void ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>& tabBar) { present(tabBar, "tabBar"); }
void ActionSheet::showFromToolbar(const std::shared_ptr<Toolbar>& toolbar) { present(toolbar, "toolbar"); }

// Same order as for an alert: click, will dismiss, removal, keyboard, did dismiss. visible_ is
// false by the last call, so the delegate may present the sheet again from there.
void ActionSheet::finish(int index, bool clicked) {
    display::mark();
    if (!visible_) return;
    // Keeps the sheet alive for the last delegate call, after the visible list has let go of it.
    auto self = Weak<ActionSheet>(this).lock();
    auto d = delegate_.lock();
    if (clicked && d) d->actionSheetClickedButtonAtIndex(*this, index);
    if (d) d->actionSheetWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    dropFrom(g_visibleSheets, this);
    Keyboard::overlayDismissed();
    if (d) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

void ActionSheet::pressButtonAtIndex(int index) {
    if (index < 0 || index >= numberOfButtons()) return;
    finish(index, true);
}

// Dismissal by code: no click callback, and the index is passed on unchecked.
void ActionSheet::dismissWithClickedButtonIndexAnimated(int index, bool) { finish(index, false); }

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return g_visibleSheets; }
const std::vector<std::shared_ptr<ActionSheet>>& ActionSheet::shownSheets() { return g_shownSheets; }
// Empties both lists and resets the flags without telling any delegate, so code waiting for a
// dismiss callback will not get one.
void ActionSheet::clearShownSheets() {
    g_shownSheets.clear();
    auto visible = g_visibleSheets;
    g_visibleSheets.clear();
    for (const auto& s : visible) s->visible_ = false;
    Keyboard::forgetOverlays();
}

}  // namespace ui
