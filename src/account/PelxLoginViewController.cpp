/*
 * Logs the student in and lays the next screen over the form. At load a saved session either opens
 * the tabs, logs in again or asks for its missing password; otherwise login checks the typed texts
 * and starts loginRequest after a short delay. Both ways meet in loginRequest, which saves an
 * accepted session and goes on to the tabs or to the profile completion. The rows fill the two
 * field members when the table configures them, so code that may run earlier tests them for null.
 */
#include "account/PelxLoginViewController.h"

#include <utility>

#include "account/AccountToast.h"

#include "app/AccountLogout.h"
#include "app/ProgressOverlay.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "store/DBManager.h"

namespace {

// Made at the first call, so a factory can be registered from any place during start-up. It is
// empty until then, and goCompleteSelfInfo opens the tabs in that case.
PelxLoginViewController::CompleteInfoFactory& completeInfoFactory() {
    static PelxLoginViewController::CompleteInfoFactory f;
    return f;
}

// The form's rows show no selection and let the table's background through.
void clearCell(ui::TableViewCell& cell) {
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(ui::Color::clear());
}

}  // namespace

void PelxLoginViewController::setCompleteInfoFactory(CompleteInfoFactory factory) {
    completeInfoFactory() = std::move(factory);
}

void PelxLoginViewController::registerScene() {
    scenes::add<PelxLoginViewController>(scenes::kLogin, "", scenes::TabBar::OpenerDecides);
    // Names the scene registered on the line before, so the two must use the same identifier.
    ui::Storyboard::setInitialScene(scenes::kStoryboard, scenes::kLogin);
}

void PelxLoginViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Set before the rows are used, because the account's row reads the saved name from it.
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();

    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    // Set before the table gets its data source, so that it finds the rows as soon as it asks.
    setRows(formRows());
    // Starts the form 300 lower; viewDidAppear slides it up. The rows above the password take 110
    // + 45 + 60 = 215, so its row begins at 515 and ends up at 215.
    tableView_->setContentInset({kTopInset, 0, 0, 0});
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundView(
        std::make_shared<ui::ImageView>(ui::Image::named("denglu8.png")->resizableImageWithCapInsets({5, 5, 5, 5})));
    // Added before the session is looked at below, since that may add the tabs' view at once, and
    // a later subview lies on top.
    view()->addSubview(tableView_);
    view()->setBackgroundColor(ui::Color::rgb(237, 237, 237));

    // The data is loaded first and autologin is read after it. If either part fails, the empty or
    // prefilled form simply waits for the student.
    if (serviceHelper->loadUserData() &&
        serviceHelper->autologin() == std::string(PELXWebServiceHelper::kAutologinYes)) {
        // The restored session serves offline, with its password or without it.
        if (!screenkit::online()) goToMainTab();
        else if (serviceHelper->loginpass()) loginRequest();
        // Its password lost: a login without it would be refused, which ends the saved
        // session. The form shows the account and asks for the password.
        else askForPassword_ = true;
    }

    tableView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        this, screenkit::bound(*this, [](PelxLoginViewController& s, ui::GestureRecognizer&) { s.hidenKeyboard(); })));
}

void PelxLoginViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto table = tableView_;
    ui::View::animateWithDuration(1.0, [table] { table->setContentInset({0, 0, 0, 0}); });
    // Reads the flag and clears it in one step, so a later appearance does not open the keyboard
    // again.
    if (std::exchange(askForPassword_, false)) {
        tableView_->layoutIfNeeded();  // the password's row made
        if (passwordField_) passwordField_->becomeFirstResponder();
    }
}

// Made anew whenever the table asks; the buttons' rows keep their reuse identifiers.
std::vector<ui::Row> PelxLoginViewController::formRows() {
    // Gives the configuring function for a field's row. The type is set here and takes effect at
    // the cell's next layout.
    const auto field = [this](PelxLoginCell::Type type) {
        return ui::cellAs<PelxLoginCell>([this, type](PelxLoginCell& cell) {
            cell.setCellType(type);
            cell.setDelegate(this);
            cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            if (type == PelxLoginCell::Account) {
                // Fills in the saved account, or nothing when there is none. The password is not
                // filled in.
                cell.textField()->setText(serviceHelper->loginname().value_or(""));
                usernameField_ = cell.textField();
            } else {
                passwordField_ = cell.textField();
            }
        });
    };
    // The fixed heights add up to 110 + 45 + 60 + 48 + 15 + 69 + 45 = 392. The row before the last
    // takes what is left of the view, 88 when it is 480 high, which puts the forgotten-password
    // button at the bottom. A change to a fixed height must change the 392 too.
    return {
        {.height = 110, .configure = clearCell},
        {.height = 45,
         .configure =
             [](ui::TableViewCell& cell) {
                 clearCell(cell);
                 auto label = cell.textLabel();
                 label->setText(kTitleText);
                 label->setFont(ui::Font::named("Helvetica-Bold", 17.5));
                 label->setTextAlignment(ui::TextAlignment::Left);
                 label->setTextColor(pelxThemeGreenColor());
             }},
        {.kind = ui::newCell<PelxLoginCell>(), .height = 60, .configure = field(PelxLoginCell::Account)},
        {.kind = ui::newCell<PelxLoginCell>(), .height = 48, .configure = field(PelxLoginCell::Password)},
        {.height = 15, .configure = clearCell},
        {.kind = ui::newCell(ui::TableViewCellStyle::Default, "loginButton"),
         .height = 69,
         .configure =
             [this](ui::TableViewCell& cell) {
                 clearCell(cell);
                 // Leaves 8 free on both sides: a content view 320 wide gives a button of 304, as
                 // wide as the fields' backgrounds.
                 auto button = std::make_shared<ui::Button>(
                     ui::Rect{8, 0, cell.contentView()->bounds().size.width - 16, 69});
                 const auto image = ui::Image::named("denglu5.png");
                 button->setBackgroundImageForState(image, ui::ControlStateNormal);
                 button->setBackgroundImageForState(image, ui::ControlStateHighlighted);
                 button->setAccessibilityLabel(kLoginLabel);
                 button->addTarget(
                     this, [this](ui::Control&) { login(); }, ui::ControlEventTouchUpInside);
                 cell.contentView()->addSubview(button);
             }},
        {.height = [this] { return view()->bounds().size.height - 392; },
         .configure =
             [](ui::TableViewCell& cell) {
                 // Has to come first, as it sets the selection style to None and would undo the
                 // next line.
                 clearCell(cell);
                 cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
             }},
        {.kind = ui::newCell(ui::TableViewCellStyle::Default, "forgetPasswordButton"),
         .height = 45,
         .configure =
             [this](ui::TableViewCell& cell) {
                 clearCell(cell);
                 cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
                 auto button = std::make_shared<ui::Button>(ui::Rect{8, 0, cell.bounds().size.width - 16, 45});
                 button->setTitleForState(std::string(kForgetTitle), ui::ControlStateNormal);
                 button->setImageForState(ui::Image::named("denglu9.png"), ui::ControlStateNormal);
                 button->titleLabel()->setFont(ui::Font::systemFont(11.5));
                 button->setTitleColorForState(pelxTextLowColor(), ui::ControlStateNormal);
                 button->setTitleColorForState(ui::Color::white(2.0 / 3.0), ui::ControlStateHighlighted);
                 button->addTarget(
                     this, [this](ui::Control&) { forgetPassword(); }, ui::ControlEventTouchUpInside);
                 cell.contentView()->addSubview(button);
             }},
    };
}

void PelxLoginViewController::login() {
    // Counted before the checks, so a press with an empty field counts as well.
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
    // Just the account is stored here; the password travels with the request below.
    serviceHelper->setLoginname(account);
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*this, kLoggingIn, true);
    // Later, so the overlay is drawn before the blocking call starts.
    loginTimer_ = screenkit::afterDelay(
        *this, kLoginDelay,
        [typed = LoginCredentials{account, password}](PelxLoginViewController& s) { s.loginRequest(typed); });
}

// Blocks until the answer is there. Accepted saves the session and moves on, Refused ends the
// saved session, and NoAnswer leaves it in place.
void PelxLoginViewController::loginRequest(const std::optional<LoginCredentials>& typed) {
    // The last student's texts leave the store's files before another logs in.
    while (!AccountLogout::waitUntilFinished(fnd::FilesWrittenLater::kWaitSeconds))
        fnd::Log::line("Login: waits for the last logout to reach the disk");
    // Without typed texts the saved session's own are used, as at the start of the app.
    const LoginOutcome outcome = typed ? serviceHelper->login(*typed) : serviceHelper->loginAgain();
    if (const auto notice = outcome.notice()) screenkit::showAlert(notice->first, notice->second);
    if (outcome.accepted()) {
        // Must be set before saveUserData, so that the next start finds it in the saved data and
        // logs in by itself.
        serviceHelper->setAutologin(std::string(PELXWebServiceHelper::kAutologinYes));
        serviceHelper->saveUserData();
        if (usernameField_) usernameField_->setText(serviceHelper->loginname().value_or(""));
        if (outcome.completeProfile) goCompleteSelfInfo();
        else goToMainTab();
    } else {
        // Only the server's refusal ends the saved session. Without an answer (no connection,
        // a time-out, an HTTP error, a fault, an unreadable answer) the session file and the
        // stored password stay, so the next start logs in again by itself.
        if (outcome.result == LoginOutcome::Result::Refused) serviceHelper->Logout();
        if (usernameField_) usernameField_->becomeFirstResponder();
    }
    // Runs for each outcome, since login puts the overlay up before it is known how the request
    // ends.
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    if (outcome.result == LoginOutcome::Result::NoAnswer) return;  // the typed password stays for another try
    // Reached when accepted or refused. The form stays alive under the tabs, so after a logout it
    // shows again without the old password.
    if (passwordField_) passwordField_->setText("");
}

void PelxLoginViewController::goToMainTab() {
    // A screen that did not come from a storyboard has none, so the main one is looked up by name.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(scenes::kStoryboard);
    auto tabs = board->instantiateViewControllerWithIdentifier(scenes::kMainTabbarVC);
    if (!tabs) return;
    // The member keeps the controller alive, because just its view is added below and a view does
    // not own its controller.
    vctrMain_ = tabs;
    const auto size = view()->bounds().size;
    tabs->view()->setFrame({0, 0, size.width, size.height});
    view()->addSubview(tabs->view());
}

void PelxLoginViewController::goCompleteSelfInfo() {
    // The factory gets this screen as the delegate that opens the tabs after a submit. With no
    // factory, or one that returns null, the student goes straight to the tabs.
    ui::ViewControllerPtr screen = completeInfoFactory() ? completeInfoFactory()(this) : nullptr;
    if (!screen) {
        goToMainTab();
        return;
    }
    // The navigation controller supplies the bar for the submit and cancel buttons. It is kept in
    // a member for the same reason as the tabs.
    navSelfInfo_ = std::make_shared<ui::NavigationController>(screen);
    const auto size = view()->bounds().size;
    navSelfInfo_->view()->setFrame({0, 0, size.width, size.height});
    view()->addSubview(navSelfInfo_->view());
}

void PelxLoginViewController::forgetPassword() { screenkit::showAlert(kNoticeTitle, kForgetMessage); }

void PelxLoginViewController::hidenKeyboard() { ui::Application::sharedApplication().resignFirstResponderAnywhere(); }

void PelxLoginViewController::loginTextFiledShouldReturn(ui::TextField& field) {
    // Return in the account field moves on to the password, and there it logs in just like the
    // button.
    if (field.tag() == PelxLoginCell::kAccountTag) {
        if (passwordField_) passwordField_->becomeFirstResponder();
    } else if (field.tag() == PelxLoginCell::kPasswordTag) {
        login();
    }
}

void PelxLoginViewController::showErrorToast(const std::string& text) {
    // An overlay still showing is taken down first, so the toast does not compete with it.
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    AccountToast::showError(view(), text);
}
