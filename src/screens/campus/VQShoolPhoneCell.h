#pragma once
// A row of the school's telephone directory: a white card with the department's name, its
// numbers under a phone icon, and a call button at the right. One number is dialled at
// once; several (separated by ",") go to the delegate, which lets the student choose.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQShoolPhoneCellDelegate : public virtual ui::Object {
public:
    // The row's whole numbers text, when it holds two numbers or more.
    virtual void callThePhone(const std::string& numbers) = 0;
};

class VQShoolPhoneCell : public ui::TableViewCell {
public:
    static constexpr const char* kPhoneImage = "phoneNumber2.png";
    static constexpr const char* kCallImage = "phoneNumber3.png";
    static constexpr const char* kCallLabel = "拨打";  // + the department's name, for who cannot see the picture
    static constexpr double kNameSize = 17;
    static constexpr double kNumbersSize = 15;
    static constexpr double kNameHeight = 25;  // at least

    explicit VQShoolPhoneCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                              std::string reuseIdentifier = {});

    std::string vqPhoneName, vqPhoneNumber, vqPhoneAddress;
    std::shared_ptr<VQShoolPhoneCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(VQShoolPhoneCellDelegate* d) { delegate_.reset(d); }

    // The height of a department's name in the row's font, within a width.
    static double nameHeight(const std::string& name, double width);

    // The call button's action.
    void callPhone();

    const ui::ViewPtr& cardView() const { return cardView_; }
    const std::shared_ptr<ui::Label>& phoneNameLabel() const { return phoneNameLabel_; }
    const std::shared_ptr<ui::ImageView>& phoneNumberImageView() const { return phoneNumberImageView_; }
    const std::shared_ptr<ui::Label>& phoneNumberLabel() const { return phoneNumberLabel_; }
    const std::shared_ptr<ui::Button>& callButton() const { return callButton_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> phoneNameLabel_;
    std::shared_ptr<ui::ImageView> phoneNumberImageView_;
    std::shared_ptr<ui::Label> phoneNumberLabel_;
    std::shared_ptr<ui::Button> callButton_;
    ui::ViewPtr cardView_;  // the white card: the row's own view, on the row itself
    ui::Weak<VQShoolPhoneCellDelegate> delegate_;
};
