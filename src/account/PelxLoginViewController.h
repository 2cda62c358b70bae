#pragma once
// The first screen: restores the saved session and logs in again by itself, or takes the
// account and password, runs the blocking login, saves the session and lays the tab
// container (or profile completion) over its own view. It is never dismissed; logout
// removes what lies over it.
#include <functional>
#include <memory>
#include <optional>

#include "account/PelxLoginCell.h"
#include "facade/SchoolLogin.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class PELXWebServiceHelper;

class PelxCompleteInfoDelegate : public virtual ui::Object {
public:
    virtual void pelxCompleteInfoGoToMainTab() = 0;
};

class PelxLoginViewController : public ui::ViewController,
                                public PelxLoginCellDelegate,
                                public PelxCompleteInfoDelegate,
                                public ui::TableRows {
public:
    static constexpr const char* kLoginClickKey = "s_school_loginverifystudent_B";
    static constexpr const char* kLoggingIn = "正在登录...";
    static constexpr const char* kNoAccount = "请输入账号";
    static constexpr const char* kNoPassword = "请输入密码";
    static constexpr const char* kTitleText = "请先登陆Pelx";
    static constexpr const char* kForgetTitle = "忘记密码?";
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kForgetMessage = "由于已和学校校园信息门户对接，本平台不再提供此功能!";
    static constexpr const char* kLoginLabel = "登录";  // the words of the login button's picture
    static constexpr double kLoginDelay = 0.1;
    static constexpr double kTopInset = 300;

    // The profile-completion screen (its own screen registers it); it gets this screen
    // as its delegate. Without one the tabs open directly.
    using CompleteInfoFactory = std::function<ui::ViewControllerPtr(PelxCompleteInfoDelegate*)>;
    static void setCompleteInfoFactory(CompleteInfoFactory factory);
    // Registers this screen as the initial scene of the main storyboard.
    static void registerScene();

    PelxLoginViewController() = default;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void login();
    // The login itself: with what the student typed, or without it the saved session's
    // (the automatic login at start).
    void loginRequest(const std::optional<LoginCredentials>& typed = std::nullopt);
    void goToMainTab();
    void goCompleteSelfInfo();
    void pelxCompleteInfoGoToMainTab() override { goToMainTab(); }
    void forgetPassword();
    void hidenKeyboard();
    void loginTextFiledShouldReturn(ui::TextField& field) override;

    const std::shared_ptr<ui::TextField>& usernameField() const { return usernameField_; }
    const std::shared_ptr<ui::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const ui::ViewControllerPtr& m_vctrMain() const { return vctrMain_; }
    const std::shared_ptr<ui::NavigationController>& m_navSelfInfo() const { return navSelfInfo_; }

private:
    std::vector<ui::Row> formRows();
    void showErrorToast(const std::string& text);

    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<ui::TextField> usernameField_, passwordField_;
    std::shared_ptr<ui::TableView> tableView_;
    ui::ViewControllerPtr vctrMain_;
    std::shared_ptr<ui::NavigationController> navSelfInfo_;
    fnd::TimerToken loginTimer_;
    bool askForPassword_ = false;  // a saved session without its password, online: once shown
};
