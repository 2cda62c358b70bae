#pragma once
// The twin screens of one event notification opened from the timetable's today list: a
// meeting or activity ("HuoDong") and a lecture ("JiangZuo"). Both show the title, time,
// text, host and place, and offer the read receipt when the school asked for one.
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "messaging/records/NotifyOpening.h"
#include "messaging/records/SchoolNotifyXMPP.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class EventNotifyViewController : public NormalBaseViewController, public NotifyOpening {
public:
    static constexpr const char* kTimeFormatJoin = "到\n";
    static constexpr const char* kReceiptAnswer = " ";
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kSubmitFailed = "提交失败，请稍后重试!";
    static constexpr const char* kReadLabel = "已读";  // the receipt picture's words

    // What sets the twins apart.
    struct Twin {
        const char* identifier;
        double measureFontSize;  // the text is measured in this size
        const char* receiptClickKey;
    };

    explicit EventNotifyViewController(Twin twin) : twin_(twin) {}

    const SchoolNotifyXMPP& notify() const { return notify_; }
    void setNotify(SchoolNotifyXMPP notify) override { notify_ = std::move(notify); }

    void viewDidLoad() override;
    // The receipt button's action.
    void hasRead(ui::Button& sender);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& hostLabel() const { return hostLabel_; }
    const std::shared_ptr<ui::Label>& placeLabel() const { return placeLabel_; }
    // The receipt button, when the notification asks for a receipt.
    const std::shared_ptr<ui::Button>& readButton() const { return readButton_; }

protected:
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

private:
    void layOut();

    Twin twin_;
    SchoolNotifyXMPP notify_;
    std::shared_ptr<ui::Label> titleLabel_, timeLabel_, textLabel_, hostLabel_, placeLabel_;
    std::shared_ptr<ui::Button> readButton_;
};

class HuoDongViewController : public EventNotifyViewController {
public:
    static constexpr Twin kTwin{"HuoDong", 15, "s_school_notice_notice_exercise_to_reply"};
    HuoDongViewController() : EventNotifyViewController(kTwin) {}
    const std::shared_ptr<ui::Label>& contentLabel() const { return textLabel(); }
    std::string className() const override { return "HuoDongViewController"; }
};

class JiangZuoViewController : public EventNotifyViewController {
public:
    static constexpr Twin kTwin{"JiangZuo", 16, "s_school_notice_notice_lecture_to_reply"};
    JiangZuoViewController() : EventNotifyViewController(kTwin) {}
    const std::shared_ptr<ui::Label>& infoLabel() const { return textLabel(); }
    std::string className() const override { return "JiangZuoViewController"; }
};
