/*
 * Declares a controller that is itself a source of table rows, an action-sheet delegate and an
 * image-picker delegate, so the answers of all three arrive at one object. Construction builds
 * nothing: the views sit in shared pointers that are null until they are made, and the public
 * accessors expose those pointers read-only. Sheets share one callback, which is why they carry
 * tag constants. The time picker has its own container view and a pair of handlers that end it,
 * one for cancelling and one for accepting.
 */
#pragma once
// The settings screen that the tab roots' settings button pushes: the student's avatar and
// name over a green header that stretches when the list is pulled, the message-sound,
// picture-loading and daily-reminder switches (each written to the settings file at once)
// with the reminder's time picker, the account rows that the school's portal now answers,
// feedback, rating and about, clearing the cached data, and leaving the account.
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"

// The delegate bases are part of this object, so a raw pointer handed out as one of them must not
// be used after the controller is gone.
class SettingViewController : public NormalBaseViewController,
                              public ui::TableRows,
                              public ui::ActionSheetDelegate,
                              public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kSoundRow = "新消息声音提醒";
    static constexpr const char* kImageRow = "2G/3G自动加载图片";
    static constexpr const char* kReminderRow = "秘书提醒";
    // The %@ is a slot for a time and must survive any rewording; with 08:05 the text reads
    // 提醒时间:08:05.
    static constexpr const char* kReminderTimeFormat = "提醒时间:%@";
    static constexpr const char* kPasswordRow = "修改密码";
    static constexpr const char* kPhoneRow = "修改手机号码";
    static constexpr const char* kMailRow = "修改邮箱地址";
    static constexpr const char* kFeedbackRow = "意见反馈";
    static constexpr const char* kRateRow = "喜欢我，去给个评价吧";
    // The version is typed into the text. SuggestionViewController::kVersion spells the same 2.0.0
    // separately, so a new number has to be entered in both places.
    static constexpr const char* kAboutRow = "关于栖木学苑 2.0.0";
    static constexpr const char* kClearCacheRow = "清除缓存数据";
    static constexpr const char* kLogoutTitle = "退出当前账号";
    static constexpr const char* kPortalMessage = "由于已和学校校园信息门户对接，本平台不再提供此功能!";
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kOkButton = "确定";
    static constexpr const char* kCancelButton = "取消";
    static constexpr const char* kAvatarSheetTitle = "设置头像";
    static constexpr const char* kFromAlbum = "从相册选择";
    static constexpr const char* kFromCamera = "使用手机拍照";
    static constexpr const char* kNoAlbum = "无法打开相册！";
    static constexpr const char* kNoCamera = "相机不可用！";
    static constexpr const char* kClearCacheQuestion = "确定清除人信息、学校通知等缓存数据？";
    static constexpr const char* kLogoutQuestion = "退出账号会清除个人信息、学校通知等缓存数据，确定退出？";
    static constexpr const char* kAvatarLabel = "头像";  // the avatar button's words
    static constexpr const char* kAvatarPlaceholder = "default_icon_big.png";
    static constexpr const char* kArrowImage = "icon_store_arrow.png";
    // Two-digit hours on the 24-hour clock: five past eight is 08:05 in the morning and 20:05 in
    // the evening.
    static constexpr const char* kTimePattern = "HH:mm";
    // Click keys.
    static constexpr const char* kClickAvatar = "s_set_avatar";
    static constexpr const char* kClickSound = "s_set_sound";
    static constexpr const char* kClickDownload = "s_set_download";
    static constexpr const char* kClickModifyPhone = "s_set_modifyphone";
    static constexpr const char* kClickModifyMail = "s_set_modifymail";
    static constexpr const char* kClickFeedback = "s_set_feedback";
    static constexpr const char* kClickAbout = "s_set_about";
    static constexpr const char* kClickClearCache = "s_set_clearcache";
    static constexpr const char* kClickExit = "s_set_exit";
    // Tags of the sheets and alerts.
    static constexpr long kAvatarSheetTag = 1000;
    // Tags have to differ from one another, since the sheet callback receives nothing else that
    // names the question asked.
    static constexpr long kClearCacheSheetTag = 900;
    static constexpr long kLogoutSheetTag = 950;
    static constexpr double kHeaderWidth = 320;
    static constexpr double kHeaderHeight = 150;
    static constexpr double kPickerShowSeconds = 0.5;
    static constexpr double kPickerHideSeconds = 0.3;
    static constexpr double kAvatarPostDelay = 1.0;

    SettingViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    // Called repeatedly while the list moves, so the work done here has to be cheap and give the
    // same result when repeated for the same offset.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    void headImageClick();
    void logoutID();
    // The switch that changed comes as the argument here and in the next two handlers; the class
    // keeps no member for any of them.
    void soundChanged(ui::ImageSwitch& sender);
    void loadImage(ui::ImageSwitch& sender);
    void loadSec(ui::ImageSwitch& sender);
    // Neither ending is given a time, so an accepted one has to be read from datePicker_ while
    // that still exists.
    void datePickerCancel();
    void datePickerSelected();
    // Schedules the daily reminder while it is on (exactly one), cancels it when off.
    void switckLocationNotification();
    void updateHeadImage();
    // After the cache was cleared: the groups again from the chat server, when online.
    void loadIMMainData();

    // Check the sheet's tag before the index: index 0 on the avatar sheet and index 0 on the
    // logout sheet answer different questions.
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    // No member keeps the picker. Both endings, finished and cancelled, get it by reference, and
    // that argument is the way to reach it.
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // These accessors return a reference to the member itself: it is null before the view is built
    // and follows later changes. Copy the pointer to keep a view alive on its own.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& headImage() const { return headImage_; }
    const std::shared_ptr<ui::ImageView>& imgProfile() const { return imgProfile_; }
    const std::shared_ptr<ui::View>& pickerView() const { return pickerView_; }
    const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }

private:
    std::vector<ui::Row> settingRows();
    void buildHeader();
    void buildFooter();
    void openTimePicker();
    void buildTimePicker();
    void slidePickerOut();
    // Both arguments are bare pointers, so pass text that outlives the call, such as the kClick
    // constants.
    void openScene(const char* identifier, const char* clickKey);
    void openAvatarPicker(ui::ImagePickerSourceType source);
    void clearCache();
    void clickKey(const char* key);
    void showPortalMessage();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> headImage_;
    std::shared_ptr<ui::ImageView> imgProfile_;
    std::shared_ptr<ui::View> pickerView_;
    std::shared_ptr<ui::DatePicker> datePicker_;
    std::shared_ptr<ui::Toolbar> toolBar_;
    // As the last member it is destroyed first, before the view pointers above are released.
    fnd::ObserverToken headObserver_;
};
