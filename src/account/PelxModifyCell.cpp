/*
 * Lays out one row of a change form and passes its text field's events on. The owner sets type,
 * delegate and icon first; layoutSubviews then turns them into background, tag, Return key and
 * left view. The field reports to the cell, which asks its weakly held delegate and falls back on
 * a default answer.
 */
#include "account/PelxModifyCell.h"

#include "platform/ui/ImageView.h"

PelxModifyCell::PelxModifyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    textField_ = std::make_shared<ui::TextField>(ui::Rect{20, 13, 260, 20});
    textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField_->setDelegate(this);
    contentView()->addSubview(textField_);
}

void PelxModifyCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    textField_->setHidden(true);
    auto background = std::make_shared<ui::ImageView>();
    setBackgroundView(background);
    // A spacer must leave here: its type 3 has no entry in the three-element tables below, which
    // are indexed by type.
    if (cellType_ == Spacer) {
        background->setImage(ui::Image::named("login_textfield_mid.png")->resizableImageWithCapInsets({0, 0, 0, 0}));
        background->setFrame({8, 0, 304, 0});
        return;
    }
    static const long tags[] = {kFirstTag, kMiddleTag, kLastTag};
    static const char* const images[] = {"top.png", "middle.png", "bottom.png"};
    const auto i = static_cast<std::size_t>(cellType_);
    textField_->setHidden(false);
    // Delegates tell the fields apart by this tag, which isn't set before the first layout.
    textField_->setTag(tags[i]);
    textField_->setReturnKeyType(cellType_ == Last ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
    background->setImage(ui::Image::named(images[i])->resizableImageWithCapInsets({10, 10, 10, 10}));
    background->setFrame({8, 0, 304, 45});
    textField_->setLeftView(std::make_shared<ui::ImageView>(leftViewImage_));
}

bool PelxModifyCell::textFieldShouldReturn(ui::TextField& field) {
    if (auto d = delegate_.lock()) d->modifyCellTextFiledShouldReturn(field);
    return true;
}

bool PelxModifyCell::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                                             const std::string& text) {
    auto d = delegate_.lock();
    const auto answer = d ? d->modifyCellTextFieldShouldChangeCharactersInRangeReplacementString(field, range, text)
                          : std::nullopt;
    // A missing delegate and an unanswered call both end as nullopt, and the edit goes through.
    return answer.value_or(true);
}
