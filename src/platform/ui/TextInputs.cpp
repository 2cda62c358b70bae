// The keyboard, text fields and text views.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

namespace {

bool g_visible = false;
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

void Keyboard::inputBegan(const ViewPtr& inputView, const ViewPtr& accessoryView) {
    Rect screen = Screen::mainScreen().bounds();
    double h = inputView ? inputView->frame().height() : kDefaultHeight;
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

void TextField::setLeftView(ViewPtr v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
}

void TextField::setRightView(ViewPtr v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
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
    if (clearsOnBegin_) text_.clear();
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
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, keep);
    return true;
}

bool TextField::insertText(const std::string& text) {
    return replace(Range{utf16Length(text_), 0}, text);
}

bool TextField::deleteBackward() {
    if (text_.empty()) return false;
    return replace(lastCharacterRange(text_), "");
}

bool TextField::clearText() {
    auto keep = Weak<TextField>(this).lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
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
    if (text_.empty()) return false;
    return replace(lastCharacterRange(text_), "");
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
