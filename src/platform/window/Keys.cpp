#include "platform/window/Keys.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/driver/UiDriver.h"
#include "platform/render/Layout.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Overlays.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/window/Pointer.h"

namespace window {

namespace {

// The view with the focus, where the keys can reach it: an alert or an action sheet on show
// is modal for the keys as for the mouse, so behind one the focus takes none (an alert's own
// fields do).
ui::ViewPtr focusInReach() {
    auto focus = ui::View::currentFirstResponder();
    return focus && !ui::behindOverlay(*focus) ? focus : nullptr;
}

std::shared_ptr<ui::TextField> focusedField() { return std::dynamic_pointer_cast<ui::TextField>(focusInReach()); }

// A text view with the focus, whether it takes typing or is only selectable.
std::shared_ptr<ui::TextView> focusedTextViewAny() { return std::dynamic_pointer_cast<ui::TextView>(focusInReach()); }

// A text view that takes typing (one that is only selectable does not).
std::shared_ptr<ui::TextView> focusedTextView() {
    auto view = focusedTextViewAny();
    return view && view->isEditable() ? view : nullptr;
}

// Gives the focus to the next (or previous) of the inputs after the one that has it, round
// the end; one that will not take it is passed over.
void focusAfter(const std::vector<ui::ViewPtr>& inputs, bool forward) {
    if (inputs.empty()) return;
    const auto n = static_cast<long>(inputs.size());
    const auto current = ui::View::currentFirstResponder();
    const auto found = std::find(inputs.begin(), inputs.end(), current);
    const long at = found != inputs.end() ? found - inputs.begin() : (forward ? -1 : n);
    for (long step = 1; step <= n; ++step) {
        const auto& next = inputs[static_cast<std::size_t>(((at + (forward ? step : -step)) % n + n) % n)];
        if (next == current || next->becomeFirstResponder()) return;
    }
}

// The text inputs a user can reach on the key window's frontmost screen, in reading order:
// top to bottom, then left to right.
std::vector<ui::ViewPtr> reachableInputs() {
    struct Placed {
        ui::ViewPtr view;
        ui::Rect frame;
    };
    std::vector<Placed> placed;
    for (const auto& v : ui::findViews<ui::View>(ui::Application::sharedApplication().keyWindow())) {
        const auto* field = dynamic_cast<const ui::TextField*>(v.get());
        const auto* text = dynamic_cast<const ui::TextView*>(v.get());
        const bool takesText = (field && field->isEnabled()) || (text && text->isEditable());
        if (takesText && ui::driver::isReachable(v))
            placed.push_back(Placed{v, v->convertRectToView(v->bounds(), nullptr)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        const double ay = std::round(a.frame.y()), by = std::round(b.frame.y());
        return ay != by ? ay < by : a.frame.x() < b.frame.x();
    });
    std::vector<ui::ViewPtr> out;
    for (const auto& p : placed) out.push_back(p.view);
    return out;
}

// The button a step on (or back) from `current` along the order the buttons are drawn in:
// round the end, or stopping there. One not in the order goes to the first (or last).
int buttonAfter(const std::vector<int>& drawn, int current, int step, bool round) {
    if (drawn.empty()) return current;
    const auto n = static_cast<long>(drawn.size());
    const auto found = std::find(drawn.begin(), drawn.end(), current);
    if (found == drawn.end()) return drawn[step > 0 ? 0 : static_cast<std::size_t>(n - 1)];
    const long at = (found - drawn.begin()) + step;
    return drawn[static_cast<std::size_t>(round ? (at % n + n) % n : std::clamp(at, 0L, n - 1))];
}

template <class Buttons>
std::vector<int> drawnOrder(const Buttons& buttons) {
    std::vector<int> order;
    for (const render::OverlayButton& b : buttons) order.push_back(b.index);
    return order;
}

}  // namespace

bool Keys::hasTextFocus() { return focusedField() || focusedTextView(); }

bool Keys::composing() const {
    if (auto field = focusedField()) return !field->markedText().empty();
    if (auto view = focusedTextView()) return !view->markedText().empty();
    return false;
}

void Keys::commit(const std::string& text) {
    if (auto field = focusedField()) {
        field->setMarkedText("");
        field->insertText(text);
    } else if (auto view = focusedTextView()) {
        view->setMarkedText("");
        view->insertText(text);
    }
}

void Keys::compose(const std::string& text) {
    if (auto field = focusedField()) field->setMarkedText(text);
    else if (auto view = focusedTextView()) view->setMarkedText(text);
}

void Keys::press(Key key, bool shift, bool ctrl) {
    // While an input method composes, its keys are its own.
    if (composing()) return;
    if (answerOverlay(key, shift)) return;
    switch (key) {
    case Key::Escape:
        // A panel in the keyboard's place (the emoticons, a picker) closes first, as a
        // desktop's pop-up does; the next Escape goes back.
        if (ui::Keyboard::inputView())
            if (const auto focus = ui::View::currentFirstResponder()) {
                focus->resignFirstResponder();
                return;
            }
        [[fallthrough]];
    case Key::Back:
        // As a tap on the navigation bar's back item.
        if (auto bar = ui::driver::frontmost<ui::NavigationBar>(ui::Application::sharedApplication().keyWindow()))
            bar->pressBackButton();
        return;
    case Key::Tab: focusAfter(reachableInputs(), !shift); return;
    case Key::PageUp:
    case Key::PageDown:
        // A text view with the focus turns a page of its lines, its caret moving with them.
        if (auto view = focusedTextView()) return view->moveCaretByPages(key == Key::PageUp ? -1 : 1, shift);
        if (pointer_) pointer_->scroll(key == Key::PageUp ? Pointer::Scroll::PageUp : Pointer::Scroll::PageDown);
        return;
    default: break;
    }
    if (focusedField()) return editField(key, shift);
    if (focusedTextView()) return editTextView(key, shift, ctrl);
    // Without a text input the arrows, Home and End scroll.
    if (!pointer_) return;
    switch (key) {
    case Key::Up: pointer_->scroll(Pointer::Scroll::LineUp); break;
    case Key::Down: pointer_->scroll(Pointer::Scroll::LineDown); break;
    case Key::Left: pointer_->scroll(Pointer::Scroll::LineLeft); break;
    case Key::Right: pointer_->scroll(Pointer::Scroll::LineRight); break;
    case Key::Home: pointer_->scroll(Pointer::Scroll::Top); break;
    case Key::End: pointer_->scroll(Pointer::Scroll::Bottom); break;
    default: break;
    }
}

bool Keys::answerOverlay(Key key, bool shift) {
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    // An alert in front takes Return (its default, the button drawn bold), Escape (its
    // cancel button), Left and Right (the default to the button beside, as drawn) and Tab
    // (between its own fields where it has them, else the default round its buttons);
    // typing keys and the arrows edit a field of it that has the focus, and no key reaches
    // the screen behind it.
    if (const auto alerts = ui::AlertView::visibleAlerts(); !alerts.empty()) {
        const auto& alert = alerts.back();
        std::vector<ui::ViewPtr> fields;
        bool editing = false;
        for (int i = 0; auto f = alert->textFieldAtIndex(i); ++i) {
            fields.push_back(f);
            editing = editing || f->isFirstResponder();
        }
        const auto moveDefault = [&](int step, bool round) {
            const auto drawn = drawnOrder(render::alertLayout(*alert, screen).buttons);
            alert->setDefaultButtonIndex(buttonAfter(drawn, alert->defaultButtonIndex(), step, round));
        };
        switch (key) {
        case Key::Return: alert->pressButtonAtIndex(alert->defaultButtonIndex()); return true;
        case Key::Escape:
            if (alert->cancelButtonIndex() >= 0) alert->pressButtonAtIndex(alert->cancelButtonIndex());
            return true;
        case Key::Tab:
            if (!fields.empty()) focusAfter(fields, !shift);
            else moveDefault(shift ? -1 : 1, true);
            return true;
        case Key::Left:
        case Key::Right:
            if (editing) return false;
            moveDefault(key == Key::Right ? 1 : -1, false);
            return true;
        case Key::Back:
        case Key::PageUp:
        case Key::PageDown: return true;
        // The other keys edit a field of the alert that has the focus, and reach nothing else.
        default: return !editing;
        }
    }
    // A sheet takes Return (the action drawn highlighted: at first the top one, none where
    // it destroys), Up and Down
    // (the highlight to the action above or below) and Escape (its cancel button).
    if (const auto sheets = ui::ActionSheet::visibleSheets(); !sheets.empty()) {
        const auto& sheet = sheets.back();
        switch (key) {
        case Key::Escape:
            if (sheet->cancelButtonIndex() >= 0) sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
            break;
        case Key::Return: sheet->pressButtonAtIndex(sheet->highlightedButtonIndex()); break;
        case Key::Up:
        case Key::Down: {
            const render::ActionSheetLayout l = render::actionSheetLayout(*sheet, screen);
            auto drawn = drawnOrder(l.buttons);
            if (l.cancel) drawn.push_back(l.cancel->index);
            sheet->setHighlightedButtonIndex(
                buttonAfter(drawn, sheet->highlightedButtonIndex(), key == Key::Down ? 1 : -1, false));
            break;
        }
        default: break;
        }
        return true;
    }
    return false;
}

void Keys::editField(Key key, bool shift) {
    auto field = focusedField();
    switch (key) {
    case Key::Return: field->pressReturn(); break;
    case Key::Backspace: field->deleteBackward(); break;
    case Key::Left: field->moveCaret(-1, shift); break;
    case Key::Right: field->moveCaret(1, shift); break;
    case Key::Up:
    case Key::Home: field->moveCaretToStart(shift); break;
    case Key::Down:
    case Key::End: field->moveCaretToEnd(shift); break;
    default: break;
    }
}

void Keys::editTextView(Key key, bool shift, bool ctrl) {
    auto view = focusedTextView();
    switch (key) {
    // The return key of a text view writes a line break (its delegate may take it as "send").
    case Key::Return: view->insertText("\n"); break;
    case Key::Backspace: view->deleteBackward(); break;
    case Key::Left: view->moveCaret(-1, shift); break;
    case Key::Right: view->moveCaret(1, shift); break;
    case Key::Up: view->moveCaretByLines(-1, shift); break;
    case Key::Down: view->moveCaretByLines(1, shift); break;
    // Home and End go to the line's ends, with Ctrl to the text's.
    case Key::Home:
        if (ctrl) view->placeCaret(0, shift);
        else view->moveCaretToLineEdge(false, shift);
        break;
    case Key::End:
        if (ctrl) view->placeCaret(ui::utf16Length(view->text()), shift);
        else view->moveCaretToLineEdge(true, shift);
        break;
    default: break;
    }
}

void Keys::selectAll() {
    if (composing()) return;
    if (auto field = focusedField()) field->selectAll();
    else if (auto view = focusedTextViewAny()) view->selectAll();
}

std::optional<std::string> Keys::copy() {
    std::string text;
    if (auto field = focusedField()) text = field->selectedText();  // nothing from a secure field
    else if (auto view = focusedTextViewAny()) text = view->selectedText();
    if (text.empty()) return std::nullopt;
    ui::Pasteboard::generalPasteboard().setString(text);
    return text;
}

std::optional<std::string> Keys::cut() {
    if (composing() || !hasTextFocus()) return std::nullopt;
    auto copied = copy();
    if (!copied) return std::nullopt;
    if (auto field = focusedField()) field->deleteBackward();
    else if (auto view = focusedTextView()) view->deleteBackward();
    return copied;
}

void Keys::paste(const std::string& text) {
    if (text.empty() || composing()) return;
    commit(text);
}

}  // namespace window
