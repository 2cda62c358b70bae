#pragma once
// An option of a quiz question (its layout "VQKtKaoshiRadioCell"): a check box and the
// option's text. The box takes no touches, so a tap anywhere in the row reaches the
// table; its selected state is the row's mark.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQKtKaoshiRadioCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VQKtKaoshiRadioCell";
    static constexpr const char* kBoxImage = "CheckBox-Unselected.png";
    static constexpr const char* kCheckedImage = "CheckBox-selected.png";
    static constexpr double kBoxSide = 17;
    // The option's text starts here and keeps this much of the row's width for the box and
    // the margins (the screen measures row heights with the same width).
    static constexpr double kTextLeft = 45;
    static constexpr double kTextInset = 70;

    explicit VQKtKaoshiRadioCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
    void awakeFromNib() override;
    void layoutSubviews() override;

    // The mark and the text's colour that goes with it.
    void setMarked(bool marked);
    bool isMarked() const { return radioButton_->isSelected(); }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& radioButton() const { return radioButton_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> radioButton_;
};
