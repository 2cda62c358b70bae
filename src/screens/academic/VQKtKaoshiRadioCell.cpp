/*
 * Shows one quiz option as a check box beside its text. The constructor builds both views,
 * awakeFromNib completes the box, and setMarked switches the box and the text colour together. The
 * button's selected state is the only place the mark is stored, so isMarked reads it back from
 * there.
 */
#include "screens/academic/VQKtKaoshiRadioCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"

namespace {
// The phone's dark grey.
constexpr ui::Color kDarkGray = ui::Color::white(1.0 / 3);
}  // namespace

VQKtKaoshiRadioCell::VQKtKaoshiRadioCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::white());
    radioButton_ = std::make_shared<ui::Button>(ui::Rect{15, 0, kBoxSide, kBoxSide});
    radioButton_->setImageForState(ui::Image::named(kBoxImage), ui::ControlStateNormal);
    contentView()->addSubview(radioButton_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(14));
    titleLabel_->setTextColor(kDarkGray);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(titleLabel_);
}

void VQKtKaoshiRadioCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The checked picture is set only here, so a cell has to go through awakeFromNib before
    // setMarked can show a ticked box.
    radioButton_->setImageForState(ui::Image::named(kCheckedImage), ui::ControlStateSelected);
    radioButton_->setUserInteractionEnabled(false);
}

void VQKtKaoshiRadioCell::setMarked(bool marked) {
    radioButton_->setSelected(marked);
    titleLabel_->setTextColor(marked ? pelxThemeGreenColor() : kDarkGray);
}

void VQKtKaoshiRadioCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // A row of no height (an option the question lacks) shows nothing.
    setClipsToBounds(true);
    // Centred: a row 44 high puts the box at y 13.5. A row of height 0 puts it at y -8.5, where it
    // would show over the neighbouring rows without the clipping.
    radioButton_->setFrame({15, (b.height() - kBoxSide) / 2, kBoxSide, kBoxSide});
    // At a width of 320 the text runs from 45 to 295, which leaves 25 points free on the right.
    titleLabel_->setFrame({kTextLeft, 0, b.width() - kTextInset, b.height()});
}
