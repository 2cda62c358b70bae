#pragma once
// Changing the account's mobile number: the new number twice (digits only, eleven of them)
// and the password.
#include "account/PelxModifyViewController.h"

class PelxModifyPhoneViewController : public PelxModifyViewController {
public:
    static constexpr const char* kTitle = "修改手机号";
    static constexpr const char* kPattern = "\\d{11}$";
    static constexpr const char* kDigits = "0123456789\n";
    static constexpr std::size_t kLastStart = 10;  // the last place a typed change may start
    static constexpr const char* kBadFormat = "手机号格式错误";
    static constexpr const char* kMismatch = "两次输入不一致";
    static constexpr const char* kChanged = "修改手机号成功";

    explicit PelxModifyPhoneViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    // The two number fields take digits only, and no change that starts after the eleventh place.
    std::optional<bool> modifyCellTextFieldShouldChangeCharactersInRangeReplacementString(
        ui::TextField& field, ui::Range range, const std::string& text) override;
    static bool isMobileNumber(const std::string& text);

    const std::shared_ptr<ui::TextField>& proPhoneField() const { return field(0); }
    const std::shared_ptr<ui::TextField>& reProPhoneField() const { return field(1); }
    const std::shared_ptr<ui::TextField>& passwordField() const { return field(2); }

protected:
    bool formatOK(const std::string& value) const override;
    void send() override;
};
