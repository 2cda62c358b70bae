/*
 * Builds a notification row once in the constructor and refills it through setNotify. Text, time
 * and icon come from NoticeCell::fillRow, after which this cell puts its own colours on the time
 * and places the new mark by the icon's frame. The reply mark is made on each refill, not in the
 * constructor, so responseImage() is null until a first record has been set.
 */
#include "screens/notices/VQNoticeCell.h"

#include "common/widgets/HexStringToColor.h"
#include "screens/notices/NoticeCell.h"

VQNoticeCell::VQNoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    card_ = std::make_shared<ui::View>(ui::Rect{10, 5, frame().width(), kCardHeight});
    card_->setBackgroundColor(ui::Color::white());
    n_headImage_ = std::make_shared<ui::ImageView>(ui::Rect{9, 10, 51, 47});
    n_contentLabel_ = std::make_shared<ui::Label>(ui::Rect{65, 16, card_->frame().width(), 30});
    n_contentLabel_->setBackgroundColor(ui::Color::clear());
    n_timeLabel_ = std::make_shared<ui::Label>(ui::Rect{0, kCardHeight - 20, card_->frame().width(), 20});
    n_timeLabel_->setBackgroundColor(ui::Color::clear());
    n_timeLabel_->setFont(ui::Font::systemFont(13));
    msgNewImage_ = std::make_shared<ui::ImageView>(ui::Image::named(kNewImage));
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{n_headImage_, n_contentLabel_, n_timeLabel_, msgNewImage_})
        card_->addSubview(v);
    contentView()->addSubview(card_);
}

void VQNoticeCell::setNotify(const std::optional<SchoolNotifyXMPP>& notify) {
    // A record that shows the same leaves the row untouched, marks included. An empty one is
    // stored without wiping the views, and the next record after it is filled in even if it equals
    // the one still showing.
    if (notify && notify_ && NoticeCell::showsSame(*notify, *notify_)) return;
    notify_ = notify;
    if (!notify) return;
    NoticeCell::fillRow(*n_headImage_, *n_timeLabel_, *n_contentLabel_, *notify);
    n_timeLabel_->setTextColor(ui::Color::white());
    n_timeLabel_->setBackgroundColor(pelxTextLowColor());  // white on the white card would not show
    // The new mark on the icon's top right corner, as on the row from the layout.
    const ui::Rect icon = n_headImage_->frame();
    const ui::Size mark = msgNewImage_->image() ? msgNewImage_->image()->size() : ui::Size{};
    // Centres the mark on the corner: with the icon ending at x 60 and starting at y 10, a 20 by
    // 20 picture gets the frame 50, 0, 20, 20.
    msgNewImage_->setFrame({icon.maxX() - mark.width / 2, icon.minY() - mark.height / 2, mark.width, mark.height});
    // One reply mark: a new record replaces the last one's rather than piling another on.
    if (responseImage_) responseImage_->removeFromSuperview();
    responseImage_ = std::make_shared<ui::ImageView>(ui::Rect{280, 53, 34, 16});
    responseImage_->setImage(ui::Image::named(kReplyImage));
    responseImage_->setHidden(true);
    addSubview(responseImage_);
}
