#pragma once
// The advances of the drawing font's characters (its one face, at every weight), as the font
// has them: runs of consecutive code points with one advance, in the face's units, sorted;
// the advance of the pictures of the emoji font that draws what the face lacks in emoji
// presentation; and what pango draws as one such picture: characters the face lacks (alone,
// or with the text-style selector after them) and sequences. Made by tools/font_advances;
// the renderer's tests hold it to the fonts.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ui::fontadvances {

struct Run {
    char32_t first, last;
    std::uint16_t units;
};

extern const double kUnitsPerEm;
extern const Run kRuns[];
extern const std::size_t kRunCount;
extern const double kEmojiEms;

struct CodePoints {
    char32_t first, last;
};

// Sorted runs of the characters the face lacks that pango draws alone as one emoji picture,
// and of those it draws so with the text-style selector after them (no other font has them).
extern const CodePoints kEmojiAlone[];
extern const std::size_t kEmojiAloneCount;
extern const CodePoints kEmojiAsText[];
extern const std::size_t kEmojiAsTextCount;
// The sequences of several code points pango draws as one emoji picture, sorted: without the
// emoji-style selector U+FE0F (the font's shaping passes over it), but for one that must
// follow the first character for pango to draw the sequence as an emoji (a keycap, a
// character with the selector); the longest has kLongestJoined code points.
extern const std::u32string_view kJoined[];
extern const std::size_t kJoinedCount;
extern const std::size_t kLongestJoined;

}  // namespace ui::fontadvances
