#pragma once
// The base of the plain screens that show one notification laid out as in the storyboard
// (the activity and lecture screens, the notice, vote and survey screens): the record
// handed over before the view loads, the title and time labels, captions beside the
// values, the read-receipt button, and an answer sent to the school that counts only when
// the school answered.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "app/NotifyOpening.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "store/records/SchoolNotifyXMPP.h"

class NotifyScreen : public NormalBaseViewController, public NotifyOpening, public NotifyShowing {
public:
    static constexpr const char* kTimeFormatJoin = "到\n";
    static constexpr const char* kReadLabel = "已读";  // the receipt picture's words

    const SchoolNotifyXMPP& notify() const { return notify_; }
    void setNotify(SchoolNotifyXMPP notify) override { notify_ = std::move(notify); }
    std::optional<SchoolNotifyXMPP> shownNotify() const override { return notify_; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    // The receipt button, when the notification asks for a receipt.
    const std::shared_ptr<ui::Button>& readButton() const { return readButton_; }

    // The receipt button's action: one blank sent to the school, stored as sent only when
    // the school answered.
    void hasRead(ui::Button& sender);

protected:
    // Where the storyboard puts things: captions at the left, values beside them.
    static constexpr double kCaptionX = 20, kValueX = 95, kGap = 12;

    explicit NotifyScreen(const char* receiptClickKey) : receiptClickKey_(receiptClickKey) {}

    // The white page, the navigation title (the kind) and the title label.
    void showTitle();
    // A value label in the storyboard's font and colour, added to the view.
    std::shared_ptr<ui::Label> valueLabel(ui::Rect frame);
    // A caption at the left of a value whose first line starts at y.
    void caption(const char* text, double y);
    // The time label at its storyboard frame: the begin time alone without an end time,
    // else "begin到\nend", the text measured in system 15 at measureWidth (word wrapping).
    // Both-times labels become `width` wide and the measured height plus `extraHeight`,
    // keeping their origin or, with keepCentre, their centre. Gives the height of the text.
    double showTime(ui::Rect storyboardFrame, double measureWidth, double width, double extraHeight, bool keepCentre);
    // The text label at its storyboard origin: 206 wide, as high as the text measured in
    // system `fontSize` (character wrapping, at most 1000 high).
    std::shared_ptr<ui::Label> textLabelAt(ui::Point origin, double fontSize);
    // The receipt button at (85, 340), or lower when the content reaches down to `below`,
    // when a receipt was asked (multif 3) or sent (4); disabled once the notification is
    // closed (expire 1).
    void addReceiptButton(double below = 0);
    // Sends an answer to the school, blocking with the run loop turning; false (after the
    // alert "提交失败，请稍后重试!") when the school did not take it.
    bool sendAnswer(const std::string& answer);

    SchoolNotifyXMPP notify_;
    std::shared_ptr<ui::Label> titleLabel_, timeLabel_;
    std::shared_ptr<ui::Button> readButton_;

private:
    const char* receiptClickKey_;
};
