/*
 * Turns markup into styled runs and the runs into measured lines. Changing the text, font, colour
 * or paragraph replacement goes through reparse, which rebuilds the runs and throws away the lines
 * laid out from them. Lines are built only when asked for, by linesWithin, and both drawing and
 * sizing take them from there. Line spacing is added while measuring, so changing it leaves the
 * kept lines valid.
 */
#include "platform/ui/RichTextLabel.h"

#include <cmath>

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Display.h"
#include "platform/ui/Markup.h"

namespace ui {

namespace {

// The text with every paragraph break written as `replacement`.
std::string replaceParagraphBreaks(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // A \r\n pair is one break: skipping the \n here keeps "a\r\nb" from getting two
            // replacements.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += replacement;
        } else if (text[i] == '\n') {
            // U+2029 takes three bytes in UTF-8, so the branch below compares three bytes and then
            // skips the two that remain.
            out += replacement;
        } else if (text.substr(i, 3) == "\u2029") {
            out += replacement;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Size measureLines(const std::vector<RunLine>& lines, double spacing, double maxWidth) {
    if (lines.empty()) return Size{0, 0};
    double width = 0, height = spacing * static_cast<double>(lines.size() - 1);
    for (const RunLine& line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    // A width of zero sets no cap here.
    if (maxWidth > 0) width = std::min(width, maxWidth);
    return Size{std::ceil(width), height};
}

}  // namespace

RichTextLabel::RichTextLabel() {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
}

RichTextLabel::RichTextLabel(Rect frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
}

void RichTextLabel::setText(std::string markup) {
    FND_CHECK_MAIN_THREAD("ui::RichTextLabel");
    text_ = std::move(markup);
    reparse();
}

void RichTextLabel::setFont(Font font) {
    font_ = std::move(font);
    reparse();
}

void RichTextLabel::setTextColor(Color color) {
    textColor_ = color;
    reparse();
}

void RichTextLabel::setParagraphReplacement(std::optional<std::string> replacement) {
    paragraphReplacement_ = std::move(replacement);
    reparse();
}

void RichTextLabel::reparse() {
    display::mark();
    // The font and colour are handed to the parser as the look of untagged text, so changing
    // either needs a new parse.
    runs_ = parseMarkup(text_, font_, textColor_);
    // Breaks that stay break lines, whichever way they were written.
    const std::string_view replacement = paragraphReplacement_ ? std::string_view(*paragraphReplacement_) : "\n";
    std::vector<TextRun> kept;
    for (TextRun& run : runs_) {
        run.text = replaceParagraphBreaks(run.text, replacement);
        // A run that held only breaks becomes empty when the replacement is empty, and is dropped.
        if (!run.text.empty()) kept.push_back(std::move(run));
    }
    runs_ = std::move(kept);
    laid_.clear();
}

std::shared_ptr<const std::vector<RunLine>> RichTextLabel::linesWithin(double width) const {
    if (width < 0) width = 0;
    for (const Laid& l : laid_)
        if (l.width == width) return l.lines;
    // Makes room by dropping the width laid out first, not the one used least recently. Callers
    // share ownership of their lines, so those stay valid after being dropped here.
    if (laid_.size() == 2) laid_.erase(laid_.begin());
    laid_.push_back(Laid{width, std::make_shared<const std::vector<RunLine>>(TextMetrics::lines(runs_, width))});
    return laid_.back().lines;
}

std::vector<RunLine> RichTextLabel::displayedLines() const { return *linesWithin(bounds().width()); }

Size RichTextLabel::optimumSize() const { return sizeThatFits(bounds().size); }

Size RichTextLabel::sizeThatFits(Size size) const {
    return measureLines(*linesWithin(size.width), lineSpacing_, size.width);
}

std::string RichTextLabel::displayedText() const {
    std::string out;
    for (const TextRun& run : runs_) out += run.text;
    return out;
}

}  // namespace ui
