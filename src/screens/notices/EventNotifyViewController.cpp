#include "screens/notices/EventNotifyViewController.h"

#include "app/AppDelegate.h"
#include "common/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/records/SchoolNotifyRows.h"

namespace {

// The layout standing in for the storyboard scenes: captions on the left, values beside.
constexpr double kCaptionX = 20, kValueX = 95, kGap = 12;
const ui::Color kCaptionColour = ui::Color::white(0.4);

std::shared_ptr<ui::Label> caption(ui::View& parent, const char* text, double y) {
    auto label = std::make_shared<ui::Label>(ui::Rect{kCaptionX, y, 70, 20});
    label->setText(text);
    label->setFont(ui::Font::boldSystemFont(15));
    label->setTextColor(kCaptionColour);
    parent.addSubview(label);
    return label;
}

}  // namespace

void EventNotifyViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{kCaptionX, 15, 280, 44});
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setTextColor(pelxTextHighColor());
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    timeLabel_ = std::make_shared<ui::Label>(ui::Rect{kValueX, 72, 206, 20});
    textLabel_ = std::make_shared<ui::Label>(ui::Rect{kValueX, 0, 206, 20});
    hostLabel_ = std::make_shared<ui::Label>(ui::Rect{kValueX, 0, 206, 20});
    placeLabel_ = std::make_shared<ui::Label>(ui::Rect{kValueX, 0, 206, 20});
    for (const auto& l : {timeLabel_, textLabel_, hostLabel_, placeLabel_}) {
        l->setFont(ui::Font::systemFont(15));
        l->setTextColor(pelxTextCenterColor());
    }
    for (const auto& l : {titleLabel_, timeLabel_, textLabel_, hostLabel_, placeLabel_}) view()->addSubview(l);

    setTitle(notify_.spname.value_or(""));
    titleLabel_->setText(notify_.title.value_or(""));

    const std::string begin = notify_.begintime.value_or(""), end = notify_.endtime.value_or("");
    if (end.empty()) {
        timeLabel_->setText(begin);
    } else {
        const std::string text = begin + kTimeFormatJoin + end;
        const ui::Size size = ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(15),
                                                                              {157, 10000}, ui::LineBreakMode::WordWrap);
        const ui::Rect f = timeLabel_->frame();
        timeLabel_->setFrame({f.minX(), f.minY(), 157, size.height});
        timeLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
        timeLabel_->setNumberOfLines(0);
        timeLabel_->setText(text);
    }

    const std::string content = notify_.content.value_or("");
    textLabel_->setText(content);
    const ui::Size size = ui::TextMetrics::sizeWithFontConstrainedToSize(
        content, ui::Font::systemFont(twin_.measureFontSize), {206, 1000}, ui::LineBreakMode::CharWrap);
    textLabel_->setFrame({kValueX, timeLabel_->frame().maxY() + kGap, 206, size.height});
    textLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    textLabel_->setNumberOfLines(0);

    hostLabel_->setText(notify_.host.value_or(""));
    placeLabel_->setText(notify_.classroom.value_or(""));
    layOut();

    if (notify_.multif == 3 || notify_.multif == 4) {
        readButton_ = std::make_shared<ui::Button>(ui::Rect{85, 340, 150, 35});
        readButton_->setBackgroundImageForState(ui::Image::named("button_read_n.png"), ui::ControlStateNormal);
        readButton_->setBackgroundImageForState(ui::Image::named("button_read_y.png"), ui::ControlStateDisabled);
        readButton_->setAccessibilityLabel(kReadLabel);
        readButton_->addTarget(this, [this](ui::Control& c) { hasRead(static_cast<ui::Button&>(c)); },
                               ui::ControlEventTouchUpInside);
        if (notify_.expire == 1) readButton_->setEnabled(false);
        view()->addSubview(readButton_);
    }
}

// Host and place follow the text, each with its caption; the time and text get theirs.
void EventNotifyViewController::layOut() {
    caption(*view(), "时间：", timeLabel_->frame().minY());
    caption(*view(), "内容：", textLabel_->frame().minY());
    const double hostY = textLabel_->frame().maxY() + kGap;
    hostLabel_->setFrame({kValueX, hostY, 206, 20});
    caption(*view(), "主办：", hostY);
    const double placeY = hostY + 20 + kGap;
    placeLabel_->setFrame({kValueX, placeY, 206, 20});
    caption(*view(), "地点：", placeY);
}

void EventNotifyViewController::hasRead(ui::Button& sender) {
    const auto app = AppDelegate::sharedAppDelegate();
    if (!app || !app->isNetConnected()) return;
    m_dbSingleton->saveClickNumByKey(twin_.receiptClickKey);
    // Disabled while the call runs: its wait turns the run loop, where a second tap could land.
    sender.setEnabled(false);
    auto keep = ui::Weak<ui::Button>(&sender).lock();
    const auto id = static_cast<double>(leadingInteger(notify_.conid.value_or("")));
    if (!serviceHelper->savePelxSmsRecvVlause(id, std::string(kReceiptAnswer))) {
        serviceHelper->showResultShowMessage(kNoticeTitle, kSubmitFailed);
        sender.setEnabled(true);
        return;
    }
    notify_.expire = 1;
    notify_.multif = 4;
    m_dbSingleton->updateSchoolNotifyTable(notify_);
}
