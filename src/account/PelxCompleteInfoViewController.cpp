/*
 * Collects a student's e-mail, mobile number, QQ number and avatar in a fixed table and sends the
 * texts to the school. viewDidLoad sets the rows; when the table configures them, the row
 * functions store the text fields and the avatar button in members, which are null until then and
 * so are tested before use. Cell events come back through the delegate methods, which move between
 * the fields or end in submit. The avatar takes its own path: button, action sheet, picker,
 * upload. The screen ends in submit, which has the delegate open the tabs, or in logoutID, which
 * fades it away.
 */
#include "account/PelxCompleteInfoViewController.h"

#include "account/AccountToast.h"
#include "account/AvatarUpload.h"
#include "app/AccountLogout.h"
#include "app/ScreenKit.h"
#include "common/Notifications.h"
#include "facade/FormatText.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace {

// True when the text holds no character outside the set. An empty text holds none either, so a
// deletion, which puts nothing in, passes; "12a" fails at index 2.
bool onlyOf(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

PelxCompleteInfoViewController::PelxCompleteInfoViewController(ui::TableViewStyle style) : RowsTableScreen(style) {}

void PelxCompleteInfoViewController::viewDidLoad() {
    RowsTableScreen::viewDidLoad();
    // Needed before the table configures its rows, because the avatar's row asks it for the image
    // key.
    serviceHelper = PELXWebServiceHelper::getSingletonInstance();
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        kSubmitTitle, ui::BarButtonItemStyle::Bordered, this, [this](ui::BarButtonItem&) { submit(); }));
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        kCancelTitle, ui::BarButtonItemStyle::Bordered, this, [this](ui::BarButtonItem&) { logoutID(); }));
    setTitle(kTitle);
    setRows(infoRows());
    auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundView(std::make_shared<ui::ImageView>(
        ui::Image::named("all_bg_small.png")->resizableImageWithCapInsets({5, 5, 5, 5})));
    table->setShowsVerticalScrollIndicator(false);
    table->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        this,
        screenkit::bound(*this, [](PelxCompleteInfoViewController& s, ui::GestureRecognizer&) { s.hidenKeyboard(); })));
    // Delivered on the main queue because updateHeadImage changes views.
    headObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kHeadImageChanged,
        screenkit::bound(*this,
                         [](PelxCompleteInfoViewController& s, const fnd::Notification&) { s.updateHeadImage(); }),
        fnd::Delivery::MainQueue);
}

std::vector<ui::Row> PelxCompleteInfoViewController::infoRows() {
    using Cell = PelxCompleteInfoCell;
    // Builds one row. The reuse identifier follows the type, so rows of one type, such as the two
    // Space rows, can share cells. Rows with nothing to store leave fill empty, and the test below
    // skips it.
    const auto row = [this](Cell::Type type, double height, std::function<void(Cell&)> fill = {}) {
        return ui::Row{.kind = ui::reusedCell<Cell>(Cell::reuseIdentifierFor(type)),
                       .height = height,
                       .configure = ui::cellAs<Cell>([this, fill](Cell& cell) {
                           cell.setDelegate(this);
                           cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                           if (fill) fill(cell);
                       })};
    };
    return {
        row(Cell::Space, 15),
        row(Cell::HeadImage, 100,
            [this](Cell& cell) {
                // Stored again at each configuration, since after a reload the row may sit in
                // another cell.
                headImageButton_ = cell.button();
                net::setImageWithURLForState(*headImageButton_, serviceHelper->main().headImageKey(),
                                             ui::ControlStateNormal, ui::Image::named("default_icon_big.png"));
            }),
        row(Cell::EMail, 45, [this](Cell& cell) { emailField_ = cell.textField(); }),
        row(Cell::Line, 0),
        row(Cell::Phone, 45, [this](Cell& cell) { phoneField_ = cell.textField(); }),
        row(Cell::Line, 0),
        row(Cell::QQ, 45, [this](Cell& cell) { qqField_ = cell.textField(); }),
        row(Cell::Space, 15),
        row(Cell::Tip, 45),
    };
}

void PelxCompleteInfoViewController::hidenKeyboard() {
    ui::Application::sharedApplication().resignFirstResponderAnywhere();
}

bool PelxCompleteInfoViewController::isValidateEmail(const std::string& text) {
    return fnd::regexMatches(kMailPattern, text);
}

bool PelxCompleteInfoViewController::isMobileNumber(const std::string& text) {
    return fnd::regexMatches(kMobilePattern, text);
}

void PelxCompleteInfoViewController::toast(const std::string& text) { AccountToast::showError(view(), text); }

void PelxCompleteInfoViewController::submit() {
    hidenKeyboard();
    // A field whose row has not been made counts as empty. For the mail and the phone that ends in
    // a toast below; an empty QQ number is passed on as it is.
    const std::string mail = emailField_ ? emailField_->text() : std::string();
    const std::string phone = phoneField_ ? phoneField_->text() : std::string();
    const std::string qq = qqField_ ? qqField_->text() : std::string();
    if (mail.empty()) return toast(kNoMail);
    if (!isValidateEmail(mail)) return toast(kBadMail);
    if (phone.empty()) return toast(kNoPhone);
    if (!isMobileNumber(phone)) return toast(kBadPhone);

    const auto answer = screenkit::underOverlay(
        *this, kSubmitting, [&] { return serviceHelper->main().submitSelInfoPhoneQQ(mail, phone, qq); });
    // Refused: the school's own text; no answer: an empty message.
    if (!screenkit::tell(answer, {kNotSubmitted, {}, {}})) return;
    // Holds this screen until the method returns, because the next two lines hand control to the
    // delegate and take the screen's view away.
    auto keep = screenkit::keepAlive(*this);
    // The tabs are laid down first and this screen's navigation view is removed after, so the
    // login form does not show in between.
    if (auto d = delegate_.lock()) d->pelxCompleteInfoGoToMainTab();
    if (auto nav = navigationController()) nav->view()->removeFromSuperview();
    screenkit::showAlert(kSubmitted, facade_detail::fillFormat(kActivateFormat, {mail}));
}

void PelxCompleteInfoViewController::logoutID() {
    // Held weakly, so that a logout still under way does not keep the navigation controller alive.
    // The callback uses this pointer and not the screen itself; if the controller is gone, there
    // is nothing to fade.
    ui::Weak<ui::NavigationController> nav(navigationController().get());
    AccountLogout::runFromProfileCompletion([nav] {
        auto container = nav.lock();
        if (!container) return;
        auto view = container->view();
        // The view is removed only when the fade is over; removing it at once would cut the
        // animation off.
        ui::View::animateWithDuration(
            kFadeSeconds, [view] { view->setAlpha(0); }, [view](bool) { view->removeFromSuperview(); });
    });
}

void PelxCompleteInfoViewController::updateHeadImage() {
    if (headImageButton_) {
        const std::string key = serviceHelper->main().headImageKey();
        // Must come before the load below, which would otherwise find the old picture under the
        // same key.
        net::ImageCache::shared().removeImageForKey(key);  // loaded anew, not from the cache
        net::setImageWithURLForState(*headImageButton_, key, ui::ControlStateNormal,
                                     ui::Image::named("default_icon.png"));
    }
    // Configures the rows again, so the avatar's row also asks for the picture under the current
    // key.
    tableView()->reloadData();
}

// ---------------------------------------------------------------- the fields

void PelxCompleteInfoViewController::completeInfoCellTextFieldShouldReturn(ui::TextField& field) {
    // The tag tells which field sent the return key, as the fields share this delegate. Return
    // walks from e-mail to phone to QQ, and from QQ it submits just as the bar button does.
    switch (field.tag()) {
    case PelxCompleteInfoCell::kEMailTag:
        if (phoneField_) phoneField_->becomeFirstResponder();
        break;
    case PelxCompleteInfoCell::kPhoneTag:
        if (qqField_) qqField_->becomeFirstResponder();
        break;
    case PelxCompleteInfoCell::kQQTag: submit(); break;
    default: break;
    }
}

// The limits look at where a change starts, not at the length it leaves.
bool PelxCompleteInfoViewController::completeInfoCellTextFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField& field, ui::Range range, const std::string& text) {
    // Positions count from 0, so a number takes changes that start at 0 to 10. With 11 digits in
    // the field, a digit added at the end starts at 11 and is refused, while deleting the last one
    // starts at 10 and passes. For the e-mail the starts are 0 to 33.
    switch (field.tag()) {
    case PelxCompleteInfoCell::kPhoneTag:
    case PelxCompleteInfoCell::kQQTag: return onlyOf(text, kDigits) && range.location <= kNumberLastStart;
    case PelxCompleteInfoCell::kEMailTag: return range.location < kMailLimit;
    default: return true;
    }
}

// ---------------------------------------------------------------- the avatar

void PelxCompleteInfoViewController::completeInfoCellHeadImageButtonClicked(ui::Button& button) {
    // Turns the plain reference into a shared pointer, so that the picker's result can still reach
    // the pressed button later.
    headImageButton_ = ui::Weak<ui::Button>(&button).lock();
    auto sheet = std::make_shared<ui::ActionSheet>("", this, kCancelTitle, "",
                                                   std::vector<std::string>{kFromAlbum, kFromCamera});
    sheet->showInView(view());
}

void PelxCompleteInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // The title decides, not the index, so the order of the buttons may change freely. The cancel
    // title matches neither line and nothing opens.
    const std::string pressed = sheet.buttonTitleAtIndex(buttonIndex);
    if (pressed == kFromCamera) openPicker(ui::ImagePickerSourceType::Camera, kNoCamera);
    if (pressed == kFromAlbum) openPicker(ui::ImagePickerSourceType::SavedPhotosAlbum, kNoAlbum);
}

void PelxCompleteInfoViewController::openPicker(ui::ImagePickerSourceType source, const char* unavailable) {
    // Asked before the picker is made, since a device may lack the source; the caller gives the
    // text for that case.
    if (!ui::ImagePickerController::isSourceTypeAvailable(source)) return toast(unavailable);
    presentViewControllerAnimated(AvatarUpload::picker(source, this), false);
}

void PelxCompleteInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) {
    if (auto picked = AvatarUpload::pickedImage(info)) {
        auto scaled = AvatarUpload::scaled(*picked);
        // The student sees the scaled picture at once, before the upload has had an answer.
        if (headImageButton_) headImageButton_->setImageForState(scaled, ui::ControlStateNormal);
        AvatarUpload::start(scaled, kAvatarPostDelay);
    }
    // Outside the test above, so the picker closes even when it gave no usable picture.
    picker.dismissViewControllerAnimated(true);
}

void PelxCompleteInfoViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    fnd::Log::line(AvatarUpload::kCancelledLog);
    picker.dismissViewControllerAnimated(false);
}
