#pragma once
// The one deterministic text-metrics model. Views size and wrap their text with it and the
// renderer lays text out with the same numbers, so what tests measure is what is drawn.
//
// A character's advance is the drawing font's own: its face's advance at the point size
// (FontAdvances, made from the face), so that glyphs drawn side by side at these advances
// neither overlap nor stand apart. Bold is the same face drawn heavier, at the same advances
// (as pango lays it out). A character the face lacks is drawn by a fallback font: one that
// pango draws as a picture of the emoji font (an emoji shown as one by default, a keycap's
// frame, an emoji no other font has) is as wide as each of its pictures (FontAdvances again);
// one that draws nothing (a joiner, a selector) takes no room; the advance of any other is
// guessed: an em when it is East Asian wide or full-width, a third for a control character,
// 0.6 otherwise. A tab is as wide as a space. A line is ceil(1.2 × size) points high.
// A sequence pango draws as one picture of the emoji font is measured as one: the font's
// own (an emoji with its skin tone or keycap, a flag, a flag of tags, the sequences joined
// by U+200D that have a picture, with or without their emoji-style selectors), any two
// regional indicators, an emoji with the emoji-style selector. An emoji the face lacks with
// the text-style selector is drawn as text, the selector with it. Anything else is drawn and
// measured as its parts, though it is one character: a cup with a skin tone is a cup and a
// swatch, a man joined to a crab a man and a crab, a digit before the keycap U+20E3 without
// the selector a digit and the keycap's frame.
// Word wrap breaks lines where the device locale's line breaking rules allow (ICU's line
// break iterator, UAX #14: never before a closing mark such as "。" or after an opening
// one, never inside a word, a number or at a no-break space); a word longer than the line
// breaks between characters. Char wrap breaks between any two characters, but as word
// wrap never before a closing mark or after an opening one. Neither parts a character
// made of several code points (ICU's grapheme cluster: a letter with its accent, an emoji
// with its modifier), nor does "…". Spaces at the end of a wrapped line are dropped. A
// mandatory break (a newline, CR, the line and paragraph separators) always breaks.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncatingHead, TruncatingTail, TruncatingMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// A stretch of text in UTF-16 units, as the phone counts.
struct Range {
    std::size_t location = 0, length = 0;
    bool operator==(const Range&) const = default;
};

// A stretch of rich text in one font and colour.
struct TextRun {
    std::string text;
    Font font;
    Color color = Color::black();
    bool operator==(const TextRun&) const = default;
};

// One line of rich text: its pieces left to right, its width, and its height (that of the
// tallest font on it).
struct RunLine {
    std::vector<TextRun> runs;
    double width = 0;
    double height = 0;
};

// A piece of text as it is drawn: one code point, an emoji sequence of several drawn as one
// picture, or an emoji with the text-style selector after it; or a character (a grapheme
// cluster) of one or more pieces. `begin` and
// `length` count code points, `advance` is the width of the whole.
struct TextPiece {
    std::size_t begin = 0, length = 1;
    double advance = 0;
};

class TextMetrics {
public:
    static double advance(char32_t c, const Font& font);
    static double lineHeight(const Font& font);
    // Width of one line of text (newlines are ignored, as single characters of no width).
    static double widthOf(std::string_view utf8, const Font& font);
    // The pieces a line is drawn in, left to right.
    static std::vector<TextPiece> pieces(std::u32string_view text, const Font& font);
    // The characters of a line (what a caret steps over), left to right, each as wide as its
    // pieces.
    static std::vector<TextPiece> characters(std::u32string_view text, const Font& font);
    // The advance of each code point of a line: an emoji sequence's on its first, none on
    // the others.
    static std::vector<double> advances(std::u32string_view text, const Font& font);
    // The lines the text breaks into within maxWidth (maxWidth <= 0: no limit).
    static std::vector<std::string> lines(std::string_view utf8, const Font& font, double maxWidth,
                                          LineBreakMode mode = LineBreakMode::WordWrap);
    // The same lines as UTF-16 ranges of the text (what a caret or a selection is placed by);
    // the text "" is one empty line.
    static std::vector<Range> lineRanges(std::string_view utf8, const Font& font, double maxWidth,
                                         LineBreakMode mode = LineBreakMode::WordWrap);
    // Rich text broken into lines within maxWidth (<= 0: no limit) by word wrap, each
    // character measured in its run's font.
    static std::vector<RunLine> lines(const std::vector<TextRun>& runs, double maxWidth);
    // Size of the text in a box maxWidth wide (<= 0: unbounded), at most maxLines lines
    // (0: no limit). Width is the widest line; height is lines × line height, rounded up.
    static Size measure(std::string_view utf8, const Font& font, double maxWidth = 0, int maxLines = 0,
                        LineBreakMode mode = LineBreakMode::WordWrap);
    // Size of text already broken into lines, measured as `measure` does.
    static Size measureLines(const std::vector<std::string>& lines, const Font& font, double maxWidth = 0,
                             int maxLines = 0);
    // The phone's sizeWithFont:constrainedToSize:lineBreakMode: (height capped by the box).
    static Size sizeWithFontConstrainedToSize(std::string_view utf8, const Font& font, Size box,
                                              LineBreakMode mode = LineBreakMode::WordWrap);
    // One line cut to maxWidth with an ellipsis "…" as the mode says.
    static std::string truncate(std::string_view utf8, const Font& font, double maxWidth,
                                LineBreakMode mode = LineBreakMode::TruncatingTail);
};

// A view's text broken into lines, kept for the last few widths it was broken at, so that
// measuring and drawing the same text at the same width breaks it once.
class LineCache {
public:
    LineCache() = default;
    // A copy starts empty (a cache, not state).
    LineCache(const LineCache&) {}
    LineCache& operator=(const LineCache&) { return *this; }

    using Lines = std::shared_ptr<const std::vector<std::string>>;
    // TextMetrics::lines of the text.
    Lines lines(std::string_view utf8, const Font& font, double maxWidth, LineBreakMode mode) const;

private:
    struct Entry {
        std::string text;
        Font font;
        double width = 0;
        LineBreakMode mode = LineBreakMode::WordWrap;
        Lines lines;
    };
    mutable std::array<Entry, 2> entries_;
    mutable std::size_t next_ = 0;
};

// UTF-8 helpers shared by text inputs (ranges in UTF-16 code units, as the phone counts).
std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);
using fnd::appendUtf8;
std::size_t utf16Length(std::string_view utf8);
// The UTF-16 offsets where the text's characters start, and its end: a character is a grapheme
// cluster (an emoji with its modifier, a letter with its accent), so a caret never stands inside one.
std::vector<std::size_t> characterBoundaries(std::string_view utf8);
// The word (ICU's word boundaries in the device locale) that holds the character starting at
// `position`; at the end of the text, the one before it.
Range wordRangeAt(std::string_view utf8, std::size_t position);
// Replaces a UTF-16 range of a UTF-8 text; a range outside the text is clamped to it.
std::string replaceUtf16Range(std::string_view utf8, Range range, std::string_view replacement);
// The UTF-16 range of the text's last character (what a backspace takes); empty for "".
Range lastCharacterRange(std::string_view utf8);

}  // namespace ui
