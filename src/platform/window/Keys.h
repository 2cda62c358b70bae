#pragma once
// A physical keyboard as the phone's keyboard: typed and composed text goes to the text
// field or text view that has the focus (an input method's composition shown marked until
// it is committed), Return is the keyboard's return key, Backspace deletes, the arrows move
// the caret, and copy and paste go through the pasteboard. Main thread only.
#include <optional>
#include <string>

namespace window {

class Keys {
public:
    enum class Key { Return, Backspace, Left, Right, Up, Down, Home, End };

    // Text the keyboard or an input method committed.
    void commit(const std::string& text);
    // What an input method is composing now ("" when it stopped).
    void compose(const std::string& text);
    void press(Key key);
    // The focused input's text to the pasteboard (a secure field gives nothing); what went.
    std::optional<std::string> copy();
    // The text goes in at the caret, as typed.
    void paste(const std::string& text);

    // Whether a text field or text view has the focus, and whether an input method is
    // composing in it.
    static bool hasTextFocus();
    bool composing() const;
};

}  // namespace window
