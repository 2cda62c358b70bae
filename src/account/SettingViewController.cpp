/*
 * Runs the settings screen: a table of switches, links and a cache row over a coloured image, with
 * the avatar above and a logout button below. settingRows describes the rows, and their callbacks
 * lead to the handlers further down. The switch handlers save through SettingHelper first, because
 * the rows and the reminder read the saved value back. The sheets for avatar, cache and logout
 * come back through one callback and are told apart by tag. Many taps are also counted through
 * clickKey.
 */
#include "account/SettingViewController.h"

#include "account/AvatarUpload.h"
#include "app/AccountLogout.h"
#include "app/AvatarImage.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/ChatSessionLink.h"
#include "facade/FormatText.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "store/SettingHelper.h"

namespace {

// All rows share this reuse identifier, so a cell may come back from a row of another kind. That
// is why each configure callback starts with resetCell.
constexpr const char* kCellIdentifier = "SimpleCell";
constexpr double kRowHeight = 44;
constexpr double kSeparatorHeight = 20;
constexpr double kClearCacheHeight = 50;
constexpr double kNavigationHeight = 44;
const ui::Color kLightGray = ui::Color::white(2.0 / 3.0);

// A row of the list after its cell was reset: its text and what shows at its right.
void arrowRow(ui::TableViewCell& cell, const char* text) {
    cell.textLabel()->setText(text);
    cell.setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named(SettingViewController::kArrowImage)));
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
}

// Every cell handed out shows only what its row gives it.
void resetCell(ui::TableViewCell& cell) {
    cell.setNeedsDisplay();
    // Without this a switch from an earlier row would stay at the right of a row that has none.
    cell.setAccessoryView(nullptr);
    cell.imageView()->setImage(nullptr);
    cell.textLabel()->setTextAlignment(ui::TextAlignment::Left);
    cell.textLabel()->setTextColor(ui::Color::black());
    cell.textLabel()->setText("");
    if (auto detail = cell.detailTextLabel()) detail->setText("");
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Separator rows make the background clear after this call, so a cell that served as one needs
    // its colour back.
    cell.setBackgroundColor(pelxBackgroundColor());
}

class SettingCell : public ui::TableViewCell {
public:
    SettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {
        setBackgroundColor(pelxBackgroundColor());
        textLabel()->setFont(ui::Font::systemFont(17));
        textLabel()->setBackgroundColor(ui::Color::clear());
        textLabel()->setHighlightedTextColor(kLightGray);
        if (auto detail = detailTextLabel()) {
            detail->setTextColor(kLightGray);
            detail->setBackgroundColor(ui::Color::clear());
        }
    }
    // Without a subtitle the title sits in the middle of the row.
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        auto detail = detailTextLabel();
        // The base layout has already placed both labels for the two-line look, which stands while
        // there is a subtitle.
        if (detail && !detail->text().empty()) return;
        // Only y and height change. A label centres its text vertically, so stretching it over the
        // whole height of the row puts the title in the middle while x and width stay as the base
        // set them.
        auto frame = textLabel()->frame();
        textLabel()->setFrame({frame.x(), 0, frame.width(), contentView()->bounds().height()});
    }
};

// The image switch of the three setting rows, showing the setting as it is now. Its ON and
// OFF are a little smaller and nearer the ends than the phone's, so that they fit beside the
// thumb.
std::shared_ptr<ui::ImageSwitch> settingSwitch(bool on) {
    auto sw = std::make_shared<ui::ImageSwitch>(ui::Rect{0, 0, 70, 24});
    sw->setThumbImage(ui::Image::named("switchToggle"));
    sw->setTrackMaskImage(ui::Image::named("switchMask"));
    sw->setThumbHighlightImage(ui::Image::named("switchToggleHigh"));
    sw->setTrackImageOn(ui::Image::named("switchGreen"));
    sw->setTrackImageOff(ui::Image::named("switchRed"));
    const auto label = [](ui::Label& l, const char* text, ui::Color shadow) {
        l.setText(text);
        l.setFont(ui::Font::boldSystemFont(12));
        l.setTextColor(ui::Color::white());
        l.setShadowColor(shadow);
        l.setShadowOffset({0, 1});
    };
    label(*sw->onLabel(), "ON", ui::Color::rgb(31, 153, 116));
    label(*sw->offLabel(), "OFF", ui::Color::rgb(203, 54, 40));
    sw->setLabelInsets({1, 4, 1, 4});
    sw->setThumbInsetX(-3);
    sw->setThumbOffsetY(0);
    sw->setOn(on);
    return sw;
}

}  // namespace

void SettingViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::white(245.0 / 255.0));

    // Added before the table, so it lies beneath and shows through the table's clear background.
    // It isn't part of the table, which is why scrollViewDidScroll has to move it.
    imgProfile_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kHeaderWidth, kHeaderHeight});
    imgProfile_->setBackgroundColor(pelxSettingHeaderGreenColor());
    view()->addSubview(imgProfile_);

    const auto screen = ui::Screen::mainScreen().bounds();
    // What is left under the two bars: a 480-point screen with a 20-point status bar would give
    // 480 - 20 - 44 = 416.
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, screen.width(), screen.height() - ui::Screen::kStatusBarHeight - kNavigationHeight},
        ui::TableViewStyle::Plain);
    setRows(settingRows());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(ui::Color::clear());
    view()->addSubview(tableView_);
    // The order matters: both build steps attach their view to tableView_, and updateHeadImage
    // works on the button that buildHeader makes.
    buildHeader();
    buildFooter();

    updateHeadImage();
    // Delivered on the main queue because the handler changes the avatar button.
    headObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kHeadImageChanged,
        screenkit::bound(*this, [](SettingViewController& s, const fnd::Notification&) { s.updateHeadImage(); }),
        fnd::Delivery::MainQueue);
}

void SettingViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    // Brings the bar back if the screen shown before had hidden it.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void SettingViewController::buildHeader() {
    const double width = view()->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    // Clear, so that the colour of imgProfile_ behind the table is what the user sees here.
    header->setBackgroundColor(ui::Color::clear());

    // An 80-point square in the middle: with a width of 320, x is 160 - 40 = 120. The corner
    // radius of 40 is half the side, which together with the clipping makes the picture round; a
    // new size needs a new radius.
    headImage_ = std::make_shared<ui::Button>(ui::Rect{header->bounds().width() / 2 - 40, 20, 80, 80});
    headImage_->layer().cornerRadius = 40;
    headImage_->layer().borderWidth = 2;
    headImage_->layer().borderColor = pelxBackgroundColor();
    headImage_->setClipsToBounds(true);
    headImage_->setImageForState(ui::Image::named(kAvatarPlaceholder), ui::ControlStateNormal);
    headImage_->setAccessibilityLabel(kAvatarLabel);
    headImage_->addTarget(
        this, [this](ui::Control&) { headImageClick(); }, ui::ControlEventTouchUpInside);
    header->addSubview(headImage_);

    auto name = std::make_shared<ui::Label>(ui::Rect{width / 2 - 150, 105, 300, 30});
    // Without a stored user name the label is simply empty.
    name->setText(serviceHelper->loginusername().value_or(""));
    name->setFont(ui::Font::boldSystemFont(17));
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setTextColor(ui::Color::white());
    name->setBackgroundColor(ui::Color::clear());
    header->addSubview(name);
    tableView_->setTableHeaderView(header);
}

void SettingViewController::buildFooter() {
    // Laid out for a width of 320: the button runs from 10 to 310 and leaves 10 points on either
    // side.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 80});
    auto logout = ui::Button::buttonWithType(ui::ButtonType::System);
    logout->setFrame({10, 20, 300, 45});
    logout->setTitleForState(std::string(kLogoutTitle), ui::ControlStateNormal);
    logout->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    logout->titleLabel()->setFont(ui::Font::boldSystemFont(19));
    logout->setBackgroundColor(pelxThemeBlueColor());
    logout->addTarget(
        this, [this](ui::Control&) { logoutID(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(logout);
    tableView_->setTableFooterView(footer);
}

std::vector<ui::Row> SettingViewController::settingRows() {
    auto* settings = SettingHelper::sharedInstance();
    const auto kind = ui::reusedCell<SettingCell>(kCellIdentifier, ui::TableViewCellStyle::Subtitle);
    // A switch row: the switch as the setting is now, its change handled by `changed`.
    const auto switchRow = [this, kind](const char* text, std::function<bool()> state,
                                        void (SettingViewController::*changed)(ui::ImageSwitch&),
                                        std::function<void(ui::TableViewCell&)> more = {}) {
        return ui::Row{.kind = kind,
                       .height = kRowHeight,
                       .configure = [this, text, state, changed, more](ui::TableViewCell& cell) {
                           resetCell(cell);
                           cell.textLabel()->setText(text);
                           // The setting is read when the cell is configured, not when the row is
                           // described, so reloading a row is enough to show a new value.
                           auto sw = settingSwitch(state());
                           // Attached after the switch got its state, so showing the stored value
                           // can't run the handler and be saved or counted as a change.
                           sw->addTarget(
                               this,
                               [this, changed](ui::Control& c) { (this->*changed)(static_cast<ui::ImageSwitch&>(c)); },
                               ui::ControlEventValueChanged);
                           cell.setAccessoryView(sw);
                           // Runs only while the switch is on. A reminder that is off therefore
                           // has no time under it, and SettingCell centres its title.
                           if (more && sw->isOn()) more(cell);
                       }};
    };
    const auto separator = [kind] {
        return ui::Row{.kind = kind, .height = kSeparatorHeight, .configure = [](ui::TableViewCell& cell) {
                           resetCell(cell);
                           cell.setBackgroundColor(ui::Color::clear());
                       }};
    };
    const auto arrow = [kind](const char* text, std::function<void()> tap) {
        return ui::Row{.kind = kind,
                       .height = kRowHeight,
                       .configure =
                           [text](ui::TableViewCell& cell) {
                               resetCell(cell);
                               arrowRow(cell, text);
                           },
                       .tap = std::move(tap)};
    };
    // Two positions are used elsewhere: loadSec reloads row 2, the reminder, and openTimePicker
    // scrolls to row 1 above it. Inserting a row before them means changing both.
    return {
        switchRow(
            kSoundRow, [settings] { return settings->sound(); }, &SettingViewController::soundChanged),
        switchRow(
            kImageRow, [settings] { return settings->loadImage(); }, &SettingViewController::loadImage),
        [&] {
            // A plain switch row has no tap, so this one is built in a lambda called on the spot,
            // where the tap that opens the time picker is added.
            auto row = switchRow(
                kReminderRow, [settings] { return settings->sec(); }, &SettingViewController::loadSec,
                [settings](ui::TableViewCell& cell) {
                    if (auto detail = cell.detailTextLabel())
                        detail->setText(
                            facade_detail::fillFormat(kReminderTimeFormat, {settings->secTime().value_or("")}));
                });
            row.tap = [this] { openTimePicker(); };
            return row;
        }(),
        separator(),
        arrow(kPasswordRow, [this] { showPortalMessage(); }),
        arrow(kPhoneRow,
              [this] {
                  showPortalMessage();
                  clickKey(kClickModifyPhone);
              }),
        arrow(kMailRow,
              [this] {
                  showPortalMessage();
                  clickKey(kClickModifyMail);
              }),
        separator(),
        arrow(kFeedbackRow, [this] { openScene(scenes::kSuggestionVctr, kClickFeedback); }),
        arrow(kRateRow, [] { ui::Application::sharedApplication().openURL(MainTabbarViewController::storePageURL()); }),
        arrow(kAboutRow, [this] { openScene(scenes::kAboutVctr, kClickAbout); }),
        ui::Row{.kind = kind,
                .height = kClearCacheHeight,
                .configure =
                    [](ui::TableViewCell& cell) {
                        resetCell(cell);
                        cell.textLabel()->setText(kClearCacheRow);
                        cell.textLabel()->setTextAlignment(ui::TextAlignment::Center);
                        cell.textLabel()->setTextColor(pelxThemeGreenColor());
                        cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
                    },
                .tap =
                    [this] {
                        // Counted when the sheet opens, whatever the user answers. The clearing
                        // itself waits for actionSheetClickedButtonAtIndex.
                        clickKey(kClickClearCache);
                        auto sheet = std::make_shared<ui::ActionSheet>(kClearCacheQuestion, this, kCancelButton,
                                                                       kOkButton);
                        sheet->setTag(kClearCacheSheetTag);
                        sheet->showInView(view());
                    }},
    };
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    // The highlight goes before the row's own tap is handled, since that may push another screen
    // or open a sheet.
    table.deselectRowAtIndexPath(ip, true);
    ui::TableRows::tableViewDidSelectRowAtIndexPath(table, ip);
}

// The green header grows with a pull, keeping its proportion and its middle; otherwise it
// follows the list up. At rest (offset 0) it has its own size again, however the list came
// back from a pull.
void SettingViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (y <= 0) {
        // y is 0 or negative here, so a pull to -30 gives h = kHeaderHeight + 30. The width grows
        // in the same ratio, and x moves left by half of the extra width to keep the middle in
        // place; the top edge stays at 0.
        const double h = kHeaderHeight - y;
        const double w = h * kHeaderWidth / kHeaderHeight;
        imgProfile_->setFrame({(w - kHeaderWidth) * -0.5, 0, w, h});
    } else {
        auto frame = imgProfile_->frame();
        // Scrolled by 25, the image sits at -25 and so keeps step with the rows. Its size isn't
        // touched in this branch.
        frame.origin.y = -y;
        imgProfile_->setFrame(frame);
    }
}

// ---------------------------------------------------------------- switches and the reminder

void SettingViewController::soundChanged(ui::ImageSwitch& sender) {
    SettingHelper::sharedInstance()->setSound(sender.isOn());
    clickKey(kClickSound);
}

void SettingViewController::loadImage(ui::ImageSwitch& sender) {
    SettingHelper::sharedInstance()->setLoadImage(sender.isOn());
    clickKey(kClickDownload);
}

void SettingViewController::loadSec(ui::ImageSwitch& sender) {
    // The time panel belongs to a reminder that is on, so it slides away first. If it was never
    // built, this does nothing.
    if (!sender.isOn()) datePickerCancel();
    SettingHelper::sharedInstance()->setLoadSec(sender.isOn());
    // Has to come after the save: the row reads the setting again, and its subtitle with the time
    // appears or goes.
    tableView_->reloadRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Automatic);
    switckLocationNotification();
}

void SettingViewController::openTimePicker() {
    // The row can be tapped while its switch is off; there is no time to choose then.
    if (!SettingHelper::sharedInstance()->sec()) return;
    // Built on the first opening and kept, so later openings only move it.
    if (!pickerView_) buildTimePicker();
    const double viewHeight = view()->bounds().height();
    const double height = datePicker_->frame().height() + ui::Screen::kToolbarHeight;
    // Placed just under the lower edge, then slid up by its own height: in a view 416 high, a
    // panel of 260 goes from y 416 to 156. Setting the start each time makes the slide the same
    // for a new panel and a kept one.
    pickerView_->setFrame({0, viewHeight, 320, height});
    view()->bringSubviewToFront(pickerView_);
    // The animation block gets its own reference to the panel and copies of the numbers, so it
    // doesn't depend on this screen.
    auto picker = pickerView_;
    ui::View::animateWithDuration(kPickerShowSeconds, [picker, viewHeight, height] {
        picker->setFrame({0, viewHeight - height, 320, height});
    });
    // Aims to put row 1 at the top with the reminder row right below it, clear of the panel that
    // covers the lower part of the view.
    tableView_->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Top, false);
}

void SettingViewController::buildTimePicker() {
    pickerView_ = std::make_shared<ui::View>();
    view()->addSubview(pickerView_);
    datePicker_ = std::make_shared<ui::DatePicker>();
    datePicker_->setDatePickerMode(ui::DatePickerMode::Time);
    // Gives the picker its natural size, which has to be known before its frame is read, both here
    // to set it under the toolbar and in openTimePicker to add up the panel's height.
    datePicker_->sizeToFit();
    // Set once, when the panel is built; after that the wheels stay where the user left them.
    datePicker_->setDate(fnd::Clock::current().now());
    datePicker_->setMinimumDate(std::nullopt);  // from the distant past to the distant future
    datePicker_->setMaximumDate(std::nullopt);
    datePicker_->setBackgroundColor(pelxThemeColor());
    auto frame = datePicker_->frame();
    datePicker_->setFrame({0, ui::Screen::kToolbarHeight, frame.width(), frame.height()});
    pickerView_->addSubview(datePicker_);

    toolBar_ = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, 320, ui::Screen::kToolbarHeight});
    toolBar_->setBackgroundImage(nullptr, ui::BarPosition::Any, ui::BarMetrics::Default);
    toolBar_->setBarStyle(ui::BarStyle::Black);
    toolBar_->setTranslucent(true);
    toolBar_->setItems({
        std::make_shared<ui::BarButtonItem>(kCancelButton, ui::BarButtonItemStyle::Bordered, this,
                                            [this](ui::BarButtonItem&) { datePickerCancel(); }),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(kOkButton, ui::BarButtonItemStyle::Done, this,
                                            [this](ui::BarButtonItem&) { datePickerSelected(); }),
    });
    pickerView_->addSubview(toolBar_);
}

void SettingViewController::slidePickerOut() {
    // Needs the panel and its date picker, which buildTimePicker makes together; both callers test
    // pickerView_ first. The panel is moved below the view, not removed, so that openTimePicker
    // can use it again.
    const double viewHeight = view()->bounds().height();
    const double height = datePicker_->frame().height() + ui::Screen::kToolbarHeight;
    auto picker = pickerView_;
    ui::View::animateWithDuration(kPickerHideSeconds, [picker, viewHeight, height] {
        picker->setFrame({0, viewHeight, 320, height});
    });
}

void SettingViewController::datePickerCancel() {
    if (pickerView_) slidePickerOut();
}

void SettingViewController::datePickerSelected() {
    if (pickerView_) {
        // Stored before the reload, because the reminder row takes its subtitle from the stored
        // time.
        SettingHelper::sharedInstance()->setSecTime(fnd::DateFormatter(kTimePattern).format(datePicker_->date()));
        tableView_->reloadData();
        slidePickerOut();
    }
    switckLocationNotification();
}

// Called after the new state was saved, since whether the reminder is on is read from
// SettingHelper and not passed in.
void SettingViewController::switckLocationNotification() {
    auto& app = ui::Application::sharedApplication();
    // One reminder at a time: a new time replaces the old one instead of firing beside it.
    app.cancelAllLocalNotifications();
    // With the reminder off, the cancelling above is the whole effect.
    if (SettingHelper::sharedInstance()->sec())
        app.scheduleLocalNotification(MainTabbarViewController::dailyReminder(serviceHelper->loginusername()));
}

// ---------------------------------------------------------------- the avatar

void SettingViewController::updateHeadImage() {
    // The key is fetched anew on each call, so the same method serves the first display and later
    // change notifications.
    avatar::show(headImage_, serviceHelper->main().headImageKey(), ui::Image::named(kAvatarPlaceholder));
}

void SettingViewController::headImageClick() {
    clickKey(kClickAvatar);
    auto sheet = std::make_shared<ui::ActionSheet>(kAvatarSheetTitle, this, kCancelButton, "",
                                                   std::vector<std::string>{kFromAlbum, kFromCamera});
    sheet->setTag(kAvatarSheetTag);
    sheet->showInView(view());
}

void SettingViewController::openAvatarPicker(ui::ImagePickerSourceType source) {
    const bool album = source == ui::ImagePickerSourceType::PhotoLibrary;
    // Tested before a picker is made: a device without a camera, for example, gets an alert and
    // goes no further.
    if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
        fnd::Log::line(album ? "Album is not available." : "Camera is not available.");
        screenkit::showAlert(kNoticeTitle, album ? kNoAlbum : kNoCamera);
        return;
    }
    auto picker = AvatarUpload::picker(source, this);
    if (album) {
        picker->view()->setBackgroundColor(ui::Color::white());
        picker->navigationBar()->setTintColor(pelxThemeGreenColor());
    }
    // The album comes in with an animation, the camera without one.
    presentViewControllerAnimated(picker, album);
}

void SettingViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                               const ui::ImagePickerInfo& info) {
    if (auto picked = AvatarUpload::pickedImage(info)) {
        // The same scaled picture goes onto the button and into the upload, so the avatar changes
        // here without waiting for a head image notification.
        auto scaled = AvatarUpload::scaled(*picked);
        headImage_->setImageForState(scaled, ui::ControlStateNormal);
        AvatarUpload::start(scaled, 0);
    }
    // Outside the test, so the picker closes even when no picture could be taken from the info.
    picker.dismissViewControllerAnimated(true);
}

void SettingViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    fnd::Log::line(AvatarUpload::kCancelledLog);
    picker.dismissViewControllerAnimated(false);
}

// ---------------------------------------------------------------- sheets, cache, logout

void SettingViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Buttons are matched by title, so the choice doesn't depend on how the sheet numbers them.
    // The tag is needed as well, because the cache and logout sheets share the same OK title.
    const std::string pressed = sheet.buttonTitleAtIndex(buttonIndex);
    switch (sheet.tag()) {
    case kAvatarSheetTag:
        if (pressed == kFromAlbum) openAvatarPicker(ui::ImagePickerSourceType::PhotoLibrary);
        if (pressed == kFromCamera) openAvatarPicker(ui::ImagePickerSourceType::Camera);
        break;
    case kClearCacheSheetTag:
        if (pressed == kOkButton) clearCache();
        break;
    case kLogoutSheetTag:
        if (pressed == kOkButton) {
            // The settings screen goes with the tab container's view; the login screen
            // beneath shows again.
            ui::Weak<ui::TabBarController> tabs(tabBarController().get());
            AccountLogout::run([tabs] {
                if (auto t = tabs.lock()) t->view()->removeFromSuperview();
            });
        }
        break;
    default: break;
    }
}

void SettingViewController::clearCache() {
    // The tables are emptied first and the group list is requested afterwards. Without a network
    // the second step ends at once and shows nothing.
    m_dbSingleton->deleteAllTable();
    loadIMMainData();
}

void SettingViewController::loadIMMainData() {
    if (!screenkit::online()) return;
    auto chat = PELXWebServiceHelper::chatSessionLink();
    if (chat && chat->isXmppConnected()) {
        // The user's stored groups go before the new list is requested, so that old ones don't
        // remain beside it. Without a user id only this deletion is left out.
        if (const auto user = serviceHelper->umcid()) m_dbSingleton->deleteGroupByUmcid(*user);
        chat->getGroupList();
    } else {
        // Reached with a network but without a chat link, or with one that isn't connected; the
        // group list isn't requested then.
        serviceHelper->showXMPPOfflineAlert();
    }
}

void SettingViewController::logoutID() {
    // Counted before the check, so a tap that isn't allowed to log out is counted too.
    clickKey(kClickExit);
    // When logging out isn't allowed, no sheet appears and the session stays as it is.
    if (!AccountLogout::mayLogOut(screenkit::online())) return;
    auto sheet = std::make_shared<ui::ActionSheet>(kLogoutQuestion, this, kCancelButton, kOkButton);
    sheet->setTag(kLogoutSheetTag);
    sheet->showInView(view());
}

// ---------------------------------------------------------------- small steps

void SettingViewController::openScene(const char* identifier, const char* key) {
    auto screen =
        ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(identifier);
    if (screen) {
        // Must be set before the push, which is when the navigation controller acts on it to hide
        // the tab bar.
        screen->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(screen, true);
    }
    // Counted even if the storyboard gave no screen or there is no navigation controller to push
    // it.
    clickKey(key);
}

void SettingViewController::clickKey(const char* key) { m_dbSingleton->saveClickNumByKey(key); }

void SettingViewController::showPortalMessage() { screenkit::showAlert(kNoticeTitle, kPortalMessage); }
