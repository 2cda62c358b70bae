/*
 * Corrects the label frames of the standard row for texts that wrap. The base layout runs first
 * and gives the title's left edge; the subtitle style is then always restacked, the value style
 * only when its texts do not fit side by side.
 */
#include "screens/campus/CommonTableCell.h"

#include <algorithm>

#include "platform/ui/TextMetrics.h"

namespace {

constexpr double kGap = 2;           // between title and detail, stacked
constexpr double kSideGap = 10;      // between title and detail, side by side
constexpr double kTitleShare = 0.4;  // of the width, when both need more than one line

double heightIn(const ui::Label& label, double width) { return label.sizeThatFits({width, 0}).height; }

}  // namespace

void CommonTableCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto title = textLabel();
    auto detail = detailTextLabel();
    if (!title || !detail) return;
    const double height = contentView()->bounds().height();
    const double x = title->frame().x();
    const double width = std::max(0.0, contentView()->bounds().width() - x - 15);

    if (style() == ui::TableViewCellStyle::Subtitle) {
        const double th = heightIn(*title, width);
        // An empty detail takes neither height nor gap, so the title alone is centred.
        const double dh = detail->text().empty() ? 0 : heightIn(*detail, width);
        const double top = (height - th - (dh > 0 ? dh + kGap : 0)) / 2;
        title->setFrame({x, top, width, th});
        detail->setFrame({x, top + th + kGap, width, dh});
        return;
    }
    if (style() != ui::TableViewCellStyle::Value1) return;
    const double tw = ui::TextMetrics::widthOf(title->text(), title->font());
    const double dw = ui::TextMetrics::widthOf(detail->text(), detail->font());
    if (tw + kSideGap + dw <= width) return;  // one line each: the standard row
    // The title gets 40 % or what the detail leaves free, whichever is more, but no more than its
    // text needs. With width 300, tw 200 and dw 150 that is 140, leaving 150; with dw 250 it is
    // 120, leaving 170.
    const double titleWidth = std::min(tw, std::max(width * kTitleShare, width - dw - kSideGap));
    const double detailWidth = std::max(0.0, width - titleWidth - kSideGap);
    // Capped at the row's height, so the top edge never turns negative.
    const double th = std::min(height, heightIn(*title, titleWidth));
    const double dh = std::min(height, heightIn(*detail, detailWidth));
    title->setFrame({x, (height - th) / 2, titleWidth, th});
    detail->setTextAlignment(ui::TextAlignment::Right);
    detail->setFrame({x + titleWidth + kSideGap, (height - dh) / 2, detailWidth, dh});
}
