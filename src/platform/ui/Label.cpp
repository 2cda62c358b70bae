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

Size Label::sizeThatFits(Size size) const {
    double maxWidth = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : preferredMaxWidth_);
    LineBreakMode mode = lineBreak_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
    return TextMetrics::measure(text_, font_, maxWidth, numberOfLines_, mode);
}

std::vector<std::string> Label::displayedLines() const {
    double w = bounds().width();
    if (text_.empty()) return {};
    if (numberOfLines_ == 1) return {TextMetrics::truncate(text_, font_, w, lineBreak_)};
    LineBreakMode mode = lineBreak_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
    auto ls = TextMetrics::lines(text_, font_, w, mode);
    int maxLines = numberOfLines_;
    double lh = TextMetrics::lineHeight(font_);
    int fit = lh > 0 ? std::max(1, static_cast<int>(std::floor(bounds().height() / lh + 1e-9))) : 1;
    if (maxLines <= 0 || maxLines > fit) maxLines = fit;
    if (static_cast<int>(ls.size()) > maxLines) {
        ls.resize(maxLines);
        if (lineBreak_ == LineBreakMode::TruncatingTail)
            ls.back() = TextMetrics::truncate(ls.back() + "\u2026\u2026", font_, w, LineBreakMode::TruncatingTail);
    }
    return ls;
}

}  // namespace ui
