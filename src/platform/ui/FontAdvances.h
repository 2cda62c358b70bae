#pragma once
// The advances of the drawing font's characters (its one face, at every weight), as the font
// has them: runs of consecutive code points with one advance, in the face's units, sorted;
// and the advance of the pictures of the emoji font that draws what the face lacks in emoji
// presentation. Made by tools/font_advances; the renderer's tests hold it to the fonts.
#include <cstddef>
#include <cstdint>

namespace ui::fontadvances {

struct Run {
    char32_t first, last;
    std::uint16_t units;
};

extern const double kUnitsPerEm;
extern const Run kRuns[];
extern const std::size_t kRunCount;
extern const double kEmojiEms;

}  // namespace ui::fontadvances
