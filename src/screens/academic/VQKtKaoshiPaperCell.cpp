/*
 * Builds the four labels of a quiz paper's row once, in the constructor, and places them by hand
 * on each layout pass. Fonts and colours stay as they are made here, so the list that uses the row
 * only has to write texts.
 */
#include "screens/academic/VQKtKaoshiPaperCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"

namespace {

std::shared_ptr<ui::Label> label(const std::shared_ptr<ui::View>& in, ui::Font font, ui::Color colour) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(std::move(font));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    in->addSubview(l);
    return l;
}

}  // namespace

VQKtKaoshiPaperCell::VQKtKaoshiPaperCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::white());
    titleLabel_ = label(contentView(), ui::Font::boldSystemFont(15), pelxTextHighColor());
    contentLabel_ = label(contentView(), ui::Font::systemFont(13), pelxTextCenterColor());
    timeLabel_ = label(contentView(), ui::Font::systemFont(13), pelxTextCenterColor());
    markLabel_ = label(contentView(), ui::Font::systemFont(13), pelxThemeGreenColor());
    markLabel_->setTextAlignment(ui::TextAlignment::Right);
}

void VQKtKaoshiPaperCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // 15 points stay free on each side. At a width of 320, w is 290: the title runs from 15 to 245
    // and the mark takes the last 60, up to 305.
    const double w = contentView()->bounds().width() - 30;
    titleLabel_->setFrame({15, 9, w - 60, 22});
    markLabel_->setFrame({15 + w - 60, 9, 60, 22});
    contentLabel_->setFrame({15, 33, w / 2, 18});
    // The full line is free for the time because the content label, which shares its left half,
    // stays empty.
    timeLabel_->setFrame({15, 33, w, 18});
}
