#include "account/PelxLoginViewController.h"

#include "app/AppDelegate.h"
#include "app/ProgressOverlay.h"
#include "common/HexStringToColor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainStoryboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "store/DBManager.h"

namespace {

PelxLoginViewController::CompleteInfoFactory& completeInfoFactory() {
    static PelxLoginViewController::CompleteInfoFactory f;
    return f;
}

ui::TableViewCellPtr plainCell(const std::string& reuseId = {}) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseId);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    return cell;
}

}  // namespace

void PelxLoginViewController::setCompleteInfoFactory(CompleteInfoFactory factory) {
    completeInfoFactory() = std::move(factory);
}

void PelxLoginViewController::registerScene() {
    static const char* const kLoginScene = "PelxLoginViewController";
    ui::Storyboard::registerScene(ui::scenes::kStoryboard, kLoginScene,
                                  [] { return std::make_shared<PelxLoginViewController>(); });
    ui::Storyboard::setInitialScene(ui::scenes::kStoryboard, kLoginScene);
}

void PelxLoginViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();

    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setContentInset({kTopInset, 0, 0, 0});
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundView(std::make_shared<ui::ImageView>(
        ui::Image::named("denglu8.png")->resizableImageWithCapInsets({5, 5, 5, 5})));
    view()->addSubview(tableView_);
    view()->setBackgroundColor(ui::Color::rgb(237, 237, 237));

    if (serviceHelper->loadUserData() && serviceHelper->autologin() == std::string(PELXWebServiceHelper::kAutologinYes)) {
        auto app = AppDelegate::sharedAppDelegate();
        if (app && app->isNetConnected())
            loginRequest();
        else
            goToMainTab();  // the restored session serves offline
    }

    ui::Weak<PelxLoginViewController> self(this);
    tableView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(this, [self](ui::GestureRecognizer&) {
        if (auto s = self.lock()) s->hidenKeyboard();
    }));
}

void PelxLoginViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto table = tableView_;
    ui::View::animateWithDuration(1.0, [table] { table->setContentInset({0, 0, 0, 0}); });
}

std::optional<double> PelxLoginViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& ip) {
    switch (ip.row) {
    case 0: return 110;
    case 1: return 45;
    case 2: return 60;
    case 3: return 48;
    case 4: return 15;
    case 5: return 69;
    case 6: return view()->bounds().size.height - 392;
    default: return 45;
    }
}

ui::TableViewCellPtr PelxLoginViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    switch (ip.row) {
    case 1: {
        auto cell = plainCell();
        auto label = cell->textLabel();
        label->setText(kTitleText);
        label->setFont(ui::Font::named("Helvetica-Bold", 17.5));
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setTextColor(pelxThemeGreenColor());
        return cell;
    }
    case 2:
    case 3: {
        const bool account = ip.row == 2;
        auto cell = std::make_shared<PelxLoginCell>(ui::TableViewCellStyle::Default, std::string());
        cell->setCellType(account ? PelxLoginCell::Account : PelxLoginCell::Password);
        cell->setDelegate(this);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (account) {
            cell->textField()->setText(serviceHelper->loginname().value_or(""));
            usernameField_ = cell->textField();
        } else {
            passwordField_ = cell->textField();
        }
        return cell;
    }
    case 5: {
        auto cell = plainCell("loginButton");
        auto button = std::make_shared<ui::Button>(
            ui::Rect{8, 0, cell->contentView()->bounds().size.width - 16, 69});
        const auto image = ui::Image::named("denglu5.png");
        button->setBackgroundImageForState(image, ui::ControlStateNormal);
        button->setBackgroundImageForState(image, ui::ControlStateHighlighted);
        button->setAccessibilityLabel(kLoginLabel);
        button->addTarget(this, [this](ui::Control&) { login(); }, ui::ControlEventTouchUpInside);
        cell->contentView()->addSubview(button);
        return cell;
    }
    case 6: {
        auto cell = plainCell();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    }
    case 7: {
        auto cell = plainCell("forgetPasswordButton");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
        auto button = std::make_shared<ui::Button>(ui::Rect{8, 0, cell->bounds().size.width - 16, 45});
        button->setTitleForState(std::string(kForgetTitle), ui::ControlStateNormal);
        button->setImageForState(ui::Image::named("denglu9.png"), ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::systemFont(11.5));
        button->setTitleColorForState(pelxTextLowColor(), ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::white(2.0 / 3.0), ui::ControlStateHighlighted);
        button->addTarget(this, [this](ui::Control&) { forgetPassword(); }, ui::ControlEventTouchUpInside);
        cell->contentView()->addSubview(button);
        return cell;
    }
    default:
        return plainCell();
    }
}

void PelxLoginViewController::login() {
    DBManager::sharedInstance()->saveClickNumByKey(kLoginClickKey);
    hidenKeyboard();
    const std::string account = usernameField_ ? usernameField_->text() : std::string();
    const std::string password = passwordField_ ? passwordField_->text() : std::string();
    if (account.empty()) {
        showErrorToast(kNoAccount);
        return;
    }
    if (password.empty()) {
        showErrorToast(kNoPassword);
        return;
    }
    serviceHelper->setLoginname(account);
    serviceHelper->setLoginpass(password);
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*this, kLoggingIn, true);
    // Later, so the overlay is drawn before the blocking call starts.
    ui::Weak<PelxLoginViewController> self(this);
    loginTimer_ = fnd::RunLoop::main().performAfterDelay(kLoginDelay, [self] {
        if (auto s = self.lock()) s->loginRequest();
    });
}

void PelxLoginViewController::loginRequest() {
    if (serviceHelper->loginStudentV()) {
        serviceHelper->setAutologin(std::string(PELXWebServiceHelper::kAutologinYes));
        serviceHelper->saveUserData();
        if (usernameField_) usernameField_->setText(serviceHelper->loginname().value_or(""));
        if (passwordField_) passwordField_->setText(serviceHelper->loginpass().value_or(""));
        if (static_cast<long long>(serviceHelper->isInfomation().value_or(0)) != 0)
            goToMainTab();
        else
            goCompleteSelfInfo();
    } else {
        // Only the server's refusal ends the saved session. Without an answer (no connection,
        // a time-out, an HTTP error, a fault, an unreadable answer) the session file and the
        // stored password stay, so the next start logs in again by itself.
        if (!serviceHelper->isServerFailed()) serviceHelper->Logout();
        if (usernameField_) usernameField_->becomeFirstResponder();
    }
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    if (serviceHelper->isServerFailed()) {
        serviceHelper->setIsServerFailed(false);  // the typed password stays for another try
        return;
    }
    if (passwordField_) passwordField_->setText("");
}

void PelxLoginViewController::goToMainTab() {
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(ui::scenes::kStoryboard);
    auto tabs = board->instantiateViewControllerWithIdentifier(ui::scenes::kMainTabbarVC);
    if (!tabs) return;
    vctrMain_ = tabs;
    const auto size = view()->bounds().size;
    tabs->view()->setFrame({0, 0, size.width, size.height});
    view()->addSubview(tabs->view());
}

void PelxLoginViewController::goCompleteSelfInfo() {
    ui::ViewControllerPtr screen = completeInfoFactory() ? completeInfoFactory()(this) : nullptr;
    if (!screen) {
        goToMainTab();
        return;
    }
    navSelfInfo_ = std::make_shared<ui::NavigationController>(screen);
    const auto size = view()->bounds().size;
    navSelfInfo_->view()->setFrame({0, 0, size.width, size.height});
    view()->addSubview(navSelfInfo_->view());
}

void PelxLoginViewController::forgetPassword() {
    serviceHelper->showResultShowMessage(PELXWebServiceHelper::kNoticeTitle, kForgetMessage);
}

void PelxLoginViewController::hidenKeyboard() { ui::Application::sharedApplication().resignFirstResponderAnywhere(); }

void PelxLoginViewController::loginTextFiledShouldReturn(ui::TextField& field) {
    if (field.tag() == PelxLoginCell::kAccountTag) {
        if (passwordField_) passwordField_->becomeFirstResponder();
    } else if (field.tag() == PelxLoginCell::kPasswordTag) {
        login();
    }
}

void PelxLoginViewController::showErrorToast(const std::string& text) {
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    auto hud = std::make_shared<ui::ProgressHUD>(view());
    view()->addSubview(hud);
    hud->setMode(ui::ProgressHUDMode::CustomView);
    hud->setCustomView(std::make_shared<ui::ImageView>(ui::Image::named(kErrorIcon)));
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    hud->hideAfterDelay(true, kToastSeconds);
}
