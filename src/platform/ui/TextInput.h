#pragma once
// What text fields and text views share: keyboard traits, the custom input view, and the
// caret with the selection as a user moves them.
#include <memory>
#include <string_view>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace ui {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardAppearance { Default, Dark, Light };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default, No, Yes };

struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
    AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
    AutocorrectionType autocorrectionType = AutocorrectionType::Default;
    bool secureTextEntry = false;
    bool enablesReturnKeyAutomatically = false;
};

// A text input's caret and selection, in UTF-16 units of its text: the caret is the end that
// moves (an arrow, a drag), the anchor the end that stays; equal, nothing is selected. The
// user's moves keep both on character boundaries (characterBoundaries).
struct TextSelection {
    std::size_t anchor = 0, caret = 0;

    static TextSelection at(std::size_t position) { return TextSelection{position, position}; }
    Range range() const;
    bool empty() const { return anchor == caret; }
    // Both ends kept inside a text of that many units.
    TextSelection clamped(std::size_t units) const;
    bool operator==(const TextSelection&) const = default;

    // Moved by characters (the arrows): extending moves the caret alone (Shift); otherwise
    // a selection first collapses to its end on that side.
    TextSelection movedBy(std::string_view text, int characters, bool extend) const;
    // The caret put at a position (a click, Home, End), snapped to the nearest character
    // boundary; extending keeps the anchor.
    TextSelection movedTo(std::string_view text, std::size_t position, bool extend) const;
    // The word holding the character at the position, selected.
    static TextSelection word(std::string_view text, std::size_t position);
};

// The character boundary nearest a position (inside a grapheme cluster: its start).
std::size_t snappedToCharacter(std::string_view text, std::size_t position);
// The characters in a range, as UTF-8.
std::string substringUtf16(std::string_view text, Range range);

}  // namespace ui
