/*
 * Builds and lays out two table cells, each a white rounded card with labels on it. The
 * constructors create the subviews with their fonts and colours, awakeFromNib then overrides part
 * of that styling, and layoutSubviews sets the frames from the content view's current size. The
 * labels get their texts from outside, through the accessors, so a new text needs no work here.
 */
#include "screens/academic/VQJXPCCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"

namespace {

// The label joins its parent here without a frame, so it has no place until the cell's
// layoutSubviews gives it one.
std::shared_ptr<ui::Label> label(const std::shared_ptr<ui::View>& in, double size, ui::Color colour) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(colour);
    in->addSubview(l);
    return l;
}

// A white card with rounded corners inside the row.
std::shared_ptr<ui::View> card(const ui::ViewPtr& content) {
    auto c = std::make_shared<ui::View>();
    c->setBackgroundColor(ui::Color::white());
    c->layer().cornerRadius = 5;
    c->setClipsToBounds(true);
    content->addSubview(c);
    return c;
}

}  // namespace

VQJXPCCell::VQJXPCCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    card_ = card(contentView());
    titleLael_ = label(card_, 16, pelxTextHighColor());
    titleLael_->setFont(ui::Font::boldSystemFont(16));
    content4Lael_ = label(card_, 13, pelxTextCenterColor());
    content1Lael_ = label(card_, 13, pelxTextCenterColor());
    content2Lael_ = label(card_, 13, pelxTextCenterColor());
    content3Lael_ = label(card_, 13, pelxTextCenterColor());
    content5Lael_ = label(card_, 13, pelxTextCenterColor());
    jumpLael_ = label(card_, 14, ui::Color::black());
    jumpLael_->setTextAlignment(ui::TextAlignment::Right);
    jumpImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("xkarrow.png"));
    card_->addSubview(jumpImageView_);
}

void VQJXPCCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // Takes the place of the black set in the constructor; a cell on which awakeFromNib is not
    // called keeps the black.
    jumpLael_->setTextColor(pelxTextCenterColor());
}

void VQJXPCCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    card_->setFrame({8, 5, b.width() - 16, b.height() - 10});
    // With a content view 320 wide the card is 304, w is 280 and half is 140: the left column runs
    // from 12 to 152, jumpLael_ from 206 to 276 and the arrow from 284 to 292, which leaves 12 at
    // the right edge.
    const double w = card_->bounds().width() - 24, half = w / 2;
    titleLael_->setFrame({12, 8, w, 22});
    content4Lael_->setFrame({12, 34, half, 18});
    content1Lael_->setFrame({12 + half, 34, half, 18});
    content2Lael_->setFrame({12, 54, half, 18});
    jumpLael_->setFrame({12 + w - 86, 54, 70, 18});
    jumpImageView_->setFrame({12 + w - 8, 56, 8, 14});
    content3Lael_->setFrame({12, 74, w, 18});
    content5Lael_->setFrame({12, 94, w, 18});
}

VQJXPCJGCell::VQJXPCJGCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    card_ = card(contentView());
    titleLabel_ = label(card_, 15, ui::Color::black());
    content1Label_ = label(card_, 13, pelxTextLowColor());
    valueLabel_ = label(card_, 14, ui::Color::black());
    valueLabel_->setTextAlignment(ui::TextAlignment::Right);
}

void VQJXPCJGCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    titleLabel_->setFont(ui::Font::systemFont(15));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextColor(pelxTextCenterColor());
    valueLabel_->setFont(ui::Font::systemFont(14));
    valueLabel_->setNumberOfLines(0);
    valueLabel_->setTextColor(pelxThemeGreenColor());
}

void VQJXPCJGCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    card_->setFrame({8, 4, b.width() - 16, b.height() - 8});
    const double w = card_->bounds().width(), h = card_->bounds().height();
    // On a card 304 wide the title ends at 188.48, where the value starts, and the value ends at
    // 292. The title has the card's full height, so content1Label_ lies over its foot.
    titleLabel_->setFrame({12, 0, w * 0.62 - 12, h});
    content1Label_->setFrame({12, h - 18, w * 0.62 - 12, 16});
    valueLabel_->setFrame({w * 0.62, 0, w * 0.38 - 12, h});
}
