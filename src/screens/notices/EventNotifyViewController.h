#pragma once
// The twin screens of one event notification opened from the timetable's today list: a
// meeting or activity ("HuoDong") and a lecture ("JiangZuo"). Both show the title, time,
// text, host and place, and offer the read receipt when the school asked for one.
#include <memory>
#include <string>

#include "app/Scenes.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/notices/NotifyAnswers.h"
#include "screens/notices/NotifyScreen.h"

class EventNotifyViewController : public NotifyScreen {
public:
    static constexpr const char* kReceiptAnswer = notifyanswers::kReceiptAnswer;
    static constexpr const char* kNoticeTitle = notifyanswers::kNoticeTitle;
    static constexpr const char* kSubmitFailed = notifyanswers::kSubmitFailed;

    // What sets the twins apart.
    struct Twin {
        const char* identifier;
        double measureFontSize;  // the text is measured in this size
        const char* receiptClickKey;
    };

    explicit EventNotifyViewController(Twin twin) : NotifyScreen(twin.receiptClickKey), twin_(twin) {}

    // The view scrolls: a long text pushes the receipt button down, past the screen's foot.
    void loadView() override;
    void viewDidLoad() override;

    const std::shared_ptr<ui::Label>& hostLabel() const { return hostLabel_; }
    const std::shared_ptr<ui::Label>& placeLabel() const { return placeLabel_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

protected:
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

private:
    Twin twin_;
    std::shared_ptr<ui::Label> textLabel_, hostLabel_, placeLabel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
};

class HuoDongViewController : public EventNotifyViewController {
public:
    static constexpr Twin kTwin{scenes::kHuoDong, 15, "s_school_notice_notice_exercise_to_reply"};
    HuoDongViewController() : EventNotifyViewController(kTwin) {}
    const std::shared_ptr<ui::Label>& contentLabel() const { return textLabel(); }
};

class JiangZuoViewController : public EventNotifyViewController {
public:
    static constexpr Twin kTwin{scenes::kJiangZuo, 16, "s_school_notice_notice_lecture_to_reply"};
    JiangZuoViewController() : EventNotifyViewController(kTwin) {}
    const std::shared_ptr<ui::Label>& infoLabel() const { return textLabel(); }
};
