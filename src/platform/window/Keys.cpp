#include "platform/window/Keys.h"

#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace window {

namespace {

std::shared_ptr<ui::TextField> focusedField() {
    return std::dynamic_pointer_cast<ui::TextField>(ui::View::currentFirstResponder());
}

// A text view that takes typing (one that is only selectable does not).
std::shared_ptr<ui::TextView> focusedTextView() {
    auto view = std::dynamic_pointer_cast<ui::TextView>(ui::View::currentFirstResponder());
    return view && view->isEditable() ? view : nullptr;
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

void Keys::press(Key key) {
    // While an input method composes, its keys are its own.
    if (composing()) return;
    if (auto field = focusedField()) {
        switch (key) {
        case Key::Return: field->pressReturn(); break;
        case Key::Backspace: field->deleteBackward(); break;
        case Key::Left: field->moveCaret(-1); break;
        case Key::Right: field->moveCaret(1); break;
        case Key::Up:
        case Key::Home: field->moveCaretToStart(); break;
        case Key::Down:
        case Key::End: field->moveCaretToEnd(); break;
        }
        return;
    }
    auto view = focusedTextView();
    if (!view) return;
    switch (key) {
    // The return key of a text view writes a line break (its delegate may take it as "send").
    case Key::Return: view->insertText("\n"); break;
    case Key::Backspace: view->deleteBackward(); break;
    case Key::Left: view->moveCaret(-1); break;
    case Key::Right: view->moveCaret(1); break;
    case Key::Up:
    case Key::Home: view->setSelectedRange(ui::Range{0, 0}); break;
    case Key::Down:
    case Key::End: view->setSelectedRange(ui::Range{ui::utf16Length(view->text()), 0}); break;
    }
}

std::optional<std::string> Keys::copy() {
    std::string text;
    if (auto field = focusedField()) {
        if (field->isSecureTextEntry()) return std::nullopt;
        text = field->text();
    } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(ui::View::currentFirstResponder())) {
        const ui::Range r = view->selectedRange();
        text = r.length > 0 ? ui::replaceUtf16Range(ui::replaceUtf16Range(view->text(), ui::Range{r.location + r.length, ui::utf16Length(view->text())}, ""),
                                                    ui::Range{0, r.location}, "")
                            : view->text();
    } else {
        return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    ui::Pasteboard::generalPasteboard().setString(text);
    return text;
}

void Keys::paste(const std::string& text) {
    if (text.empty() || composing()) return;
    commit(text);
}

}  // namespace window
