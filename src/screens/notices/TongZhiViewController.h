#pragma once
// A plain screen for one notice ("通知", the scene "TongZhi"): title, source, time and
// text, and the read-receipt button when the school asked for one. The program itself opens
// the notification detail instead; the scene is opened by its identifier.
#include <memory>
#include <string>

#include "app/Scenes.h"
#include "platform/ui/Label.h"
#include "screens/notices/NotifyScreen.h"

class TongZhiViewController : public NotifyScreen {
public:
    static constexpr const char* kSceneIdentifier = scenes::kTongZhi;
    static constexpr const char* kReceiptClickKey = "s_school_notice_notice_notify_to_reply";

    TongZhiViewController() : NotifyScreen(kReceiptClickKey) {}

    void viewDidLoad() override;

    const std::shared_ptr<ui::Label>& sourceLabel() const { return sourceLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }

private:
    std::shared_ptr<ui::Label> sourceLabel_, contentLabel_;
};
