/*
 * Measures and breaks the label's text for its font and width. Measuring and display both take
 * wrapped lines from `lines_` with the same wrap mode, so they break alike at equal widths; a
 * one-line label is truncated instead.
 */
#include "platform/ui/Label.h"

#include <cmath>

namespace ui {

Label::Label() {
    setBackgroundColor(Color::white());
    setUserInteractionEnabled(false);
}

Label::Label(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setUserInteractionEnabled(false);
}

namespace {

// How a label of several lines wraps: by character when asked, else by word.
LineBreakMode wrapMode(LineBreakMode mode) {
    return mode == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
}

}  // namespace

void Label::setText(std::string t) {
    if (t == text_) return;
    display::change(text_, std::move(t));
}

void Label::setFont(Font f) {
    if (f == font_) return;
    display::change(font_, std::move(f));
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return Size{0, 0};
    // One line is measured without regard to the offered width; several use that width or, when it
    // isn't positive, the preferred one.
    double maxWidth = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : preferredMaxWidth_);
    return TextMetrics::measureLines(*lines_.lines(text_, font_, maxWidth, wrapMode(lineBreak_)), font_, maxWidth,
                                     numberOfLines_);
}

std::vector<std::string> Label::displayedLines() const {
    double w = bounds().width();
    if (text_.empty()) return {};
    if (numberOfLines_ == 1) return {TextMetrics::truncate(text_, font_, w, lineBreak_)};
    // Taken as a copy, because the trimming below changes it.
    auto ls = *lines_.lines(text_, font_, w, wrapMode(lineBreak_));
    int maxLines = numberOfLines_;
    double lh = TextMetrics::lineHeight(font_);
    // A height of 50 with lines of 20 fits 2. The tiny addition keeps an exact fit from losing a
    // line to rounding, and at least one line shows however low the label is.
    int fit = lh > 0 ? std::max(1, static_cast<int>(std::floor(bounds().height() / lh + 1e-9))) : 1;
    // Zero or fewer lines means as many as fit.
    if (maxLines <= 0 || maxLines > fit) maxLines = fit;
    if (static_cast<int>(ls.size()) > maxLines) {
        ls.resize(maxLines);
        if (lineBreak_ == LineBreakMode::TruncatingTail)
            ls.back() = TextMetrics::truncate(ls.back() + "\u2026\u2026", font_, w, LineBreakMode::TruncatingTail);
    }
    return ls;
}

}  // namespace ui
