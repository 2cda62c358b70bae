/*
 * Declares the mail form as a thin layer over PelxModifyViewController, adding only texts, an
 * address pattern, names for field slots 0 to 2 and the two overrides the base needs.
 */
#pragma once
// Changing the account's e-mail address: the new address twice and the password.
#include "account/PelxModifyViewController.h"

class PelxModifyMailViewController : public PelxModifyViewController {
public:
    static constexpr const char* kTitle = "修改邮箱";
    static constexpr const char* kPattern = "^[\\w\\-]+[\\w\\-\\.]*@[\\w\\-]+\\.[\\w\\-\\.]*[\\w\\-]+$";
    static constexpr const char* kBadFormat = "邮箱格式错误";
    static constexpr const char* kMismatch = "两次输入不一致";
    static constexpr const char* kChanged = "修改邮箱成功";

    explicit PelxModifyMailViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    const std::shared_ptr<ui::TextField>& proMailField() const { return field(0); }
    const std::shared_ptr<ui::TextField>& reProMailField() const { return field(1); }
    const std::shared_ptr<ui::TextField>& passwordField() const { return field(2); }

protected:
    bool formatOK(const std::string& value) const override;
    void send() override;
};
