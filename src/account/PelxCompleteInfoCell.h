#pragma once
// A row of the profile completion in one of seven looks: the avatar button, the e-mail,
// mobile-number and QQ fields, the tip text, a spacer and a separator line. Its field and
// its button report to the screen.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class PelxCompleteInfoCellDelegate : public virtual ui::Object {
public:
    virtual void completeInfoCellTextFieldShouldReturn(ui::TextField& field) = 0;
    virtual bool completeInfoCellTextFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field,
                                                                                         ui::Range range,
                                                                                         const std::string& text) = 0;
    virtual void completeInfoCellHeadImageButtonClicked(ui::Button& button) = 0;
};

class PelxCompleteInfoCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    enum Type { HeadImage = 0, EMail = 1, Phone = 2, QQ = 3, Tip = 4, Space = 5, Line = 6 };
    static constexpr long kEMailTag = 11;
    static constexpr long kPhoneTag = 12;
    static constexpr long kQQTag = 13;
    static constexpr const char* kTip = "*为必填项，请填写真实的邮箱和手机号码，以便您找回密码。";
    static constexpr const char* kAvatarLabel = "头像";  // the avatar button's words

    // The reuse identifier of each look.
    static std::string reuseIdentifierFor(Type type);

    PelxCompleteInfoCell(Type type, std::string reuseIdentifier);
    // As the table makes cells of a row kind: the type follows from the identifier.
    PelxCompleteInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    int cellType() const { return cellType_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }
    void setDelegate(PelxCompleteInfoCellDelegate* d) { delegate_.reset(d); }

    void layoutSubviews() override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                                 const std::string& text) override;

private:
    int cellType_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::ImageView> mark_;  // the pencil on the avatar
    ui::Weak<PelxCompleteInfoCellDelegate> delegate_;
};
