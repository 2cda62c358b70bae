#include "screens/academic/VQKtKaoshiPaperCell.h"

#include "common/HexStringToColor.h"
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

void VQKtKaoshiPaperCell::registerNib() {
    if (!ui::Nib::exists(kNibName))
        ui::Nib::registerNib(kNibName, [] { return std::make_shared<VQKtKaoshiPaperCell>(); });
}

VQKtKaoshiPaperCell::VQKtKaoshiPaperCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(ui::Color::white());
    card_->layer().cornerRadius = 5;
    card_->setClipsToBounds(true);
    contentView()->addSubview(card_);
    titleLabel_ = label(card_, ui::Font::boldSystemFont(15), pelxTextHighColor());
    contentLabel_ = label(card_, ui::Font::systemFont(13), pelxTextCenterColor());
    timeLabel_ = label(card_, ui::Font::systemFont(13), pelxTextCenterColor());
    markLabel_ = label(card_, ui::Font::systemFont(13), pelxThemeGreenColor());
    markLabel_->setTextAlignment(ui::TextAlignment::Right);
}

void VQKtKaoshiPaperCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    card_->setFrame({8, 4, b.width() - 16, b.height() - 8});
    const double w = card_->bounds().width() - 24;
    titleLabel_->setFrame({12, 6, w - 60, 22});
    markLabel_->setFrame({12 + w - 60, 6, 60, 22});
    contentLabel_->setFrame({12, 30, w / 2, 18});
    timeLabel_->setFrame({12, 30, w, 18});
}
