#pragma once
// A row of the login form holding one text field: the account (type 0), the password
// with its show/hide switch (type 2), or an empty strip (type 1).
#include <memory>

#include "platform/ui/ImageSwitch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class PelxLoginCellDelegate : public virtual ui::Object {
public:
    virtual void loginTextFiledShouldReturn(ui::TextField& field) = 0;
};

class PelxLoginCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    enum Type { Account = 0, Strip = 1, Password = 2 };
    static constexpr long kAccountTag = 10;
    static constexpr long kPasswordTag = 20;

    PelxLoginCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    int cellType() const { return cellType_; }
    void setCellType(int t) { cellType_ = t; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    void setDelegate(PelxLoginCellDelegate* d) { delegate_.reset(d); }
    const std::shared_ptr<ui::ImageSwitch>& secureSwitch() const { return switch_; }

    void layoutSubviews() override;
    void securyChange(ui::ImageSwitch& sender);
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    int cellType_ = Account;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::ImageSwitch> switch_;
    ui::Weak<PelxLoginCellDelegate> delegate_;
};
