#include "screens/notices/EventNotifyViewController.h"

#include "platform/ui/Screen.h"

void EventNotifyViewController::loadView() {
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Screen::mainScreen().bounds());
    scrollView_->setBackgroundColor(ui::Color::white());
    scrollView_->setAlwaysBounceVertical(true);
    setView(scrollView_);
}

void EventNotifyViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    showTitle();
    // Both times: 157 wide and as high as measured, from the storyboard's origin.
    showTime({kValueX, 72, 206, 20}, 157, 157, 0, false);
    textLabel_ = textLabelAt({kValueX, timeLabel_->frame().maxY() + kGap}, twin_.measureFontSize);

    // Host and place follow the text, each with its caption; the time and text get theirs.
    caption("时间：", timeLabel_->frame().minY());
    caption("内容：", textLabel_->frame().minY());
    const double hostY = textLabel_->frame().maxY() + kGap;
    hostLabel_ = valueLabel({kValueX, hostY, 206, 20});
    hostLabel_->setText(notify_.host.value_or(""));
    caption("主办：", hostY);
    const double placeY = hostY + 20 + kGap;
    placeLabel_ = valueLabel({kValueX, placeY, 206, 20});
    placeLabel_->setText(notify_.classroom.value_or(""));
    caption("地点：", placeY);

    addReceiptButton(placeLabel_->frame().maxY());
    const double bottom = readButton_ ? readButton_->frame().maxY() : placeLabel_->frame().maxY();
    scrollView_->setContentSize({view()->bounds().width(), bottom + 2 * kGap});
}
