/*
 * Builds a detail row from a picture, a title and a wrapping content label, then fills them during
 * layout. The constructor creates the views with provisional frames; layoutSubviews copies the
 * public texts into them and sizes the content to the cell's current width. Changed texts
 * therefore appear at the next layout.
 */
#include "common/widgets/DetailRowCell.h"

#include <algorithm>

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"

DetailRowCell::DetailRowCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    if (auto detail = detailTextLabel()) detail->setNumberOfLines(0);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cellImageView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 21, 25});
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{40, 10, 80, 25});
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setFont(ui::Font::systemFont(kFontSize));
    titleLabel_->setTextColor(pelxTextCenterColor());
    contentLabel_ = std::make_shared<ui::Label>(ui::Rect{kContentLeft, 10, frame().width() - kContentInset, 25});
    contentLabel_->setBackgroundColor(ui::Color::clear());
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setFont(ui::Font::systemFont(kFontSize));
    for (const ui::ViewPtr& v : {ui::ViewPtr(cellImageView_), ui::ViewPtr(titleLabel_), ui::ViewPtr(contentLabel_)})
        contentView()->addSubview(v);
}

// Being static, it gives a height without a cell. The width should be the cell's width less
// kContentInset, to match what layoutSubviews measures.
double DetailRowCell::contentHeight(const std::string& text, double width) {
    return ui::TextMetrics::measure(text, ui::Font::systemFont(kFontSize), width).height;
}

void DetailRowCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!cellImageStr.empty()) cellImageView_->setImage(ui::Image::named(cellImageStr));
    if (!titleStr.empty()) titleLabel_->setText(titleStr);
    if (contentStr) {
        // Taken afresh, since the cell's width may have changed since construction: a 320-wide
        // cell gives 195, ending 5 short of the right edge.
        const double width = frame().width() - kContentInset;
        contentLabel_->setFrame({kContentLeft, 10, width, std::max(contentHeight(*contentStr, width), 25.0)});
        contentLabel_->setText(*contentStr);
    }
}
