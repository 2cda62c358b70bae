// The keyboard, text fields and text views.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

namespace {

bool g_visible = false;
bool g_hardware = false;
Rect g_frame;
ViewPtr g_inputView;
int g_switching = 0;

fnd::Value rectValue(Rect r) {
    fnd::ValueMap m;
    m["x"] = r.x();
    m["y"] = r.y();
    m["width"] = r.width();
    m["height"] = r.height();
    return fnd::Value(std::move(m));
}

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

void postLater(const char* name, Rect begin, Rect end) {
    fnd::RunLoop::current().perform([name, begin, end] { post(name, begin, end); });
}

// The UTF-16 offsets where the text's characters start, then its end.
std::vector<std::size_t> characterStops(std::string_view text) {
    std::vector<std::size_t> stops{0};
    std::size_t at = 0;
    for (char32_t c : decodeUtf8(text)) stops.push_back(at += c >= 0x10000 ? 2 : 1);
    return stops;
}

// Which stop a position falls on (the last one at or before it).
std::size_t stopIndex(const std::vector<std::size_t>& stops, std::size_t position) {
    std::size_t i = 0;
    while (i + 1 < stops.size() && stops[i + 1] <= position) ++i;
    return i;
}

// The character before a position, as a range (empty at the start).
Range characterBefore(std::string_view text, std::size_t position) {
    const auto stops = characterStops(text);
    const std::size_t i = stopIndex(stops, position);
    if (i == 0) return Range{};
    return Range{stops[i - 1], stops[i] - stops[i - 1]};
}

// A position moved by whole characters, kept inside the text.
std::size_t movedBy(std::string_view text, std::size_t position, int characters) {
    const auto stops = characterStops(text);
    const long i = static_cast<long>(stopIndex(stops, position)) + characters;
    return stops[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(stops.size()) - 1))];
}

}  // namespace

KeyboardInfo keyboardInfo(const fnd::Notification& n) {
    KeyboardInfo k;
    const fnd::Value& info = n.userInfo;
    k.frameBegin = valueRect(info[kKeyboardFrameBeginUserInfoKey]);
    k.frameEnd = valueRect(info[kKeyboardFrameEndUserInfoKey]);
    k.animationDuration = info[kKeyboardAnimationDurationUserInfoKey].real().value_or(k.animationDuration);
    k.animationCurve = static_cast<int>(info[kKeyboardAnimationCurveUserInfoKey].integer().value_or(k.animationCurve));
    return k;
}

bool Keyboard::isVisible() { return g_visible; }
Rect Keyboard::frame() { return g_visible ? g_frame : Rect(); }
ViewPtr Keyboard::inputView() { return g_inputView; }

Keyboard::FocusSwitch::FocusSwitch() { ++g_switching; }
Keyboard::FocusSwitch::~FocusSwitch() { --g_switching; }

void Keyboard::setHardwareKeyboard(bool attached) { g_hardware = attached; }
bool Keyboard::hasHardwareKeyboard() { return g_hardware; }

void Keyboard::inputBegan(const ViewPtr& inputView, const ViewPtr& accessoryView) {
    Rect screen = Screen::mainScreen().bounds();
    double h = inputView ? inputView->frame().height() : g_hardware ? 0 : kDefaultHeight;
    if (accessoryView) h += accessoryView->frame().height();
    Rect begin = g_visible ? g_frame : Rect(0, screen.height(), screen.width(), h);
    Rect end(0, screen.height() - h, screen.width(), h);
    if (g_inputView && g_inputView != inputView) g_inputView->removeFromSuperview();
    g_inputView = inputView;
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

void Keyboard::inputEnded() {
    if (g_switching > 0 || !g_visible) return;
    Rect screen = Screen::mainScreen().bounds();
    Rect begin = g_frame;
    Rect end(0, screen.height(), screen.width(), g_frame.height());
    g_visible = false;
    if (g_inputView) {
        g_inputView->removeFromSuperview();
        g_inputView.reset();
    }
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardWillHideNotification, begin, end);
    postLater(kKeyboardDidHideNotification, begin, end);
}

// ---- TextField

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

TextField::~TextField() = default;

void TextField::setText(std::string t) {
    display::change(text_, std::move(t));
    display::change(caret_, std::nullopt);
}

std::size_t TextField::caretPosition() const {
    const std::size_t end = utf16Length(text_);
    return caret_ ? std::min(*caret_, end) : end;
}

void TextField::setCaret(std::size_t position) {
    const std::size_t end = utf16Length(text_);
    display::change(caret_, position >= end ? std::nullopt : std::optional<std::size_t>(position));
}

void TextField::moveCaret(int characters) { setCaret(movedBy(text_, caretPosition(), characters)); }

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

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    {
        Keyboard::FocusSwitch sw;
        if (!View::becomeFirstResponder()) return false;
    }
    if (clearsOnBegin_ && !text_.empty()) {
        text_.clear();
        display::mark();
    }
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    if (isFirstResponder()) Keyboard::inputBegan(inputView_, accessoryView_);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    View::resignFirstResponder();
    setMarkedText("");
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    Keyboard::inputEnded();
    return true;
}

void TextField::reloadInputViews() {
    if (isFirstResponder()) Keyboard::inputBegan(inputView_, accessoryView_);
}

bool TextField::replace(Range r, const std::string& s) {
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, r, s))
        return false;
    text_ = replaceUtf16Range(text_, r, s);
    if (caret_) caret_ = r.location + utf16Length(s);
    display::mark();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, keep);
    return true;
}

bool TextField::insertText(const std::string& text) { return replace(Range{caretPosition(), 0}, text); }

bool TextField::deleteBackward() {
    const Range before = characterBefore(text_, caretPosition());
    if (before.length == 0) return false;
    return replace(before, "");
}

bool TextField::clearText() {
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    caret_.reset();
    display::mark();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::pressReturn() {
    auto keep = Weak<TextField>(this).lock();
    bool ok = true;
    if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
    if (!ok) return;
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
    display::change(selected_, Range{utf16Length(text_), 0});
}

void TextView::moveCaret(int characters) {
    const std::size_t end = utf16Length(text_);
    const std::size_t from = std::min(selected_.location, end);
    display::change(selected_, Range{movedBy(text_, from, characters), 0});
}

void TextView::setDelegate(TextViewDelegate* d) {
    delegate_.reset(d);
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
    if (!editable_) return true;
    if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
    if (isFirstResponder()) Keyboard::inputBegan(inputView_, nullptr);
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
    Keyboard::inputEnded();
    return true;
}

void TextView::reloadInputViews() {
    if (isFirstResponder() && editable_) Keyboard::inputBegan(inputView_, nullptr);
}

bool TextView::replace(Range r, const std::string& s) {
    if (!editable_) return false;
    auto keep = Weak<TextView>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textViewShouldChangeTextInRangeReplacementText(*this, r, s)) return false;
    text_ = replaceUtf16Range(text_, r, s);
    selected_ = Range{r.location + utf16Length(s), 0};
    display::mark();
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, keep);
    return true;
}

bool TextView::insertText(const std::string& text) {
    std::size_t len = utf16Length(text_);
    Range r = selected_.location + selected_.length <= len ? selected_ : Range{len, 0};
    return replace(r, text);
}

bool TextView::deleteBackward() {
    const std::size_t len = utf16Length(text_);
    if (selected_.length > 0 && selected_.location + selected_.length <= len) return replace(selected_, "");
    const Range before = characterBefore(text_, std::min(selected_.location, len));
    if (before.length == 0) return false;
    return replace(before, "");
}

Size TextView::sizeThatFits(Size size) const {
    double w = size.width > 0 ? size.width : bounds().width();
    const double room = std::max(0.0, w - 10 - textInset_.left - textInset_.right);
    Size s = text_.empty() ? Size{0, 0}
                           : TextMetrics::measureLines(lines_.lines(text_, font_, room, LineBreakMode::WordWrap), font_, room);
    return Size{w, s.height + textInset_.top + textInset_.bottom};
}

std::vector<std::string> TextView::displayedLines() const {
    if (text_.empty()) return {};
    // Five points of padding on each side of the line, as the phone's text container has.
    const double room = std::max(1.0, bounds().width() - textInset_.left - textInset_.right - 10);
    return lines_.lines(text_, font_, room, LineBreakMode::WordWrap);
}

}  // namespace ui
