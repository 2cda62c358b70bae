#pragma once
// A physical keyboard as the phone's keyboard: typed and composed text goes to the text
// field or text view that has the focus (an input method's composition shown marked until
// it is committed), Return is the keyboard's return key, Backspace deletes, the arrows,
// Home and End move the caret (with Shift they stretch the selection), and select all,
// copy, cut and paste act on the selection through the pasteboard. Tab and Shift+Tab move
// the focus to the next and previous text input in reading order. In a text view Home and End
// go to the ends of the caret's line, Ctrl+Home and Ctrl+End to the text's.
//
// What a desktop user expects beyond the phone's keyboard: Return and Escape answer an
// alert (the button drawn as its default, and its cancel button; Left, Right and Tab move
// the default between its buttons) and an action sheet (the action drawn highlighted, at
// first the top one unless it destroys, which Up and Down move; and its cancel button); while either shows, no
// key, text or copy and paste reaches a view behind it (an alert's own fields take them).
// Escape closes a panel in the keyboard's place (the emoticons, a picker) before it goes
// back; otherwise Escape and Back go back where the navigation bar shows a back item. Page
// Up and Page Down scroll by a page, and without a focused text input the arrows by a line
// (a page of a paging view) and Home and End to the ends, through the pointer's scrolling.
// Main thread only.
#include <optional>
#include <string>

namespace window {

class Pointer;

class Keys {
public:
    enum class Key { Return, Backspace, Left, Right, Up, Down, Home, End, Tab, Escape, Back, PageUp, PageDown };

    // The pointer scrolls what the keys scroll (the scroll view under it); none: they scroll nothing.
    explicit Keys(Pointer* pointer = nullptr) : pointer_(pointer) {}

    // Text the keyboard or an input method committed.
    void commit(const std::string& text);
    // What an input method is composing now ("" when it stopped).
    void compose(const std::string& text);
    // A key, with Shift and Ctrl held or not.
    void press(Key key, bool shift = false, bool ctrl = false);
    void selectAll();
    // The focused input's selection to the pasteboard (a secure field gives nothing); what went.
    std::optional<std::string> copy();
    // The same, then the selection is deleted as a backspace would.
    std::optional<std::string> cut();
    // The text goes in place of the selection, as typed.
    void paste(const std::string& text);

    // Whether a text field or text view has the focus, and whether an input method is
    // composing in it.
    static bool hasTextFocus();
    bool composing() const;

private:
    bool answerOverlay(Key key, bool shift);
    void editField(Key key, bool shift);
    void editTextView(Key key, bool shift, bool ctrl);

    Pointer* pointer_;
};

}  // namespace window
