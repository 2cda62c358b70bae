#pragma once
// A one-line text field. Becoming first responder shows the keyboard (its input view,
// when set, takes the keyboard's place) and posts the keyboard notifications.
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

class TextField;

class TextFieldDelegate : public virtual Object {
public:
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // range: UTF-16 units of the current text that the replacement is to take.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Posted (object: the field) whenever the user changes the text.
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

class TextField : public Control {
public:
    TextField();
    explicit TextField(Rect frame);
    ~TextField() override;

    const std::string& text() const { return text_; }
    // From code: the caret goes to the end.
    void setText(std::string t);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { display::change(placeholder_, std::move(p)); }
    const Font& font() const { return font_; }
    void setFont(Font f) { display::change(font_, std::move(f)); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { display::change(textColor_, c); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { display::change(alignment_, a); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { display::change(borderStyle_, s); }
    const ImagePtr& background() const { return background_; }
    void setBackground(ImagePtr i) { display::change(background_, std::move(i)); }
    // The background picture as drawn: a rounded-rect field draws its own border and ignores
    // the picture (and so insets its text as that border does), as the phone's does.
    const ImagePtr& shownBackground() const {
        static const ImagePtr none;
        return borderStyle_ == TextBorderStyle::RoundedRect ? none : background_;
    }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode m) { display::change(clearMode_, m); }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
    const ViewPtr& leftView() const { return leftView_; }
    void setLeftView(ViewPtr v);
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode m) { display::change(leftMode_, m); }
    const ViewPtr& rightView() const { return rightView_; }
    void setRightView(ViewPtr v);
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode m) { display::change(rightMode_, m); }
    // Where the side views show: at the field's edges, centred on its height. The field
    // lays them out there, so that a touch finds them where they are drawn.
    Rect leftViewRect() const;
    Rect rightViewRect() const;
    void layoutSubviews() override;

    TextInputTraits& traits() { return traits_; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setKeyboardType(KeyboardType k) { traits_.keyboardType = k; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    void setReturnKeyType(ReturnKeyType r) { traits_.returnKeyType = r; }
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setSecureTextEntry(bool s) { display::change(traits_.secureTextEntry, s); }

    // A view shown in the keyboard's place while this field edits.
    const ViewPtr& inputView() const { return inputView_; }
    void setInputView(ViewPtr v) { inputView_ = std::move(v); }
    const ViewPtr& inputAccessoryView() const { return accessoryView_; }
    void setInputAccessoryView(ViewPtr v) { accessoryView_ = std::move(v); }
    // Shows the input view now in place (posts the keyboard's will-show again).
    void reloadInputViews();

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(TextFieldDelegate* d) { delegate_.reset(d); }

    bool isEditing() const { return isFirstResponder(); }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // A tap inside takes the keyboard focus.
    void touchesEndedInside() override { becomeFirstResponder(); }

    // The user's edits (the UI driver, a keyboard): each asks the delegate first and
    // returns whether it was taken. insertText puts the text in place of the selection (or
    // at the caret), deleteBackward takes the selection or the character before the caret.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The caret in UTF-16 units of the text; at the end unless the user moved it.
    std::size_t caretPosition() const;
    // The selected characters (empty: none; the caret stands at its moving end).
    Range selectedRange() const { return selection_.clamped(utf16Length(text_)).range(); }
    void setSelectedRange(Range r);
    // What is selected, for a copy; a secure field gives nothing.
    std::string selectedText() const;
    // Moves the caret by characters (the arrow keys), or to the start or the end; extending
    // (Shift) moves the selection's moving end instead.
    void moveCaret(int characters, bool extend = false);
    void moveCaretToStart(bool extend = false) { placeCaret(0, extend); }
    void moveCaretToEnd(bool extend = false) { placeCaret(utf16Length(text_), extend); }
    // The caret at a position (snapped to a character boundary), or the selection stretched to it.
    void placeCaret(std::size_t position, bool extend = false);
    void selectWordAt(std::size_t position);
    void selectAll();
    // What an input method is composing: shown at the caret, not yet part of the text
    // (nothing asks the delegate until it is committed with insertText). "" ends it.
    const std::string& markedText() const { return marked_; }
    void setMarkedText(std::string text);

    // Whether a side view of that mode shows now.
    bool showsSideView(TextFieldViewMode mode) const;
    // Where the text stands in the bounds: inside the border's padding and the side views
    // that show, after a search bar's glass. The renderer draws there and a click is read there.
    Rect textRect() const;
    // While editing, the line as drawn (its text, what is composed and its caret): placed by
    // the alignment when it fits the text rect, otherwise scrolled left as far as keeps the
    // caret in view, moved no more than the caret's moves ask.
    Rect editingLineRect() const;
    Rect caretRect() const;
    // The selection's band on the line (empty: nothing selected).
    Rect selectionRect() const;
    // The character boundary nearest a point of the bounds, on the line as drawn while
    // editing; with `within`, the start of the character under the point instead.
    std::size_t closestPositionToPoint(Point p, bool within = false) const;
    bool clearText();
    // The return key: asks textFieldShouldReturn; then sends EditingDidEndOnExit, which
    // (when the field has actions for it) ends editing.
    void pressReturn();

    std::string displayedText() const override { return text_; }

private:
    bool replace(Range r, const std::string& s);
    void select(TextSelection s);
    // The text as shown (a secure field's dots) up to a position, and how far the line is scrolled.
    double widthUpTo(std::size_t position) const;
    double lineWidth() const;
    double caretX() const;
    double scrollOffset() const;

    std::string text_, placeholder_, marked_;
    TextSelection selection_;
    double scroll_ = 0;  // points the editing line is scrolled left, as last followed
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ImagePtr background_;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    ViewPtr leftView_, rightView_;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never, rightMode_ = TextFieldViewMode::Never;
    TextInputTraits traits_;
    ViewPtr inputView_, accessoryView_;
    Weak<TextFieldDelegate> delegate_;
};

}  // namespace ui
