#pragma once
// The feedback screen ("suggestionVctr"): an opinion of up to 200 characters, optionally
// with the client's crash report, sent to the school's main service. Its controls are laid
// out here as its scene places them.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

class SuggestionViewController : public NormalBaseViewController, public ui::TextViewDelegate {
public:
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kPlaceholder = "您的反馈将帮助我们更快的成长";
    static constexpr const char* kCounterFormat = "%d/200";
    static constexpr const char* kSendTitle = "发送";
    static constexpr const char* kAttachTitle = "附带错误日志";
    static constexpr const char* kSending = "提交中……";
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kEmpty = "请输入反馈内容";
    static constexpr const char* kSent = "意见反馈成功";
    static constexpr const char* kNotSent = "意见反馈失败,请稍后重试";
    static constexpr const char* kPlatform = "iOS";
    static constexpr const char* kClientCode = "QD_STU";
    static constexpr const char* kVersion = "2.0.0";
    static constexpr const char* kNoReport = "errormessage";
    static constexpr int kMaxLength = 200;  // UTF-16 units

    SuggestionViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& view, ui::Range range,
                                                        const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;

    void handleKeyboardDidShow(const fnd::Notification& note);
    void handleKeyboardDidHidden();
    void errorMessageAction(ui::Button& sender);
    void clickBackground();
    void sendSuggestion();

    // The text the school receives: opinion, platform, client code, version and, when
    // attaching, the crash report (or "errormessage"), joined with "@".
    static std::string feedbackText(const std::string& opinion, bool attach, const std::optional<std::string>& report);
    // "Exception.txt" of the documents folder as UTF-8 text; nothing when missing or not UTF-8.
    static std::optional<std::string> crashReport();

    const std::shared_ptr<ui::TextView>& suggestionField() const { return suggestionField_; }
    const std::shared_ptr<ui::Button>& errorMessageButton() const { return errorMessageButton_; }
    const std::shared_ptr<ui::Label>& hoderPlaceLabel() const { return hoderPlaceLabel_; }
    const std::shared_ptr<ui::Label>& textCountLabel() const { return textCountLabel_; }

private:
    void layOutScene();

    std::shared_ptr<ui::TextView> suggestionField_;
    std::shared_ptr<ui::Button> errorMessageButton_;
    std::shared_ptr<ui::Label> hoderPlaceLabel_, textCountLabel_;
    fnd::ObserverToken keyboardShown_, keyboardHidden_;
};
