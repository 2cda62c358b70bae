// The keyboard, text fields and text views.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Overlays.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

namespace {

// There is one keyboard for the whole program, and these globals are its state, shared by text
// fields and text views. They are updated before the notifications go out, so an observer that
// asks Keyboard sees the new state.
bool g_visible = false;
// With a hardware keyboard the standard keyboard has height 0, yet it still counts as visible and
// posts its notifications. A custom input view keeps its own height.
bool g_hardware = false;
bool g_keyboardFocus = true;
// In screen coordinates. It keeps the last shown frame after hiding, so it means something only
// while g_visible is true; Keyboard::frame() returns an empty rect otherwise.
Rect g_frame;
ViewPtr g_inputView, g_accessoryView;
// How many FocusSwitch objects are alive. While it is above 0, inputEnded does nothing, so moving
// from one field to another does not hide the keyboard in between. A count, not a flag, lets
// switches nest.
int g_switching = 0;

// The keyboard under an alert or a sheet: the input that had the focus as the first came up,
// and whether the focused input behind them waits for its keyboard (with its views).
Weak<View> g_behind;
// Needed beside the two views because both may be null for an input that waits for the standard
// keyboard.
bool g_held = false;
ViewPtr g_heldInputView, g_heldAccessoryView;

fnd::Value rectValue(Rect r) {
    fnd::ValueMap m;
    m["x"] = r.x();
    m["y"] = r.y();
    m["width"] = r.width();
    m["height"] = r.height();
    return fnd::Value(std::move(m));
}

// The reverse of rectValue. A member that yields no number counts as 0, so a notification without
// frames reads as an empty rect.
Rect valueRect(const fnd::Value& v) {
    auto num = [&](const char* k) { return v[k].real().value_or(0.0); };
    return Rect(num("x"), num("y"), num("width"), num("height"));
}

void post(const char* name, Rect begin, Rect end) {
    fnd::ValueMap info;
    info[kKeyboardFrameBeginUserInfoKey] = rectValue(begin);
    info[kKeyboardFrameEndUserInfoKey] = rectValue(end);
    info[kKeyboardAnimationDurationUserInfoKey] = Keyboard::kAnimationDuration;
    info[kKeyboardAnimationCurveUserInfoKey] = Keyboard::kAnimationCurve;
    fnd::NotificationCenter::defaultCenter().post(name, {}, fnd::Value(std::move(info)));
}

// The did-show and did-hide notifications go through the run loop, to come after the code that
// caused them. The name is captured as a bare pointer, so it must outlive the callback, as a
// string constant does.
void postLater(const char* name, Rect begin, Rect end) {
    fnd::RunLoop::current().perform([name, begin, end] { post(name, begin, end); });
}

// The character boundary before a position (the start of the character it is in, or of the
// one before a boundary); 0 at the start.
std::size_t boundaryBefore(const std::vector<std::size_t>& stops, std::size_t position) {
    // lower_bound finds the first stop at or after the position, so the one before it is strictly
    // smaller. For a letter, a two-unit emoji and a letter the stops are 0, 1, 3, 4: position 3
    // gives 1, and so does 2.
    auto it = std::lower_bound(stops.begin(), stops.end(), position);
    return it == stops.begin() ? 0 : *std::prev(it);
}

// The character before a position, as a range (empty at the start).
Range characterBefore(std::string_view text, std::size_t position) {
    const auto stops = characterBoundaries(text);
    // A position inside a character is first moved to that character's start, so the range found
    // covers one whole character before it and never half a surrogate pair. Empty text has the
    // single stop 0 and gives an empty range.
    const std::size_t at = std::min(snappedToCharacter(text, position), stops.back());
    const std::size_t from = boundaryBefore(stops, at);
    return Range{from, at - from};
}

// What a secure field shows in place of each character (as the renderer draws it).
constexpr char32_t kSecureDot = U'\u2022';

// Where each character boundary of a line stands, from the line's start: the line is
// `line` of the text, drawn in the font (a secure field's characters as dots).
struct Stop {
    std::size_t at;
    double x;
};
// Walks the text once by code point, counting UTF-16 units, and records a stop where the count
// meets a character boundary. A letter, a two-unit emoji and a letter give stops at 0, 1, 3 and 4.
// The result has at least one stop, so callers may use back() unchecked.
std::vector<Stop> stopsOf(std::string_view text, Range line, const Font& font, bool secure) {
    const std::vector<std::size_t> bounds = characterBoundaries(text);
    const std::u32string chars = decodeUtf8(text);
    // As drawn: an emoji sequence is as wide as its one picture.
    const std::vector<double> advances = secure ? std::vector<double>() : TextMetrics::advances(chars, font);
    std::vector<Stop> out;
    std::size_t units = 0, next = 0;
    double x = 0;
    // Both units and bounds rise, so next only moves forward. Code points inside a grapheme
    // cluster add their width to x but leave no stop, which keeps the caret out of the cluster.
    auto mark = [&] {
        while (next < bounds.size() && bounds[next] < units) ++next;
        if (next < bounds.size() && bounds[next] == units && units >= line.location) out.push_back(Stop{units, x});
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Stops at the line's end without adding the next character's width; the mark() after the
        // loop then records the end itself.
        if (units >= line.location + line.length) break;
        mark();
        if (units >= line.location) x += secure ? TextMetrics::advance(kSecureDot, font) : advances[i];
        // Code points from U+10000 up take a surrogate pair in UTF-16, and positions are counted
        // in those units.
        units += c >= 0x10000 ? 2 : 1;
    }
    if (units <= line.location + line.length) mark();
    // A line that starts past the text reaches no boundary; one stop at its start keeps the result
    // non-empty.
    if (out.empty()) out.push_back(Stop{line.location, 0});
    return out;
}

// The stop nearest an x from the line's start, or (within) the last one at or before it
// that starts a character of the line.
std::size_t stopAt(const std::vector<Stop>& stops, double x, bool within) {
    // With stops at x 0, 10 and 20, x 17 gives the third stop as nearest, but the second with
    // `within`, since the last stop ends the line and starts no character. At an exact halfway
    // point the earlier stop stays, as the comparison is strict.
    std::size_t best = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (within ? stops[i].x <= x && i + 1 < stops.size() : std::fabs(stops[i].x - x) < std::fabs(stops[best].x - x))
            best = i;
    }
    return stops[best].at;
}

// Where a line starts in a box by the alignment.
double alignedX(TextAlignment alignment, double left, double room, double width) {
    if (alignment == TextAlignment::Center) return left + (room - width) / 2;
    if (alignment == TextAlignment::Right) return left + room - width;
    return left;
}

// The room a caret takes at the end of a scrolled line.
constexpr double kCaretRoom = 2;

}  // namespace

// The anchor may lie after the caret, when the selection was stretched backwards: anchor 5 and
// caret 2 give location 2, length 3. Ordering the ends first keeps the unsigned subtraction from
// wrapping.
Range TextSelection::range() const {
    return Range{std::min(anchor, caret), anchor > caret ? anchor - caret : caret - anchor};
}

TextSelection TextSelection::clamped(std::size_t units) const {
    return TextSelection{std::min(anchor, units), std::min(caret, units)};
}

// With boundaries 0, 1, 3, 4 and the caret at 1, one step right lands on 3, past the whole emoji.
// Without extending, a selection from 1 to 3 collapses to 1 on a move left and to 3 on a move
// right, however many characters were asked for.
TextSelection TextSelection::movedBy(std::string_view text, int characters, bool extend) const {
    const auto stops = characterBoundaries(text);
    const TextSelection s = clamped(stops.back());
    if (!extend && !s.empty() && characters != 0) {
        const Range r = s.range();
        return at(characters < 0 ? r.location : r.location + r.length);
    }
    const std::size_t from = snappedToCharacter(text, s.caret);
    // Signed on purpose: a step before the start gives a negative index that the clamp below turns
    // into the first stop, where an unsigned one would wrap to the end.
    const auto i = static_cast<long>(std::lower_bound(stops.begin(), stops.end(), from) - stops.begin()) + characters;
    const std::size_t to = stops[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(stops.size()) - 1))];
    return extend ? TextSelection{s.anchor, to} : at(to);
}

TextSelection TextSelection::movedTo(std::string_view text, std::size_t position, bool extend) const {
    const std::size_t to = snappedToCharacter(text, position);
    // The stored anchor may date from a longer text, so it is clamped before it is reused.
    return extend ? TextSelection{clamped(utf16Length(text)).anchor, to} : at(to);
}

TextSelection TextSelection::word(std::string_view text, std::size_t position) {
    const Range r = wordRangeAt(text, position);
    // The caret goes to the word's end, so extending afterwards moves that end and keeps the
    // start.
    return TextSelection{r.location, r.location + r.length};
}

std::size_t snappedToCharacter(std::string_view text, std::size_t position) {
    const auto stops = characterBoundaries(text);
    if (position >= stops.back()) return stops.back();
    // Takes the last stop at or before the position, so a position inside a character goes back to
    // its start, not on to its end. The check above makes sure there is a later stop, and the
    // first one is 0, so std::prev has something to step to.
    return *std::prev(std::upper_bound(stops.begin(), stops.end(), position));
}

std::string substringUtf16(std::string_view text, Range range) {
    const std::size_t units = utf16Length(text);
    const std::size_t from = std::min(range.location, units), to = std::min(range.location + range.length, units);
    // The tail is cut before the head, because cutting the head first would shift the offsets of
    // the tail. For "hello" and the range 1, 3: cutting from 4 leaves "hell", then cutting the
    // first unit leaves "ell".
    return replaceUtf16Range(replaceUtf16Range(text, Range{to, units - to}, ""), Range{0, from}, "");
}

KeyboardInfo keyboardInfo(const fnd::Notification& n) {
    KeyboardInfo k;
    const fnd::Value& info = n.userInfo;
    k.frameBegin = valueRect(info[kKeyboardFrameBeginUserInfoKey]);
    k.frameEnd = valueRect(info[kKeyboardFrameEndUserInfoKey]);
    // Duration and curve keep the defaults of KeyboardInfo when the notification lacks them.
    k.animationDuration = info[kKeyboardAnimationDurationUserInfoKey].real().value_or(k.animationDuration);
    k.animationCurve = static_cast<int>(info[kKeyboardAnimationCurveUserInfoKey].integer().value_or(k.animationCurve));
    return k;
}

bool Keyboard::isVisible() { return g_visible; }
Rect Keyboard::frame() { return g_visible ? g_frame : Rect(); }
ViewPtr Keyboard::inputView() { return g_inputView; }

// Lives for the scope in which an input takes the focus. Counting down in the destructor covers
// the early return of a focus change that fails.
Keyboard::FocusSwitch::FocusSwitch() { ++g_switching; }
Keyboard::FocusSwitch::~FocusSwitch() { --g_switching; }

void Keyboard::setHardwareKeyboard(bool attached) { g_hardware = attached; }
bool Keyboard::hasHardwareKeyboard() { return g_hardware; }

void Keyboard::setHasKeyboardFocus(bool focused) { display::change(g_keyboardFocus, focused); }
bool Keyboard::hasKeyboardFocus() { return g_keyboardFocus; }

namespace {

// Also used to swap one keyboard for another. A hidden keyboard starts from just below the screen,
// a visible one from its present frame, so observers see the true change. On a 480-point-high
// screen, a 200-point input view ends at y 280.
void showKeyboard(const ViewPtr& inputView, const ViewPtr& accessoryView) {
    Rect screen = Screen::mainScreen().bounds();
    double h = inputView ? inputView->frame().height() : g_hardware ? 0 : Keyboard::kDefaultHeight;
    if (accessoryView) h += accessoryView->frame().height();
    Rect begin = g_visible ? g_frame : Rect(0, screen.height(), screen.width(), h);
    Rect end(0, screen.height() - h, screen.width(), h);
    // An input view that is shown again is left where it is; a different one must leave the window
    // first, or both would show.
    if (g_inputView && g_inputView != inputView) g_inputView->removeFromSuperview();
    g_inputView = inputView;
    g_accessoryView = accessoryView;
    if (inputView) {
        // The input view takes the keyboard's place on screen.
        inputView->setFrame(Rect(0, end.y(), screen.width(), inputView->frame().height()));
        if (auto w = Application::sharedApplication().keyWindow()) w->addSubview(inputView);
    }
    g_visible = true;
    g_frame = end;
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillShowNotification, begin, end);
    postLater(kKeyboardDidShowNotification, begin, end);
}

void hideKeyboard() {
    // Hiding twice posts nothing the second time, so callers need not check whether the keyboard
    // is up.
    if (!g_visible) return;
    Rect screen = Screen::mainScreen().bounds();
    Rect begin = g_frame;
    Rect end(0, screen.height(), screen.width(), g_frame.height());
    g_visible = false;
    // Views and flag are cleared before the posts below, so an observer that shows a keyboard
    // again from its callback does not have its state wiped afterwards.
    if (g_inputView) {
        g_inputView->removeFromSuperview();
        g_inputView.reset();
    }
    g_accessoryView.reset();
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillHideNotification, begin, end);
    postLater(kKeyboardDidHideNotification, begin, end);
}

void hold(ViewPtr inputView, ViewPtr accessoryView) {
    g_held = true;
    g_heldInputView = std::move(inputView);
    g_heldAccessoryView = std::move(accessoryView);
}

void letGo() {
    g_held = false;
    g_heldInputView.reset();
    g_heldAccessoryView.reset();
}

}  // namespace

// Called when an input gets the focus and again by reloadInputViews. It either shows the keyboard
// at once or, for an input behind an alert or sheet, stores its views for overlayDismissed to pick
// up.
void Keyboard::inputBegan(const View& input, const ViewPtr& inputView, const ViewPtr& accessoryView) {
    if (behindOverlay(input)) {
        // Its keyboard comes once the alerts and sheets in front have gone.
        hold(inputView, accessoryView);
        hideKeyboard();
        return;
    }
    // This keyboard takes the place of one still waiting, whose views must not come back later.
    letGo();
    showKeyboard(inputView, accessoryView);
}

void Keyboard::inputEnded(const View& input) {
    // The input taking the focus shows its own keyboard straight after, starting from the frame
    // now on screen.
    if (g_switching > 0) return;
    // Let go of by the input itself (from code, or as it left its window): not given back.
    if (g_behind.address() == &input) g_behind.reset();
    // An input behind an overlay has no keyboard up, just one waiting; a keyboard on screen then
    // belongs to an input in front and must stay.
    if (behindOverlay(input)) letGo();
    else hideKeyboard();
}

void Keyboard::overlayShown(bool first) {
    const auto focus = View::currentFirstResponder();
    // Recorded for the first overlay alone: by the second, the focus may be in the first one's own
    // field, and the input to go back to would be lost.
    if (first) g_behind.reset(focus.get());
    if (!g_visible || !focus || !behindOverlay(*focus)) return;
    // Must come before hideKeyboard, which resets the very views being stored.
    hold(g_inputView, g_accessoryView);
    hideKeyboard();
}

// Three outcomes: the focused input is in front again and gets its waiting keyboard; nothing has
// the focus and overlays remain, so nothing happens; or the last overlay has gone and the focus
// returns to the input recorded by overlayShown.
void Keyboard::overlayDismissed() {
    const auto focus = View::currentFirstResponder();
    const bool last = !overlayShows();
    // Locked before g_behind is reset below, so the view stays reachable for the rest of the call.
    const auto behind = last ? g_behind.lock() : nullptr;
    if (last) g_behind.reset();
    if (focus) {
        // The input with the focus is in front again: its keyboard comes back.
        if (!g_held || behindOverlay(*focus)) return;
        // Copies, because letGo() empties the globals and showKeyboard takes its views by
        // reference.
        const ViewPtr inputView = g_heldInputView, accessoryView = g_heldAccessoryView;
        letGo();
        showKeyboard(inputView, accessoryView);
        return;
    }
    if (!last) return;
    letGo();
    // The focus was an alert's own field's: back to the input that had it before.
    if (behind && behind->window() && behind->isEffectivelyVisible()) behind->becomeFirstResponder();
}

// Drops the waiting keyboard and the input to return to without showing or focusing anything.
void Keyboard::forgetOverlays() {
    g_behind.reset();
    letGo();
}

// ---- TextField

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

TextField::~TextField() = default;

// Unlike an edit by the user, this asks no delegate and sends no EditingChanged event.
void TextField::setText(std::string t) {
    display::change(text_, std::move(t));
    select(TextSelection::at(utf16Length(text_)));
}

std::size_t TextField::caretPosition() const { return std::min(selection_.caret, utf16Length(text_)); }

// Selection changes pass through here so that the scroll follows the caret. The order matters:
// scrollOffset() reads the new selection and the old scroll_ to find the least move.
void TextField::select(TextSelection s) {
    display::change(selection_, s);
    scroll_ = scrollOffset();
}

void TextField::setSelectedRange(Range r) {
    select(TextSelection{r.location, r.location + r.length}.clamped(utf16Length(text_)));
}

std::string TextField::selectedText() const {
    if (isSecureTextEntry()) return {};
    return substringUtf16(text_, selectedRange());
}

void TextField::moveCaret(int characters, bool extend) { select(selection_.movedBy(text_, characters, extend)); }

void TextField::placeCaret(std::size_t position, bool extend) { select(selection_.movedTo(text_, position, extend)); }

void TextField::selectWordAt(std::size_t position) { select(TextSelection::word(text_, position)); }

void TextField::selectAll() { select(TextSelection{0, utf16Length(text_)}); }

void TextField::setMarkedText(std::string text) {
    display::change(marked_, std::move(text));
    // Composed text takes room in the line before the caret, so the caret may have left the view.
    scroll_ = scrollOffset();
}

bool TextField::showsSideView(TextFieldViewMode mode) const {
    return mode == TextFieldViewMode::Always || (mode == TextFieldViewMode::WhileEditing && isEditing()) ||
           (mode == TextFieldViewMode::UnlessEditing && !isEditing());
}

// Padding and side views do not add up; the larger wins. A rounded-rect field 200 wide has its
// text from 7, 186 wide; with a 30-point left view showing, from 30 and 163 wide.
Rect TextField::textRect() const {
    const Rect b = bounds();
    double left = 0, right = 0;
    if (!shownBackground()) {
        switch (borderStyle_) {
        case TextBorderStyle::RoundedRect: left = right = 7; break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel: left = right = 2; break;
        case TextBorderStyle::None: break;
        }
    }
    if (dynamic_cast<const SearchBar*>(superview().get())) left = 26;  // the magnifier's room
    if (leftView_ && !leftView_->isHidden() && showsSideView(leftMode_))
        left = std::max(left, leftView_->frame().width());
    if (rightView_ && !rightView_->isHidden() && showsSideView(rightMode_))
        right = std::max(right, rightView_->frame().width());
    return Rect(b.x() + left, b.y(), std::max(0.0, b.width() - left - right), b.height());
}

// The width is the x of the last stop up to the position, so a position inside a character gives
// the width up to that character's start.
double TextField::widthUpTo(std::size_t position) const {
    const auto stops = stopsOf(text_, Range{0, std::min(position, utf16Length(text_))}, font_, isSecureTextEntry());
    return stops.back().x;
}

double TextField::lineWidth() const { return widthUpTo(utf16Length(text_)) + TextMetrics::widthOf(marked_, font_); }

// The caret stands after the composed text, which is drawn at the caret's position in the text.
double TextField::caretX() const { return widthUpTo(caretPosition()) + TextMetrics::widthOf(marked_, font_); }

double TextField::scrollOffset() const {
    if (!isEditing()) return 0;
    const double room = textRect().width(), width = lineWidth();
    if (width <= room) return 0;
    const double caret = caretX();
    // The least move from where it was that shows the caret, and no room left after the end.
    const double shown = std::clamp(scroll_, std::min(caret, caret + kCaretRoom - room), caret);
    return std::clamp(shown, 0.0, std::max(0.0, width + kCaretRoom - room));
}

Rect TextField::editingLineRect() const {
    const Rect box = textRect();
    const double width = lineWidth();
    const double x = width <= box.width() ? alignedX(alignment_, box.x(), box.width(), width)
                                          : box.x() - scrollOffset();
    return Rect(x, box.y(), width, box.height());
}

Rect TextField::caretRect() const {
    const Rect line = editingLineRect();
    const double h = TextMetrics::lineHeight(font_);
    return Rect(line.x() + caretX() - 1, line.midY() - h / 2, 2, h);
}

Rect TextField::selectionRect() const {
    const Range r = selectedRange();
    // While something is being composed, it pushes the following text along, so a band measured on
    // the text alone would not match the line.
    if (r.length == 0 || !marked_.empty()) return Rect();
    const Rect line = editingLineRect();
    const double h = TextMetrics::lineHeight(font_);
    const double from = widthUpTo(r.location);
    return Rect(line.x() + from, line.midY() - h / 2, widthUpTo(r.location + r.length) - from, h);
}

std::size_t TextField::closestPositionToPoint(Point p, bool within) const {
    const auto stops = stopsOf(text_, Range{0, utf16Length(text_)}, font_, isSecureTextEntry());
    // Subtracting the line's own start undoes both the alignment and the scroll.
    return stopAt(stops, p.x - editingLineRect().x(), within);
}

void TextField::setLeftView(ViewPtr v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(ViewPtr v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

Rect TextField::leftViewRect() const {
    if (!leftView_) return Rect();
    const Rect b = bounds();
    const Size s = leftView_->frame().size;
    return Rect(b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::rightViewRect() const {
    if (!rightView_) return Rect();
    const Rect b = bounds();
    const Size s = rightView_->frame().size;
    return Rect(b.maxX() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height);
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    if (leftView_) leftView_->setFrame(leftViewRect());
    if (rightView_) rightView_->setFrame(rightViewRect());
}

// The delegate may refuse before anything changes. After that come the focus, the optional
// clearing, the caret, the delegate, the actions and last the keyboard. `keep` holds the field
// alive through callbacks that may drop the last reference to it.
bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    {
        // Keeps the resigning input from hiding the keyboard. The scope closes before the
        // callbacks below, so a resign made by one of them hides it as usual.
        Keyboard::FocusSwitch sw;
        if (!View::becomeFirstResponder()) return false;
    }
    if (clearsOnBegin_ && !text_.empty()) {
        text_.clear();
        display::mark();
    }
    // The text may just have been cleared, and the line scrolls from now on because the field is
    // editing; select() settles both.
    select(selection_.clamped(utf16Length(text_)));
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    // Asked again, since the delegate or an action may have given the focus away; showing the
    // keyboard then would leave it up for no one.
    if (isFirstResponder()) Keyboard::inputBegan(*this, inputView_, accessoryView_);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    // From here the field no longer counts as editing, so the select() below also sets the scroll
    // back to 0. Text still being composed is dropped, not committed.
    View::resignFirstResponder();
    setMarkedText("");
    select(TextSelection::at(caretPosition()));
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    Keyboard::inputEnded(*this);
    return true;
}

void TextField::reloadInputViews() {
    if (isFirstResponder()) Keyboard::inputBegan(*this, inputView_, accessoryView_);
}

// The way in for insertText and deleteBackward: the delegate is asked first, and a refusal leaves
// text and caret alone. Replacing range 1, 3 of "hello" with "i" gives "hio" with the caret at 2.
bool TextField::replace(Range r, const std::string& s) {
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, r, s))
        return false;
    text_ = replaceUtf16Range(text_, r, s);
    display::mark();
    // Clamped because a range reaching past the end would otherwise put the caret outside the
    // text.
    select(TextSelection::at(std::min(r.location + utf16Length(s), utf16Length(text_))));
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, keep);
    return true;
}

bool TextField::insertText(const std::string& text) { return replace(selectedRange(), text); }

// Removes a whole character, so an emoji of two units goes in one press. False means either that
// nothing stood before the caret or that the delegate refused.
bool TextField::deleteBackward() {
    if (const Range r = selectedRange(); r.length > 0) return replace(r, "");
    const Range before = characterBefore(text_, caretPosition());
    if (before.length == 0) return false;
    return replace(before, "");
}

bool TextField::clearText() {
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    display::mark();
    select(TextSelection{});
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::pressReturn() {
    auto keep = Weak<TextField>(this).lock();
    bool ok = true;
    if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
    if (!ok) return;
    // Counted before sending, because an action may add or remove actions while it runs.
    bool ends = actionCount(ControlEventEditingDidEndOnExit) > 0;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (ends) resignFirstResponder();
}

// ---- TextView

TextView::TextView() = default;

TextView::TextView(Rect frame) : ScrollView(frame) {}

TextView::~TextView() = default;

void TextView::setText(std::string t) {
    display::change(text_, std::move(t));
    // Before select(), which scrolls to the caret and needs the content size of the new text for
    // that.
    fitContent();
    select(TextSelection::at(utf16Length(text_)));
}

void TextView::setFont(Font f) {
    display::change(font_, std::move(f));
    fitContent();
}

void TextView::setTextContainerInset(EdgeInsets i) {
    display::change(textInset_, i);
    fitContent();
}

void TextView::setMarkedText(std::string text) {
    display::change(marked_, std::move(text));
    // Composed text wraps along with the rest and may add lines, so the content size must be
    // settled before scrolling.
    fitContent();
    scrollToCaret();
}

void TextView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    fitContent();
}

// Forgets the line-end flag and the remembered column, so a method that wants either must set it
// after this call, as moveCaretToLineEdge and moveCaretByLines do. The flag needs its own redraw:
// the caret can change lines while the selection stays equal.
void TextView::select(TextSelection s) {
    display::change(selection_, s);
    if (std::exchange(caretAtLineEnd_, false)) display::mark();
    column_.reset();
    scrollToCaret();
}

void TextView::moveCaret(int characters, bool extend) { select(selection_.movedBy(text_, characters, extend)); }

void TextView::placeCaret(std::size_t position, bool extend) { select(selection_.movedTo(text_, position, extend)); }

void TextView::selectWordAt(std::size_t position) { select(TextSelection::word(text_, position)); }

void TextView::selectAll() { select(TextSelection{0, utf16Length(text_)}); }

std::string TextView::selectedText() const {
    return substringUtf16(text_, selection_.clamped(utf16Length(text_)).range());
}

void TextView::setDelegate(TextViewDelegate* d) {
    delegate_.reset(d);
    // The base class keeps its own delegate for scrolling, so both must be set together.
    ScrollView::setDelegate(d);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = Weak<TextView>(this).lock();
    if (editable_)
        if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    {
        Keyboard::FocusSwitch sw;
        if (!View::becomeFirstResponder()) return false;
    }
    // A read-only view may take the focus, but it asks and tells its delegate nothing and brings
    // up no keyboard.
    if (!editable_) return true;
    if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
    if (isFirstResponder()) Keyboard::inputBegan(*this, inputView_, nullptr);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = Weak<TextView>(this).lock();
    if (editable_)
        if (auto d = delegate_.lock(); d && !d->textViewShouldEndEditing(*this)) return false;
    View::resignFirstResponder();
    setMarkedText("");
    if (!editable_) return true;
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    Keyboard::inputEnded(*this);
    return true;
}

void TextView::reloadInputViews() {
    if (isFirstResponder() && editable_) Keyboard::inputBegan(*this, inputView_, nullptr);
}

bool TextView::replace(Range r, const std::string& s) {
    if (!editable_) return false;
    auto keep = Weak<TextView>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textViewShouldChangeTextInRangeReplacementText(*this, r, s)) return false;
    text_ = replaceUtf16Range(text_, r, s);
    display::mark();
    // The new lines are measured before select() scrolls to the caret, which may stand on a line
    // that did not exist before.
    fitContent();
    select(TextSelection::at(r.location + utf16Length(s)));
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, keep);
    return true;
}

bool TextView::insertText(const std::string& text) {
    const std::size_t len = utf16Length(text_);
    const Range selected = selectedRange();
    // A selection that reaches past the text is not used; the new text then goes to the end.
    return replace(selected.location + selected.length <= len ? selected : Range{len, 0}, text);
}

bool TextView::deleteBackward() {
    const std::size_t len = utf16Length(text_);
    const Range selected = selectedRange();
    if (selected.length > 0 && selected.location + selected.length <= len) return replace(selected, "");
    const Range before = characterBefore(text_, std::min(selected.location, len));
    if (before.length == 0) return false;
    return replace(before, "");
}

// Returns the width asked for, or the present width when that is 0 or less, with the height the
// wrapped text needs. A width of 100 without insets leaves 90 for the lines. Empty text needs just
// the vertical insets.
Size TextView::sizeThatFits(Size size) const {
    double w = size.width > 0 ? size.width : bounds().width();
    const double room = std::max(0.0, w - 10 - textInset_.left - textInset_.right);
    Size s = text_.empty()
                 ? Size{0, 0}
                 : TextMetrics::measureLines(*lines_.lines(text_, font_, room, LineBreakMode::WordWrap), font_, room);
    return Size{w, s.height + textInset_.top + textInset_.bottom};
}

std::vector<std::string> TextView::displayedLines() const {
    if (text_.empty()) return {};
    return *lines_.lines(text_, font_, containerRect().width(), LineBreakMode::WordWrap);
}

// The height is 0 because the text decides it. Without insets, a view 320 wide gives a container
// from x 5, 310 wide; the minimum of 1 keeps a very narrow view from a zero or negative line
// width.
Rect TextView::containerRect() const {
    // Five points of padding on each side of the line, as the phone's text container has.
    const double room = std::max(1.0, bounds().width() - textInset_.left - textInset_.right - 10);
    return Rect(textInset_.left + 5, textInset_.top, room, 0);
}

namespace {

// A text laid out in a text view's container: its lines, and where a position stands.
struct ViewLines {
    ViewLines(std::string text, const Font& font, const Rect& container, TextAlignment alignment)
        : text(std::move(text)),
          font(font),
          box(container),
          alignment(alignment),
          ranges(TextMetrics::lineRanges(this->text, font, container.width())),
          lineHeight(TextMetrics::lineHeight(font)) {}

    // The line a position stands on: the last that starts at or before it (at a wrap, the
    // start of the next line), or with `lineEnd` at a wrap the line before, whose end it is.
    std::size_t row(std::size_t position, bool lineEnd = false) const {
        std::size_t r = 0;
        while (r + 1 < ranges.size() && ranges[r + 1].location <= position) ++r;
        // For four characters wrapped after two, position 2 is on the second line, and with
        // lineEnd on the first.
        if (lineEnd && wrapsAt(r, position)) --r;
        return r;
    }
    // Whether line r starts where the line before it ends (a wrap, not a line break).
    bool wrapsAt(std::size_t r, std::size_t position) const {
        return r > 0 && r < ranges.size() && ranges[r].location == position &&
               ranges[r - 1].location + ranges[r - 1].length == position;
    }
    std::vector<Stop> stops(std::size_t r) const { return stopsOf(text, ranges[r], font, false); }
    // Where a caret can stand on a line: where the line wraps, its end is the next line's
    // start, which is left to that line.
    std::vector<Stop> caretStops(std::size_t r) const {
        std::vector<Stop> s = stops(r);
        // Keeps at least one stop, so a line of a single stop can still take the caret.
        if (r + 1 < ranges.size() && s.size() > 1 && s.back().at == ranges[r + 1].location) s.pop_back();
        return s;
    }
    // The character boundary of a line nearest an x.
    std::size_t nearest(std::size_t r, double x) const { return stopAt(caretStops(r), x - left(r), false); }
    double left(std::size_t r) const { return alignedX(alignment, box.x(), box.width(), stops(r).back().x); }
    double top(std::size_t r) const { return box.y() + lineHeight * static_cast<double>(r); }
    // The x of a position on its line.
    double x(std::size_t r, std::size_t position) const {
        // Uses the last stop at or before the position, so one inside a character stands at that
        // character's start.
        double at = 0;
        for (const Stop& s : stops(r))
            if (s.at <= position) at = s.x;
        return left(r) + at;
    }

    // Must stay declared before ranges: members are initialised in this order, and ranges is
    // computed from this copy, the constructor's argument having been moved away.
    std::string text;
    Font font;
    Rect box;
    TextAlignment alignment;
    std::vector<Range> ranges;
    double lineHeight;
};

}  // namespace

// At least 1, so that empty text still has a line for the caret. Composed text is laid out in
// place at the caret, as it can change the wrapping.
std::size_t TextView::lineCount() const {
    if (marked_.empty()) return std::max<std::size_t>(displayedLines().size(), 1);
    const std::size_t caret = std::min(selection_.caret, utf16Length(text_));
    return std::max<std::size_t>(
        TextMetrics::lineRanges(replaceUtf16Range(text_, Range{caret, 0}, marked_), font_, containerRect().width())
            .size(),
        1);
}

// The furthest scroll in whole lines. With 20-point lines, a top inset of 8, ten lines and a
// height of 100, 108 points lie below, or 5.4 lines, so the result is 6. The 1e-9 keeps rounding
// errors from pushing an exact multiple up a line.
double TextView::lastRestingLine() const {
    const double lh = TextMetrics::lineHeight(font_);
    const double below = textInset_.top + lh * static_cast<double>(lineCount()) - bounds().height();
    return std::max(0.0, std::ceil(below / lh - 1e-9));
}

// The lines wholly in view, with the end excluded. With 20-point lines, a top inset of 8, an
// offset of 40 and a height of 100, first is 2 and end is 6: four lines.
std::pair<std::size_t, std::size_t> TextView::shownLines() const {
    const double lh = TextMetrics::lineHeight(font_), top = textInset_.top;
    const double y = contentOffset().y, height = bounds().height();
    const std::size_t n = lineCount();
    const auto first = std::min(n, static_cast<std::size_t>(std::max(0.0, std::ceil((y - top) / lh - 1e-9))));
    auto end = std::min(n, static_cast<std::size_t>(std::max(0.0, std::floor((y + height - top) / lh + 1e-9))));
    // A box lower than a line still shows the line it stands on.
    if (end <= first) end = std::min(n, first + 1);
    return {first, end};
}

// Rounds to the nearest whole line: with 20-point lines, an offset of 47 rests at 40. It clamps
// again because that line may lie beyond the scroll range.
Point TextView::restingOffset(Point p) const {
    const Point inside = clamp(p);
    const double lh = TextMetrics::lineHeight(font_);
    const double line = std::clamp(std::round(inside.y / lh), 0.0, lastRestingLine());
    return clamp(Point{inside.x, line * lh});
}

void TextView::fitContent() {
    if (bounds().width() <= 0) {
        setContentSize(Size{0, 0});
        return;
    }
    const double lh = TextMetrics::lineHeight(font_);
    const double height = lh * static_cast<double>(lineCount()) + textInset_.top + textInset_.bottom;
    // Room to rest with the last line whole at the bottom, on a whole line.
    const double last = lastRestingLine();
    setContentSize(Size{bounds().width(), last > 0 ? std::max(height, last * lh + bounds().height()) : height});
    // Text taken away leaves no room below its end.
    if (const Point rest = restingOffset(contentOffset());
        rest != contentOffset() && !isDragging() && !isDecelerating())
        applyOffset(rest);
}

void TextView::scrollToCaret() {
    if (!isFirstResponder() || bounds().height() <= 0) return;
    // The least scroll by whole lines that shows the caret's line whole.
    const double lh = TextMetrics::lineHeight(font_);
    const double row = std::round((caretRect().y() - textInset_.top) / lh);
    const double lowest = std::ceil((textInset_.top + (row + 1) * lh - bounds().height()) / lh - 1e-9);
    const double now = std::round(contentOffset().y / lh);
    const double line = std::clamp(std::min(std::max(now, lowest), row), 0.0, lastRestingLine());
    const Point to = clamp(Point{contentOffset().x, line * lh});
    if (to != contentOffset()) setContentOffset(to);
}

void TextView::moveCaretByLines(int lines, bool extend) {
    const std::size_t units = utf16Length(text_);
    const TextSelection s = selection_.clamped(units);
    const Range r = s.range();
    const bool fromCaret = extend || s.empty();
    // Without extending, a selection is left from the edge on the side of the move.
    const std::size_t from = fromCaret ? s.caret : lines < 0 ? r.location : r.location + r.length;
    const ViewLines l(text_, font_, containerRect(), alignment_);
    const std::size_t row = l.row(from, fromCaret && caretAtLineEnd_);
    // Moving on through a short line keeps the x the caret started from, so it returns to that
    // column on the next long one.
    const double column = column_.value_or(l.x(row, from));
    // Signed, so that a move above the first line goes negative and becomes the text's start; one
    // past the last line becomes its end.
    const long to = static_cast<long>(row) + lines;
    const std::size_t position = to < 0 ? 0
                                 : to >= static_cast<long>(l.ranges.size())
                                     ? units
                                     : l.nearest(static_cast<std::size_t>(to), column);
    select(extend ? TextSelection{s.anchor, position} : TextSelection::at(position));
    // Set after select(), which resets it.
    column_ = column;
}

void TextView::moveCaretByPages(int pages, bool extend) {
    const auto [first, end] = shownLines();
    const int page = pages * static_cast<int>(std::max<std::size_t>(end - first, 1));
    const Point from = contentOffset();
    // Scrolls first and then moves the caret by the same number of lines, so it keeps its place in
    // the view where the text allows.
    setContentOffset(restingOffset(Point{from.x, from.y + page * TextMetrics::lineHeight(font_)}));
    moveCaretByLines(page, extend);
}

void TextView::moveCaretToLineEdge(bool end, bool extend) {
    const TextSelection s = selection_.clamped(utf16Length(text_));
    const Range r = s.range();
    const bool fromCaret = extend || s.empty();
    const std::size_t from = fromCaret ? s.caret : end ? r.location + r.length : r.location;
    const ViewLines l(text_, font_, containerRect(), alignment_);
    const std::size_t row = l.row(from, fromCaret && caretAtLineEnd_);
    // Uses stops(), not caretStops(), because here the end of a wrapped line is wanted although it
    // equals the next line's start.
    const std::size_t position = end ? l.stops(row).back().at : l.ranges[row].location;
    select(extend ? TextSelection{s.anchor, position} : TextSelection::at(position));
    // At a wrap the caret stays on the line it came along, where typing goes.
    if (end && l.wrapsAt(row + 1, position)) {
        // Set after select(), which clears it and has scrolled for the next line; hence the second
        // scroll.
        caretAtLineEnd_ = true;
        display::mark();
        scrollToCaret();
    }
}

Rect TextView::caretRect() const {
    const std::size_t units = utf16Length(text_), caret = std::min(selection_.caret, units);
    // Laid out with the composed text in place, since that may wrap the line differently; the
    // caret then stands after it.
    const ViewLines l(replaceUtf16Range(text_, Range{caret, 0}, marked_), font_, containerRect(), alignment_);
    const std::size_t at = caret + utf16Length(marked_);
    const std::size_t r = l.row(at, caretAtLineEnd_ && marked_.empty());
    return Rect(l.x(r, at) - 1, l.top(r), 2, l.lineHeight);
}

std::vector<Rect> TextView::selectionRects() const {
    const Range sel = selection_.clamped(utf16Length(text_)).range();
    if (sel.length == 0 || !marked_.empty()) return {};
    const ViewLines l(text_, font_, containerRect(), alignment_);
    const std::size_t end = sel.location + sel.length;
    std::vector<Rect> out;
    for (std::size_t r = l.row(sel.location); r <= l.row(end) && r < l.ranges.size(); ++r) {
        const Range line = l.ranges[r];
        const double from = l.x(r, std::max(sel.location, line.location));
        const double to = l.x(r, std::min(end, line.location + line.length));
        if (to > from) out.push_back(Rect(from, l.top(r), to - from, l.lineHeight));
    }
    return out;
}

std::size_t TextView::closestPositionToPoint(Point p, bool within) const {
    const ViewLines l(text_, font_, containerRect(), alignment_);
    const double row = std::floor((p.y - l.box.y()) / l.lineHeight);
    // A point above the text counts as on the first line and one below it as on the last.
    const auto r = static_cast<std::size_t>(std::clamp(row, 0.0, static_cast<double>(l.ranges.size() - 1)));
    return stopAt(l.stops(r), p.x - l.left(r), within);
}

}  // namespace ui
