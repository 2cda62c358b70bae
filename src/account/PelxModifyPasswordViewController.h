#pragma once
// Changing the account's password: the old one, the new one (six or more letters and
// digits) and the new one again, all masked until the switch on the form shows them.
#include <memory>

#include "account/PelxModifyViewController.h"
#include "platform/ui/ImageSwitch.h"

class PelxModifyPasswordViewController : public PelxModifyViewController {
public:
    static constexpr const char* kTitle = "修改密码";
    static constexpr const char* kPattern = "^[A-Za-z0-9]+$";
    static constexpr std::size_t kMinLength = 6;
    static constexpr const char* kBadFormat = "格式错误,至少6位数字或字母";
    static constexpr const char* kMismatch = "两次输入密码不一致";
    static constexpr const char* kChanged = "修改密码成功";
    static constexpr const char* kWrongOld = "初始密码错误";
    static constexpr const char* kUpgrading = "服务器升级中，请稍后再试";
    static constexpr const char* kTimedOut = "请求超时";
    static constexpr long kTimedOutCode = 0;  // the school's 0 reads as no answer

    explicit PelxModifyPasswordViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    void viewDidLoad() override;
    // The switch: on masks the three passwords, off shows them.
    void securyChange(ui::ImageSwitch& sender);

    const std::shared_ptr<ui::TextField>& oldPasswordField() const { return field(0); }
    const std::shared_ptr<ui::TextField>& proPasswordField() const { return field(1); }
    const std::shared_ptr<ui::TextField>& reProPasswordField() const { return field(2); }
    const std::shared_ptr<ui::ImageSwitch>& secureSwitch() const { return switch_; }

protected:
    bool formatOK(const std::string& value) const override;
    void send() override;

private:
    std::shared_ptr<ui::ImageSwitch> switch_;
};
