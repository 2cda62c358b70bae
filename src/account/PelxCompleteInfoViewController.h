/*
 * Declares a table screen that is its own delegate for its cells, the avatar's action sheet and
 * the image picker, so their events arrive as overrides on one object. The text fields and the
 * avatar button belong to table cells; the screen shares them so that submit and the picker's
 * result can reach them later. viewDidLoad has to run before the methods that ask the service
 * helper, because it is set there.
 */
#pragma once
// The profile completion that the login opens when the school counts the student's profile
// incomplete: an e-mail address and a mobile number (a QQ number may be given) and the
// avatar. Only a submit that the school answers "true" goes on to the tabs; "取消" logs
// the student out again.
#include <memory>
#include <string>

#include "account/PelxCompleteInfoCell.h"
#include "account/PelxLoginViewController.h"
#include "app/RowsTableScreen.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableViewController.h"

class PelxCompleteInfoViewController : public RowsTableScreen<ui::TableViewController>,
                                       public PelxCompleteInfoCellDelegate,
                                       public ui::ActionSheetDelegate,
                                       public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kTitle = "完善个人信息";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kNoMail = "请输入邮箱";
    static constexpr const char* kBadMail = "邮箱格式有误";
    static constexpr const char* kNoPhone = "请输入手机号码";
    static constexpr const char* kBadPhone = "手机号码有误";
    static constexpr const char* kSubmitting = "正在提交⋯⋯";
    static constexpr const char* kSubmitted = "信息提交成功";
    // The submitted mail address takes the place of %@.
    static constexpr const char* kActivateFormat = "请及时到%@邮箱激活";
    static constexpr const char* kNotSubmitted = "信息提交失败";
    // This title and the next are both shown on the sheet and compared with the pressed one, so
    // they must stay different from each other.
    static constexpr const char* kFromAlbum = "从手机相册选择";
    static constexpr const char* kFromCamera = "用手机拍照";
    static constexpr const char* kNoCamera = "相机不可用";
    static constexpr const char* kNoAlbum = "打开相册失败";
    static constexpr const char* kMailPattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
    // Ten digits fail; eleven, such as 12345678901, pass.
    static constexpr const char* kMobilePattern = "\\d{11}$";
    // The line break belongs to the set, so the digit check does not refuse it in a number field.
    static constexpr const char* kDigits = "0123456789\n";
    static constexpr std::size_t kMailLimit = 34;        // a change must start before it
    static constexpr std::size_t kNumberLastStart = 10;  // the last place a change may start
    static constexpr double kAvatarPostDelay = 1.0;
    static constexpr double kFadeSeconds = 0.6;

    explicit PelxCompleteInfoViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    void viewDidLoad() override;

    void submit();
    // Cancels the completion by logging out; the login form shows again.
    void logoutID();
    // Runs when kHeadImageChanged arrives.
    void updateHeadImage();
    void hidenKeyboard();
    static bool isValidateEmail(const std::string& text);
    static bool isMobileNumber(const std::string& text);

    void completeInfoCellTextFieldShouldReturn(ui::TextField& field) override;
    // Returning false leaves the field as it was. The phone and QQ fields test the new text and
    // its place, the e-mail field the place alone.
    bool completeInfoCellTextFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                                                 const std::string& text) override;
    void completeInfoCellHeadImageButtonClicked(ui::Button& button) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    void setDelegate(PelxCompleteInfoDelegate* d) { delegate_.reset(d); }
    // This pointer and the three after it are null until the table has configured the matching
    // row.
    const std::shared_ptr<ui::TextField>& emailField() const { return emailField_; }
    const std::shared_ptr<ui::TextField>& phoneField() const { return phoneField_; }
    const std::shared_ptr<ui::TextField>& qqField() const { return qqField_; }
    const std::shared_ptr<ui::Button>& headImageButton() const { return headImageButton_; }

private:
    std::vector<ui::Row> infoRows();
    // Shows the given text as a toast when the device does not offer the source.
    void openPicker(ui::ImagePickerSourceType source, const char* unavailable);
    void toast(const std::string& text);

    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<ui::TextField> emailField_, phoneField_, qqField_;
    std::shared_ptr<ui::Button> headImageButton_;
    // Weak because the login screen, which serves as the delegate, holds the navigation controller
    // around this screen; a shared pointer back would keep both alive for good.
    ui::Weak<PelxCompleteInfoDelegate> delegate_;
    fnd::ObserverToken headObserver_;
};
